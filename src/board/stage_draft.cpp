#include "board/stage_draft.h"

#include <algorithm>

namespace tolvar {

StageDraft::StageDraft(int rows, int cols) { Resize(rows, cols); }

StageDraft::StageDraft(const SharedStage& stage) : cells_(stage.board) {}

void StageDraft::Resize(int rows, int cols) {
  rows = std::clamp(rows, kMinSide, kMaxSide);
  cols = std::clamp(cols, kMinSide, kMaxSide);
  std::vector<std::string> next(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), '.'));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      char& cell = next[static_cast<size_t>(r)][static_cast<size_t>(c)];
      if (r == 0 || c == 0 || r == rows - 1 || c == cols - 1) cell = 'x';
      else if (!cells_.empty() && r < Rows() - 1 && c < Columns() - 1) cell = At(r, c);
    }
  cells_ = std::move(next);
}

bool StageDraft::OnRing(int row, int col) const {
  return row == 0 || col == 0 || row == Rows() - 1 || col == Columns() - 1;
}

int StageDraft::Count(char piece) const {
  int n = 0;
  for (const std::string& row : cells_) n += static_cast<int>(std::count(row.begin(), row.end(), piece));
  return n;
}

std::optional<DraftRefusal> StageDraft::Place(int row, int col, DraftPiece piece) {
  if (row < 0 || col < 0 || row >= Rows() || col >= Columns()) return DraftRefusal::kOutside;
  if (OnRing(row, col)) return DraftRefusal::kOnTheRing;
  char& cell = cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
  const char was = cell;
  cell = '.';  // what stood here makes room for what comes, and counts no more
  char next = '.';
  switch (piece) {
    case DraftPiece::kFloor: break;
    case DraftPiece::kWall: next = 'x'; break;
    case DraftPiece::kDigit:
      for (char d = '1'; d <= '0' + kMaxDigits && next == '.'; ++d)
        if (Count(d) == 0) next = d;
      if (next == '.') return cell = was, DraftRefusal::kNoDigitLeft;
      break;
    case DraftPiece::kTeleport:
      if (Count('[') == 0) next = '[';
      else if (Count(']') == 0) next = ']';
      else return cell = was, DraftRefusal::kPairComplete;
      break;
    case DraftPiece::kTrick:
      if (Count('-') >= kMaxTricks) return cell = was, DraftRefusal::kTricksFull;
      next = '-';
      break;
  }
  cell = next;
  return std::nullopt;
}

std::string StageDraft::Word() const {
  std::string word;
  for (char d = '1'; d <= '0' + kMaxDigits; ++d)
    if (Count(d) > 0) word.resize(static_cast<size_t>(d - '0'), '.');
  for (size_t i = 0; i < word.size(); ++i) word[i] = static_cast<char>('1' + i);
  return word;
}

int StageDraft::MissingDigit() const {
  const std::string word = Word();
  for (char d : word)
    if (Count(d) == 0) return d - '0';
  return 0;
}

std::vector<DraftLack> StageDraft::Lacks() const {
  std::vector<DraftLack> lacks;
  if (static_cast<int>(Word().size()) < kMinDigits) lacks.push_back(DraftLack::kTooFewDigits);
  if (MissingDigit() != 0) lacks.push_back(DraftLack::kDigitMissing);
  if (Count('[') != Count(']')) lacks.push_back(DraftLack::kHalfAPair);
  return lacks;
}

std::optional<SharedStage> StageDraft::Stage() const {
  if (!Lacks().empty()) return std::nullopt;
  return SharedStage{Word(), cells_};
}

}  // namespace tolvar
