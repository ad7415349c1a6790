#pragma once
// What a level must be: the text format every board follows, and the catalogue's own rules
// on top of it (the shape table, the given stages, the counts over all 220). The level tool,
// the generator and the level fuzz target check boards here; each violation is one line.
#include <map>
#include <string>
#include <vector>

#include "board/level_settings.h"

namespace tolvar {

// Rows joined by '/' (the form the given stages are written in), and back.
std::vector<std::string> SplitRows(const std::string& text);
std::string JoinRows(const std::vector<std::string>& rows);

// The stage groups: pages of level selection, `StagesPerGroup()` stages each (group 0
// holds levels 1 to 20), and where an index lies in them.
int StagesPerGroup();
int GroupCount();
int GroupOf(int index);
int PositionOf(int index);  // 0 to StagesPerGroup() - 1

// Word length, board size and the extra obstacle block "9" of catalogue index `index`
// (0 to 219), from the shape table; group 0 takes the given stages' shapes.
struct StageShape {
  int wordLength = 0;
  int rows = 0;
  int cols = 0;
  bool extraNine = false;
  bool operator==(const StageShape&) const = default;
};
StageShape ShapeOf(int index);

// The format alone: a rectangle of 5 to 11 cells a side ringed by walls, known symbols, the
// word "1" up to n for n from 3 to 9 with one block per character, no digit twice, one
// teleport pair or none, at most 7 trick blocks. Empty when the board follows it.
std::vector<std::string> FormatViolations(const std::string& word, const std::vector<std::string>& board);

// The format and the catalogue's rules for the entry at catalogue index `index`: its shape,
// the extra "9" exactly where the table has one, the given stages verbatim, an empty message
// and a scale of 1.
std::vector<std::string> EntryViolations(int index, const LevelSettings& entry);

// Every entry's violations by level number, and the whole catalogue's under 0 (its entry
// count, 145 boards with a teleport pair, 5 that are not square). Empty when all hold.
std::map<int, std::vector<std::string>> CatalogueViolations(const std::vector<LevelSettings>& levels);

}  // namespace tolvar
