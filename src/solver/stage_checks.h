#pragma once
// What a stage is worth beyond its optimum, shared by the generator and `tolvar-levels
// verify`: whether each teleport pair and trick block matters, how many setup drags the
// optimum holds, and the board's form up to the symmetries of the rules.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "solver/puzzle.h"

namespace tolvar::solver {

// Whether the board's optimum `optimum` changes (or the board becomes unsolvable) with its
// teleport pair turned into floor, or with the trick block on `cell` (row, column of the
// grid, row 0 at the bottom) turned into floor. Nothing when `maxNodes` stored states do
// not decide it.
std::optional<bool> TeleportMatters(const std::vector<std::string>& rows, const std::string& word, int optimum,
                                    uint64_t maxNodes);
std::optional<bool> TrickMatters(const std::vector<std::string>& rows, const std::string& word, int optimum,
                                 Cell cell, uint64_t maxNodes);
// The cells of the trick blocks of a board (grid rows, row 0 at the bottom).
std::vector<Cell> TrickCells(const std::vector<std::string>& rows);

// The second measure of difficulty: the drags of an optimal solution beyond the fewest that
// would carry every letter to a line if a block could stop on any cell of its slide (and
// pass through others), that is the drags spent on stoppers, detours and clearing the way.
int SetupDrags(const Puzzle& p, int optimum);

// The board's text up to the rules' symmetries: the least of its eight rotations and
// mirrors (the four that keep its shape when it is not square), with the word's letters
// also read backwards (the word may be spelt in either order). Two stages with the same
// form are the same puzzle.
std::string SymmetricForm(const std::vector<std::string>& rows, const std::string& word);

}  // namespace tolvar::solver
