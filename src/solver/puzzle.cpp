/*
 * Turns a board's text into the tables the searches run on, and turns states and drags back into
 * grids and text. MakePuzzle rejects what the encoding cannot hold, then fills the walls, the
 * start state, the neighbour steps and the rays; the functions after it work on the Puzzle it
 * returns. Apply and ForEachMove slide blocks on the compact states, while CheckSolution replays
 * drags on a Grid through the board's rules.
 */
#include "solver/puzzle.h"

#include <algorithm>

#include "board/solution_text.h"
#include "solver/slides.h"

namespace tolvar::solver {

PuzzleOptions CatalogueOptions(int levelIndex) {
  PuzzleOptions o;
  if (levelIndex == 10) o.fixedChars.push_back('2');
  return o;
}

std::optional<Puzzle> MakePuzzle(const std::vector<std::string>& rows, const std::string& word,
                                 const PuzzleOptions& opt) {
  Puzzle p;
  std::vector<std::string> adjusted = rows;
  for (auto& line : adjusted)
    for (char& ch : line) {
      // The options change the text before the grid is built, so grid0 and all that is derived
      // from it follow them.
      if (opt.noTeleport && (ch == '[' || ch == ']')) ch = '.';
      if (opt.noTricks && ch == '-') ch = '.';
    }
  const Grid g = Grid::FromRows(adjusted);
  p.grid0 = g;
  p.rows = g.Rows();
  p.cols = g.Columns();
  p.word = word;
  if (p.rows * p.cols > kMaxCells || word.empty()) return std::nullopt;
  // The level format the search relies on: a rectangle ringed by walls, and at most one
  // end of each teleport kind (slides never leave the board; a teleport has one partner).
  int opens = 0, closes = 0;
  for (const std::string& line : adjusted) {
    if (static_cast<int>(line.size()) != p.cols) return std::nullopt;
    opens += static_cast<int>(std::count(line.begin(), line.end(), '['));
    closes += static_cast<int>(std::count(line.begin(), line.end(), ']'));
  }
  if (opens > 1 || closes > 1) return std::nullopt;
  for (int r = 0; r < p.rows; ++r)
    for (int c = 0; c < p.cols; ++c)
      if ((r == 0 || c == 0 || r == p.rows - 1 || c == p.cols - 1) && g.Default(r, c) != 'x') return std::nullopt;
  const int n = p.rows * p.cols;
  p.wall.assign(static_cast<size_t>(n), 0);
  p.step.assign(static_cast<size_t>(n * 4), -1);
  p.nLetters = static_cast<int>(word.size());
  std::vector<int> letterPos(word.size(), -1);
  std::vector<std::pair<int, char>> others;
  for (int r = 0; r < p.rows; ++r)
    for (int c = 0; c < p.cols; ++c) {
      const int idx = p.CellIndex(r, c);
      const char def = g.Default(r, c);
      const char cur = g.Current(r, c);
      if (def == 'x') p.wall[static_cast<size_t>(idx)] = 1;
      if (!opt.noTeleport && def == '[') p.tpOpen = idx;
      if (!opt.noTeleport && def == ']') p.tpClose = idx;
      if (cur == 'x' || cur == '.') continue;
      if (cur == '-' && opt.noTricks) continue;
      const auto at = word.find(cur);
      if (cur != '-' && at != std::string::npos) {
        if (letterPos[at] >= 0) return std::nullopt;  // a word character twice
        letterPos[at] = idx;
      } else {
        others.push_back({idx, cur});
      }
    }
  // A lone end counts as plain floor. SlideEnd tests only tpOpen before it uses both cells, so the
  // two must be set or unset together.
  if ((p.tpOpen < 0) != (p.tpClose < 0)) p.tpOpen = p.tpClose = -1;
  // This also rejects a word with a repeated letter: find returns the first place, so for ABA slot
  // 2 stays at -1.
  for (int pos : letterPos)
    if (pos < 0) return std::nullopt;
  p.nBlocks = p.nLetters + static_cast<int>(others.size());
  if (p.nBlocks > kMaxBlocks) return std::nullopt;
  // Equality and HashState read all 16 bytes, so the unused slots need one fixed value.
  p.start.pos.fill(kNoCell);
  for (int i = 0; i < p.nLetters; ++i) p.start.pos[static_cast<size_t>(i)] = static_cast<uint8_t>(letterPos[static_cast<size_t>(i)]);
  for (size_t k = 0; k < others.size(); ++k) {
    p.start.pos[static_cast<size_t>(p.nLetters) + k] = static_cast<uint8_t>(others[k].first);
    p.others.push_back(others[k].second);
  }
  Canonicalize(p, p.start);
  for (int i = 0; i < p.nLetters; ++i)
    if (opt.fixedChars.find(word[static_cast<size_t>(i)]) != std::string::npos) p.fixedSlots |= 1u << i;
  for (int r = 0; r < p.rows; ++r)
    for (int c = 0; c < p.cols; ++c)
      for (Dir d : kAllDirs) {
        const int rr = r + DirRow(d), cc = c + DirCol(d);
        if (rr < 0 || cc < 0 || rr >= p.rows || cc >= p.cols) continue;
        if (g.Default(rr, cc) == 'x') continue;
        p.step[static_cast<size_t>(p.CellIndex(r, c) * 4 + static_cast<int>(d))] =
            static_cast<int16_t>(p.CellIndex(rr, cc));
      }
  // A ray leaves out its own cell, ends before the wall and ignores blocks, which RayUpTo cuts off
  // per state. With floor at 9, 10 and 11 and a wall at 12, the right ray of cell 8 is those
  // three.
  p.rays.assign(static_cast<size_t>(n * 4), CellMask{});
  for (int c = 0; c < n; ++c)
    for (int d = 0; d < 4; ++d)
      for (int x = p.step[static_cast<size_t>(c * 4 + d)]; x >= 0; x = p.step[static_cast<size_t>(x * 4 + d)])
        p.rays[static_cast<size_t>(c * 4 + d)].Set(x);
  return p;
}

Grid ToGrid(const Puzzle& p, const State& s) {
  std::vector<std::string> rows(static_cast<size_t>(p.rows), std::string(static_cast<size_t>(p.cols), '.'));
  auto put = [&](int idx, char ch) {
    const Cell c = p.CellOf(idx);
    rows[static_cast<size_t>(p.rows - 1 - c.row)][static_cast<size_t>(c.col)] = ch;
  };
  for (int i = 0; i < p.rows * p.cols; ++i)
    if (p.wall[static_cast<size_t>(i)]) put(i, 'x');
  if (p.tpOpen >= 0) put(p.tpOpen, '[');
  if (p.tpClose >= 0) put(p.tpClose, ']');
  Grid g = Grid::FromRows(rows);
  for (int i = 0; i < p.nBlocks; ++i) {
    const Cell c = p.CellOf(s.pos[static_cast<size_t>(i)]);
    // Blocks are set after the build because the text has one character per cell and a block may
    // stand on a teleport end. Non-word blocks all show as '-', since sorting loses which slot
    // bore which character of `others`.
    g.SetCurrent(c.row, c.col, i < p.nLetters ? p.word[static_cast<size_t>(i)] : '-');
  }
  return g;
}

bool IsGoal(const Puzzle& p, const State& s) {
  // The step between the first two letters fixes the line and the order, and the rest must repeat
  // it. With 8 columns, 18, 19, 20 read along a row and 28, 20, 12 down a column. A step of 1
  // cannot wrap into the next row, because the cells at the row ends are walls.
  const int d = int{s.pos[1]} - int{s.pos[0]};
  if (d != 1 && d != -1 && d != p.cols && d != -p.cols) return false;
  for (int i = 2; i < p.nLetters; ++i)
    if (int{s.pos[static_cast<size_t>(i)]} - int{s.pos[static_cast<size_t>(i - 1)]} != d) return false;
  return true;
}

void ForEachMove(const Puzzle& p, const State& s, const std::function<void(Move, const State&)>& f) {
  ForEachMoveT(p, s, [&](Move m, int, int, const State& c) { f(m, c); });
}

std::optional<State> Apply(const Puzzle& p, const State& s, Move m) {
  for (int i = 0; i < p.nBlocks; ++i) {
    if (s.pos[static_cast<size_t>(i)] != m.from) continue;
    if ((p.fixedSlots >> i) & 1) return std::nullopt;
    CellMask occ = OccupancyOf(s, 0, p.nBlocks);
    // The block's own cell must count as free: leaving one teleport end and crossing the other, it
    // is carried back to where it began, and the test below then treats the drag as moving
    // nothing.
    occ.Clear(m.from);
    const int end = SlideEnd(p, occ, m.from, static_cast<int>(m.dir));
    if (end == m.from) return std::nullopt;
    State c = s;
    c.pos[static_cast<size_t>(i)] = static_cast<uint8_t>(end);
    if (i >= p.nLetters) Canonicalize(p, c, i);
    return c;
  }
  return std::nullopt;
}

// The text is the board's solution text; a move names its block by the cell it starts on.
std::string EncodeMoves(const Puzzle& p, const std::vector<Move>& moves) {
  std::vector<SolutionDrag> drags;
  drags.reserve(moves.size());
  for (const Move& m : moves) drags.push_back({p.CellOf(m.from), m.dir});
  return WriteSolution(p.grid0, drags);
}

std::optional<std::vector<Move>> DecodeMoves(const Puzzle& p, const std::string& text) {
  const auto drags = ReadSolution(p.grid0, text);
  if (!drags) return std::nullopt;
  std::vector<Move> moves;
  moves.reserve(drags->size());
  for (const SolutionDrag& d : *drags) moves.push_back({static_cast<uint8_t>(p.CellIndex(d.from.row, d.from.col)), d.dir});
  return moves;
}

std::optional<std::string> CheckSolution(const Puzzle& p, const std::string& text) {
  const auto moves = DecodeMoves(p, text);
  if (!moves) return "the solution text does not apply to the board";
  Grid g = p.grid0;
  // Tested before the drags, so a board that starts solved fails even with an empty solution.
  if (IsSolved(g, p.word)) return "solved at the start";
  for (size_t i = 0; i < moves->size(); ++i) {
    const Move m = (*moves)[i];
    const Cell c = p.CellOf(m.from);
    const char ch = g.Current(c.row, c.col);
    const auto at = p.word.find(ch);
    // `at` is also the slot, as slot i bears word[i]. The character is read from the replayed
    // grid, so the test holds wherever the block stands by now.
    if (at != std::string::npos && ((p.fixedSlots >> at) & 1)) return "drag " + std::to_string(i + 1) + " moves a fixed block";
    // Slide updates `g`, so each move's cell is looked up on the board that the earlier drags
    // left.
    const SlideResult r = Slide(g, c, m.dir);
    if (r.end == c) return "drag " + std::to_string(i + 1) + " moves nothing";
    const bool solved = IsSolved(g, p.word);
    if (solved && i + 1 < moves->size()) return "solved already after drag " + std::to_string(i + 1);
    if (!solved && i + 1 == moves->size()) return "not solved after the last drag";
  }
  // An empty list skips the loop and its test after the last drag, so it is rejected here.
  if (moves->empty()) return "no drags";
  return std::nullopt;
}

}  // namespace tolvar::solver
