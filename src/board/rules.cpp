/*
 * Names the drag directions, sorts cell characters, and turns level text into a Grid and back.
 * FromRows splits each character into a fixed kind and a present content, so floor and teleport
 * ends survive while blocks move over them. ToRows merges the two layers again, and both flip the
 * rows because the text starts at the top.
 */
#include "board/rules.h"

namespace tolvar {

const char* DirName(Dir d) {
  switch (d) {
    case Dir::Up: return "up";
    case Dir::Right: return "right";
    case Dir::Down: return "down";
    case Dir::Left: return "left";
  }
  return "?";
}

std::optional<Dir> DirFromName(std::string_view s) {
  for (Dir d : kAllDirs)
    if (s == DirName(d)) return d;
  return std::nullopt;
}

// Digits pass too, so a block may bear '2'; a lower-case 'x' is a wall and cannot be a block.
bool IsLetter(char c) { return c != '.' && c != '-' && c != '[' && c != ']' && c != 'x'; }
bool IsLetter(std::string_view s) { return !s.empty() && IsLetter(s[0]); }
bool IsTeleportAvailableBlock(char c) { return c == '.' || c == '[' || c == ']'; }
bool IsTeleportAvailableBlock(std::string_view s) {
  return !s.empty() && IsTeleportAvailableBlock(s[0]);
}

Grid Grid::FromRows(const std::vector<std::string>& rows) {
  Grid g;
  g.rows_ = static_cast<int>(rows.size());
  // The first row sets the width: a shorter row is filled up with walls, a longer one is cut.
  g.cols_ = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  g.cur_.assign(static_cast<size_t>(g.rows_ * g.cols_), 'x');
  g.def_ = g.cur_;
  for (int r = 0; r < g.rows_; ++r) {
    const std::string& line = rows[static_cast<size_t>(g.rows_ - 1 - r)];
    for (int c = 0; c < g.cols_; ++c) {
      const char k = c < static_cast<int>(line.size()) ? line[static_cast<size_t>(c)] : 'x';
      char cur = k;
      char def = k;
      // 'A' gives content 'A' over default '.', '[' gives content '.' over default '[', and 'x'
      // stays a wall in both.
      if (k != 'x' && k != '[' && k != ']') def = '.';
      if (k == '[' || k == ']') cur = '.';
      g.cur_[static_cast<size_t>(g.Index(r, c))] = cur;
      g.def_[static_cast<size_t>(g.Index(r, c))] = def;
    }
  }
  return g;
}

std::vector<std::string> Grid::ToRows() const {
  std::vector<std::string> out;
  for (int r = rows_ - 1; r >= 0; --r) {
    std::string line;
    for (int c = 0; c < cols_; ++c) {
      const char cur = Current(r, c);
      const char def = Default(r, c);
      // A block standing on a teleport end hides it in the text.
      line += (cur == '.' && (def == '[' || def == ']')) ? def : cur;
    }
    out.push_back(line);
  }
  return out;
}

std::optional<Cell> Grid::Find(char ch) const {
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols_; ++c)
      if (Current(r, c) == ch) return Cell{r, c};
  return std::nullopt;
}

}  // namespace tolvar
