#pragma once
// The puzzle's rule book, written once as plain functions over a grid.
//
// Every function here works on any grid accessor that satisfies `GridAccess`: the plain
// `Grid` value below (used by the solver's cross-checks, the tests and the level tool) and
// `TileGrid`, the live board's (board/level.h). The live `Block` animates what these
// functions decide, teleports included; it never decides on its own.
//
// Grid convention: cell (row, column), row 0 at the bottom, column 0 at the left.
// A cell has a fixed kind `Default` ('x' wall, '[' or ']' a teleport end, '.' other floor)
// and a content `Current` ('x' wall, '.' free floor or free teleport end, '-' trick block,
// or the character of the letter block standing on it).
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/level_settings.h"

namespace tolvar {

template <class G>
concept GridAccess = requires(G& g, const G& cg, int r, int c, char ch) {
  { cg.Rows() } -> std::convertible_to<int>;
  { cg.Columns() } -> std::convertible_to<int>;
  { cg.Current(r, c) } -> std::convertible_to<char>;
  { cg.Default(r, c) } -> std::convertible_to<char>;
  g.SetCurrent(r, c, ch);
};

struct Cell {
  int row = 0;
  int col = 0;
  bool operator==(const Cell&) const = default;
};

// The four drag directions, numbered as `Solve` numbers them: 0 up, 1 right, 2 down, 3 left.
enum class Dir { Up = 0, Right = 1, Down = 2, Left = 3 };
inline constexpr Dir kAllDirs[4] = {Dir::Up, Dir::Right, Dir::Down, Dir::Left};
// Row change (`dx` of MoveTile) and column change (`dy`).
constexpr int DirRow(Dir d) { return d == Dir::Up ? 1 : d == Dir::Down ? -1 : 0; }
constexpr int DirCol(Dir d) { return d == Dir::Right ? 1 : d == Dir::Left ? -1 : 0; }
const char* DirName(Dir d);                         // "up", "right", "down", "left"
std::optional<Dir> DirFromName(std::string_view s); // inverse of DirName

// True when the first character is none of '.', '-', '[', ']', 'x'.
bool IsLetter(char c);
bool IsLetter(std::string_view s);
// True when the first character is '.', '[' or ']' (a cell a teleport may land on).
bool IsTeleportAvailableBlock(char c);
bool IsTeleportAvailableBlock(std::string_view s);

inline bool InGrid(const auto& g, Cell c) {
  return c.row >= 0 && c.col >= 0 && c.row < g.Rows() && c.col < g.Columns();
}

// The teleport end of kind `w` ('[' or ']') that is free: cells row by row from row 0, each
// row from column 0; the first whose default is `w` and whose content passes
// IsTeleportAvailableBlock.
template <GridAccess G>
std::optional<Cell> SearchTeleport(const G& g, char w) {
  for (int r = 0; r < g.Rows(); ++r)
    for (int c = 0; c < g.Columns(); ++c)
      if (g.Default(r, c) == w && IsTeleportAvailableBlock(g.Current(r, c))) return Cell{r, c};
  return std::nullopt;
}

// The decision of CheckTeleport for a block standing on `at`: the far end when `at` is a
// teleport end and the far end is free; nothing otherwise (the slide goes on as over floor).
template <GridAccess G>
std::optional<Cell> TeleportDestination(const G& g, Cell at) {
  const char d = g.Default(at.row, at.col);
  if (d == ']') return SearchTeleport(g, '[');
  if (d == '[') return SearchTeleport(g, ']');
  return std::nullopt;
}

// The grid part of ChangeTile: the content of `from` moves to `to`; `from` gets its default
// back, and a teleport end left behind becomes free floor '.'.
template <GridAccess G>
void ChangeTile(G& g, Cell from, Cell to) {
  g.SetCurrent(to.row, to.col, g.Current(from.row, from.col));
  char back = g.Default(from.row, from.col);
  if (back == '[' || back == ']') back = '.';
  g.SetCurrent(from.row, from.col, back);
}

// The grid part of SwapTile: the two cells exchange their contents.
template <GridAccess G>
void SwapTile(G& g, Cell a, Cell b) {
  const char ca = g.Current(a.row, a.col);
  g.SetCurrent(a.row, a.col, g.Current(b.row, b.col));
  g.SetCurrent(b.row, b.col, ca);
}

// What one step of MoveTile decides.
enum class StepKind {
  Teleport,  // the block is carried to `to` and the slide ends there
  Move,      // the block moves one cell, to `to`; the slide goes on
  End,       // the next cell is not free: the slide ends where the block stands
};
struct Step {
  StepKind kind = StepKind::End;
  Cell to;
};

// One step of a slide, decided and applied to the grid (MoveTile steps 2 to 5): with
// `moveNum` cells already moved, a block standing on `at` moving in `d`. The teleport is
// tested only when moveNum > 0, before the next cell is looked at.
template <GridAccess G>
Step MoveTile(G& g, Cell at, Dir d, int moveNum) {
  if (moveNum > 0) {
    if (auto dest = TeleportDestination(g, at)) {
      ChangeTile(g, at, *dest);
      return {StepKind::Teleport, *dest};
    }
  }
  const Cell t{at.row + DirRow(d), at.col + DirCol(d)};
  if (!InGrid(g, t) || g.Current(t.row, t.col) != '.') return {StepKind::End, at};
  ChangeTile(g, at, t);
  return {StepKind::Move, t};
}

struct SlideResult {
  Cell end;                // where the block comes to rest
  int moved = 0;           // cells moved (moveNum at the end), the teleport jump not counted
  bool teleported = false; // the slide ended with a teleport
};

// A whole slide (one drag), built from MoveTile steps. A slide that moved no cell leaves
// the grid unchanged.
template <GridAccess G>
SlideResult Slide(G& g, Cell start, Dir d) {
  SlideResult res{start, 0, false};
  for (;;) {
    const Step s = MoveTile(g, res.end, d, res.moved);
    if (s.kind == StepKind::End) return res;
    res.end = s.to;
    if (s.kind == StepKind::Teleport) {
      res.teleported = true;
      return res;
    }
    ++res.moved;
  }
}

// Reads `word` from `letterIndex` on, from (x, y) in `direction` (0 up, 1 right, 2 down,
// 3 left), as the game's Solve does.
template <GridAccess G>
bool Solve(const G& g, std::string_view word, int x, int y, int direction, int letterIndex) {
  for (int i = letterIndex; i < static_cast<int>(word.size()); ++i) {
    if (x < 0 || y < 0 || x >= g.Rows() || y >= g.Columns()) return false;
    if (g.Current(x, y) != word[i]) return false;
    const Dir d = static_cast<Dir>(direction);
    x += DirRow(d);
    y += DirCol(d);
  }
  return true;
}

// The solved test: the word in one straight line, in the game's order.
template <GridAccess G>
bool IsSolved(const G& g, std::string_view word) {
  if (word.empty()) return false;
  const char f = word[0];
  for (int r = 0; r < g.Rows(); ++r)
    for (int c = 0; c < g.Columns(); ++c) {
      if (g.Current(r, c) != f) continue;
      if (Solve(g, word, r, c + 1, 1, 1) || Solve(g, word, r + 1, c, 0, 1) ||
          Solve(g, word, r - 1, c, 2, 1) || Solve(g, word, r, c - 1, 3, 1))
        return true;
    }
  return false;
}

// A plain grid value, built from a catalogue entry exactly as GenerateTiles builds the
// live grid: array row r becomes grid row R - 1 - r; blocks stand on '.' floor; teleport
// ends are free ('.') after construction.
class Grid {
 public:
  Grid() = default;
  static Grid FromSettings(const LevelSettings& ls) { return FromRows(ls.board); }
  static Grid FromRows(const std::vector<std::string>& rows);

  int Rows() const { return rows_; }
  int Columns() const { return cols_; }
  char Current(int r, int c) const { return cur_[Index(r, c)]; }
  char Default(int r, int c) const { return def_[Index(r, c)]; }
  void SetCurrent(int r, int c, char ch) { cur_[Index(r, c)] = ch; }

  // The board as rows of the level text format, top row first ('[' and ']' shown where
  // the end is free).
  std::vector<std::string> ToRows() const;
  // Where the block bearing `ch` stands (first in row-major order), if any.
  std::optional<Cell> Find(char ch) const;
  bool operator==(const Grid&) const = default;
  const std::string& CurrentCells() const { return cur_; }

 private:
  int Index(int r, int c) const { return r * cols_ + c; }
  int rows_ = 0;
  int cols_ = 0;
  std::string cur_;
  std::string def_;
};
static_assert(GridAccess<Grid>);

}  // namespace tolvar
