/*
 * Checks boards in three layers, each building on the one below. FormatViolations judges a word
 * and its rows alone, EntryViolations adds what ShapeOf and the given levels demand at one index,
 * and CatalogueViolations runs that over all entries and then compares totals. Failures are
 * collected as text rather than ending the check, so one run reports everything it finds. Indexes
 * count from 0, while level numbers, used for given levels and as report keys, count from 1.
 */
#include "board/level_format.h"

#include <algorithm>
#include <cstdio>

#include "board/all_levels.h"
#include "board/given_levels.h"
#include "game/game_manager.h"
#include "records/stages.h"

namespace tolvar {
namespace {

// The message texts below repeat several of these limits as literals, so a changed limit needs its
// message changed too.
constexpr int kMinSide = 5;
constexpr int kMaxSide = 11;
constexpr int kMinWord = 3;
constexpr int kMaxWord = 9;
constexpr int kMaxTricks = 7;
constexpr int kBoardsWithTeleport = 145;
constexpr int kNonSquareBoards = 5;

int CountOf(const std::vector<std::string>& rows, char ch) {
  int n = 0;
  for (const std::string& row : rows) n += static_cast<int>(std::count(row.begin(), row.end(), ch));
  return n;
}

bool IsSymbol(char ch) { return ch == 'x' || ch == '.' || ch == '-' || ch == '[' || ch == ']' || (ch >= '1' && ch <= '9'); }

}  // namespace

// Starts with one row, so an empty text yields a single empty row, and a slash at the end adds an
// empty last row.
std::vector<std::string> SplitRows(const std::string& text) {
  std::vector<std::string> rows(1);
  for (char c : text) {
    if (c == '/') rows.emplace_back();
    else rows.back() += c;
  }
  return rows;
}

std::string JoinRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += (text.empty() ? "" : "/") + row;
  return text;
}

int StagesPerGroup() { return GameManager::STAGE_NUM_PER_PAGE; }
int GroupCount() { return AllLevels::PageCount(STAGE_COUNT); }
// With 20 stages per group, index 25 lies in group 1 at position 5.
int GroupOf(int index) { return index / StagesPerGroup(); }
int PositionOf(int index) { return index % StagesPerGroup(); }

// The tests run in order and the first match wins, so each upper bound covers only the positions
// left over by the lines before it. An index in group 0 without a given level falls through to the
// general table at the end.
StageShape ShapeOf(int index) {
  const int group = GroupOf(index);
  const int pos = PositionOf(index) + 1;  // 1-based position in the group
  // These are position 19 of groups 7 to 10. The table gives them a word of eight characters, so
  // the block 9 is not part of the word.
  const bool extraNine = index == 158 || index == 178 || index == 198 || index == 218;
  if (const GivenLevel* given = group == 0 ? FindGivenLevel(index + 1) : nullptr) {
    const auto rows = SplitRows(given->board);
    return {static_cast<int>(std::string(given->word).size()), static_cast<int>(rows.size()),
            static_cast<int>(rows[0].size()), false};
  }
  auto sq = [&](int word, int side) { return StageShape{word, side, side, extraNine}; };
  if (group == 1) {
    if (pos <= 4) return sq(3, 5);
    if (pos <= 10) return sq(4, 6);
    if (pos <= 16) return sq(5, 7);
    if (pos == 17 || pos == 20) return sq(6, 8);
    return sq(7, 9);
  }
  if (group == 2) {
    // Positions 3 and 5 trade shapes with their neighbours' ranges, so both must be tested before
    // the ranges that would otherwise claim them.
    if (pos == 3) return sq(4, 6);
    if (pos == 5) return sq(3, 5);
    if (pos <= 4) return sq(3, 5);
    if (pos <= 10) return sq(4, 6);
    if (pos <= 16) return sq(5, 7);
    if (pos <= 18) return sq(6, 8);
    return sq(7, 9);
  }
  if (pos <= 4) return sq(5, 7);
  if (pos <= 10) return sq(6, 8);
  if (pos <= 16) return sq(7, 9);
  if (pos <= 18) return sq(8, 10);
  if (pos == 19) return (group >= 4 && group <= 6) ? sq(9, 11) : sq(8, 11);
  return sq(9, 11);
}

std::vector<std::string> FormatViolations(const std::string& word, const std::vector<std::string>& board) {
  std::vector<std::string> out;
  const int rows = static_cast<int>(board.size());
  // The first row sets the expected width; an empty board gets 0 and is reported by the size test.
  const int cols = rows ? static_cast<int>(board[0].size()) : 0;
  if (rows < kMinSide || rows > kMaxSide || cols < kMinSide || cols > kMaxSide) out.push_back("board size out of 5..11");
  if (std::any_of(board.begin(), board.end(), [&](const std::string& row) { return static_cast<int>(row.size()) != cols; }))
    out.push_back("rows of unequal length");
  bool ringHolds = true;
  std::string unknown;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < static_cast<int>(board[static_cast<size_t>(r)].size()); ++c) {
      const char ch = board[static_cast<size_t>(r)][static_cast<size_t>(c)];
      if ((r == 0 || c == 0 || r == rows - 1 || c == cols - 1) && ch != 'x') ringHolds = false;
      // Each unknown symbol is noted once, however often it occurs.
      if (!IsSymbol(ch) && unknown.find(ch) == std::string::npos) unknown += ch;
    }
  if (!ringHolds) out.push_back("outer ring not all walls");
  for (char ch : unknown) out.push_back(std::string("unknown symbol '") + ch + "'");
  const int n = static_cast<int>(word.size());
  bool wordHolds = n >= kMinWord && n <= kMaxWord;
  // Character i must be the digit i + 1: "1234" passes, while "1243" fails at i = 2. The length
  // test comes first, so the expected character never goes past '9'.
  for (int i = 0; i < n && wordHolds; ++i) wordHolds = word[static_cast<size_t>(i)] == '1' + i;
  if (!wordHolds) out.push_back("word is not 1..n with n from 3 to 9");
  for (char d = '1'; d <= '9'; ++d) {
    const int count = CountOf(board, d);
    // A digit outside the word may appear once here, as an obstacle: for the word "123" one 5
    // passes and two do not. EntryViolations is stricter.
    if (word.find(d) != std::string::npos && count != 1) out.push_back(std::string("not exactly one block ") + d);
    else if (word.find(d) == std::string::npos && count > 1) out.push_back(std::string("more than one block ") + d);
  }
  const int opens = CountOf(board, '['), closes = CountOf(board, ']');
  if (!((opens == 0 && closes == 0) || (opens == 1 && closes == 1))) out.push_back("not one teleport pair or none");
  if (CountOf(board, '-') > kMaxTricks) out.push_back("more than 7 trick blocks");
  return out;
}

std::vector<std::string> EntryViolations(int index, const LevelSettings& entry) {
  std::vector<std::string> out = FormatViolations(entry.word, entry.board);
  const StageShape shape = ShapeOf(index);
  const int n = static_cast<int>(entry.word.size());
  // Begins at the first digit after the word: a length of 8 checks only '9', and a length of 9
  // starts past '9', so nothing is checked. The clamp keeps longer words from moving the start
  // further.
  for (char d = static_cast<char>('1' + std::clamp(n, 0, 9)); d <= '9'; ++d) {
    const bool wanted = d == '9' && shape.extraNine;
    if (CountOf(entry.board, d) != (wanted ? 1 : 0))
      out.push_back(wanted ? "missing the extra block 9" : std::string("extra digit block ") + d);
  }
  const int rows = static_cast<int>(entry.board.size());
  const int cols = rows ? static_cast<int>(entry.board[0].size()) : 0;
  if (shape.wordLength != n || shape.rows != rows || shape.cols != cols) {
    char text[96];
    std::snprintf(text, sizeof text, "shape %d / %dx%d, the table says %d / %dx%d", n, rows, cols, shape.wordLength,
                  shape.rows, shape.cols);
    out.push_back(text);
  }
  if (const GivenLevel* given = FindGivenLevel(index + 1);
      given && (entry.word != given->word || JoinRows(entry.board) != given->board))
    out.push_back("differs from the given level");
  if (!entry.message.empty()) out.push_back("message not empty");
  if (entry.scale != 1.0f) out.push_back("scale not 1");
  return out;
}

std::map<int, std::vector<std::string>> CatalogueViolations(const std::vector<LevelSettings>& levels) {
  std::map<int, std::vector<std::string>> out;
  int withTeleport = 0, nonSquare = 0;
  for (size_t k = 0; k < levels.size(); ++k) {
    const LevelSettings& entry = levels[k];
    if (auto reasons = EntryViolations(static_cast<int>(k), entry); !reasons.empty())
      out[static_cast<int>(k) + 1] = std::move(reasons);
    withTeleport += CountOf(entry.board, '[') > 0;
    nonSquare += !entry.board.empty() && entry.board.size() != entry.board[0].size();
  }
  // Indexing creates key 0 even when nothing is wrong, so it is erased again below; otherwise a
  // faultless catalogue would not return an empty map.
  auto& whole = out[0];
  if (levels.size() != static_cast<size_t>(STAGE_COUNT))
    whole.push_back("the catalogue holds " + std::to_string(levels.size()) + " entries");
  if (withTeleport != kBoardsWithTeleport)
    whole.push_back(std::to_string(withTeleport) + " boards with a teleport pair, 145 expected");
  if (nonSquare != kNonSquareBoards) whole.push_back(std::to_string(nonSquare) + " non-square boards, 5 expected");
  if (whole.empty()) out.erase(0);
  return out;
}

}  // namespace tolvar
