#include "board/stage_code.h"

#include <cstdint>
#include <optional>

#include "board/level_format.h"

namespace tolvar {
namespace {

// Crockford's base 32: digits and letters with the easily confused ones left out.
constexpr std::string_view kLetters = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int kBitsPerLetter = 5;
constexpr int kGroup = 5;
constexpr int kCheckBits = 16;
constexpr int kVersion = 1;
constexpr int kVersionBits = 3;
constexpr int kMinSide = 5, kMaxSide = 11, kMinWord = 3, kMaxWord = 9, kMaxTricks = 7;
constexpr int kSmallBits = 3;  // a side or word length above its least, a trick count
// The largest board with every piece it may hold is well under this; anything longer is
// refused before a bit of it is read.
constexpr size_t kMaxLetters = 64;
constexpr size_t kMaxText = 4 * kMaxLetters;

std::optional<int> LetterValue(char ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  if (ch == 'O') ch = '0';
  if (ch == 'I' || ch == 'L') ch = '1';
  const size_t at = kLetters.find(ch);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<int>(at);
}

// CRC-16/CCITT over a run of bits: any burst of up to 16 wrong bits, so any one letter
// mistyped or two neighbours swapped, changes it.
uint16_t Check(const std::vector<bool>& bits, size_t count) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < count; ++i) {
    const bool top = ((crc >> 15) & 1) != bits[i];
    crc = static_cast<uint16_t>(crc << 1);
    if (top) crc ^= 0x1021;
  }
  return crc;
}

int BitsFor(int values) {
  int bits = 1;
  while ((1 << bits) < values) ++bits;
  return bits;
}

struct BitWriter {
  std::vector<bool> bits;
  void Put(int value, int width) {
    for (int i = width - 1; i >= 0; --i) bits.push_back(((value >> i) & 1) != 0);
  }
};

struct BitReader {
  const std::vector<bool>& bits;
  size_t end;
  size_t at = 0;
  bool overrun = false;
  int Take(int width) {
    int value = 0;
    for (int i = 0; i < width; ++i) {
      if (at >= end) {
        overrun = true;
        return 0;
      }
      value = value << 1 | (bits[at++] ? 1 : 0);
    }
    return value;
  }
};

// The inside of the board, row by row: the cells a piece may stand on are those not walls.
struct Inside {
  int rows, cols;
  std::vector<int> open;  // cell indices (row * cols + col) of the non-wall inside cells
};

Inside OpenCells(const std::vector<std::string>& board) {
  Inside in{static_cast<int>(board.size()), static_cast<int>(board[0].size()), {}};
  for (int r = 1; r < in.rows - 1; ++r)
    for (int c = 1; c < in.cols - 1; ++c)
      if (board[static_cast<size_t>(r)][static_cast<size_t>(c)] != 'x') in.open.push_back(r * in.cols + c);
  return in;
}

}  // namespace

const char* Describe(StageCodeFault fault) {
  switch (fault) {
    case StageCodeFault::kNone: return "a stage's code";
    case StageCodeFault::kEmpty: return "no code given";
    case StageCodeFault::kTooLong: return "too long to be a stage's code";
    case StageCodeFault::kUnknownLetter: return "a letter no code uses";
    case StageCodeFault::kCheckFails: return "a letter is mistyped, missing or swapped";
    case StageCodeFault::kBadContent: return "not a stage's code";
    case StageCodeFault::kBreaksFormat: return "its board breaks the level format";
  }
  return "not a stage's code";
}

std::string StageCode(const SharedStage& stage) {
  const auto& board = stage.board;
  const Inside in = OpenCells(board);
  const int n = static_cast<int>(stage.word.size());
  const int width = BitsFor(static_cast<int>(in.open.size()));
  auto positionOf = [&](int cell) {
    for (size_t k = 0; k < in.open.size(); ++k)
      if (in.open[k] == cell) return static_cast<int>(k);
    return 0;
  };
  auto find = [&](char piece) {
    std::vector<int> at;
    for (int cell : in.open)
      if (board[static_cast<size_t>(cell / in.cols)][static_cast<size_t>(cell % in.cols)] == piece)
        at.push_back(positionOf(cell));
    return at;
  };

  BitWriter out;
  out.Put(kVersion, kVersionBits);
  out.Put(in.rows - kMinSide, kSmallBits);
  out.Put(in.cols - kMinSide, kSmallBits);
  out.Put(n - kMinWord, kSmallBits);
  for (int r = 1; r < in.rows - 1; ++r)
    for (int c = 1; c < in.cols - 1; ++c) out.Put(board[static_cast<size_t>(r)][static_cast<size_t>(c)] == 'x', 1);
  for (int d = 1; d <= kMaxWord; ++d) {
    const std::vector<int> at = find(static_cast<char>('0' + d));
    if (d > n) out.Put(!at.empty(), 1);
    if (!at.empty()) out.Put(at[0], width);
  }
  const std::vector<int> entry = find('['), exit = find(']');
  out.Put(!entry.empty(), 1);
  if (!entry.empty()) {
    out.Put(entry[0], width);
    out.Put(exit[0], width);
  }
  const std::vector<int> tricks = find('-');
  out.Put(static_cast<int>(tricks.size()), kSmallBits);
  for (int t : tricks) out.Put(t, width);

  return CodeOfBits(std::move(out.bits));
}

std::string CodeOfBits(std::vector<bool> content) {
  BitWriter out{std::move(content)};
  while ((out.bits.size() + kCheckBits) % kBitsPerLetter != 0) out.Put(0, 1);
  out.Put(Check(out.bits, out.bits.size()), kCheckBits);
  std::string code;
  for (size_t i = 0; i < out.bits.size(); i += kBitsPerLetter) {
    int value = 0;
    for (int b = 0; b < kBitsPerLetter; ++b) value = value << 1 | (out.bits[i + static_cast<size_t>(b)] ? 1 : 0);
    if (i > 0 && (i / kBitsPerLetter) % kGroup == 0) code += '-';
    code += kLetters[static_cast<size_t>(value)];
  }
  return code;
}

StageCodeReading ReadStageCode(std::string_view code) {
  auto refused = [](StageCodeFault fault) { return StageCodeReading{fault, {}}; };
  if (code.size() > kMaxText) return refused(StageCodeFault::kTooLong);
  std::vector<bool> bits;
  for (char ch : code) {
    if (ch == '-' || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') continue;
    const std::optional<int> value = LetterValue(ch);
    if (!value) return refused(StageCodeFault::kUnknownLetter);
    if (bits.size() >= kMaxLetters * kBitsPerLetter) return refused(StageCodeFault::kTooLong);
    for (int b = kBitsPerLetter - 1; b >= 0; --b) bits.push_back(((*value >> b) & 1) != 0);
  }
  if (bits.empty()) return refused(StageCodeFault::kEmpty);
  if (bits.size() <= kCheckBits) return refused(StageCodeFault::kCheckFails);
  const size_t content = bits.size() - kCheckBits;
  BitReader stored{bits, bits.size(), content};
  if (stored.Take(kCheckBits) != Check(bits, content)) return refused(StageCodeFault::kCheckFails);

  BitReader in{bits, content};
  if (in.Take(kVersionBits) != kVersion) return refused(StageCodeFault::kBadContent);
  const int rows = kMinSide + in.Take(kSmallBits), cols = kMinSide + in.Take(kSmallBits);
  const int n = kMinWord + in.Take(kSmallBits);
  if (rows > kMaxSide || cols > kMaxSide || n > kMaxWord) return refused(StageCodeFault::kBadContent);

  SharedStage stage;
  for (int d = 1; d <= n; ++d) stage.word += static_cast<char>('0' + d);
  stage.board.assign(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), 'x'));
  std::vector<int> open;
  for (int r = 1; r < rows - 1; ++r)
    for (int c = 1; c < cols - 1; ++c)
      if (in.Take(1) == 0) {
        stage.board[static_cast<size_t>(r)][static_cast<size_t>(c)] = '.';
        open.push_back(r * cols + c);
      }
  const int width = BitsFor(static_cast<int>(open.size()));
  bool placed = true;
  auto place = [&](char piece) {
    const int at = in.Take(width);
    if (at >= static_cast<int>(open.size())) return void(placed = false);
    char& cell = stage.board[static_cast<size_t>(open[static_cast<size_t>(at)] / cols)]
                            [static_cast<size_t>(open[static_cast<size_t>(at)] % cols)];
    if (cell != '.') placed = false;  // two pieces on one cell
    cell = piece;
  };
  for (int d = 1; d <= kMaxWord; ++d)
    if (d <= n || in.Take(1) == 1) place(static_cast<char>('0' + d));
  if (in.Take(1) == 1) {
    place('[');
    place(']');
  }
  const int tricks = in.Take(kSmallBits);
  for (int t = 0; t < tricks; ++t) place('-');
  // Only the zeros that round the code up to whole letters may follow.
  const size_t rest = content - in.at;
  bool padding = rest < kBitsPerLetter;
  while (padding && in.at < content) padding = in.Take(1) == 0;
  if (in.overrun || !placed || !padding || tricks > kMaxTricks) return refused(StageCodeFault::kBadContent);
  if (!FormatViolations(stage.word, stage.board).empty()) return refused(StageCodeFault::kBreaksFormat);
  return {StageCodeFault::kNone, std::move(stage)};
}

}  // namespace tolvar
