// The probes of the game's own objects. Each answers "not available yet" until the part of
// the game behind it exists; fill them in here as the board, power-ups, level selection and
// messages arrive.
#include "app/playtest_game.h"

namespace tolvar {

namespace {
ObjectLookup NotYet(std::string_view what) { return {nullptr, {}, std::string(what) + ": " + std::string(kNotAvailableYet)}; }
}  // namespace

ObjectLookup FindBlockTarget(Scene&, std::string_view) { return NotYet("the live board's blocks"); }
ObjectLookup FindTrickTarget(Scene&, int, int) { return NotYet("the live board's trick blocks"); }
ObjectLookup FindCellTarget(Scene&, int, int) { return NotYet("the live board's cells"); }
ObjectLookup PowerUpButton(Scene&, std::string_view) { return NotYet("power-up buttons"); }
ObjectLookup LevelButton(Scene&, int) { return NotYet("level buttons"); }

std::optional<int> CellValue(Scene&, int, int, std::string& error) {
  error = "the live board's cells: " + std::string(kNotAvailableYet);
  return std::nullopt;
}

std::optional<std::string> CurrentMessage(Scene&, std::string& error) {
  error = "transient messages: " + std::string(kNotAvailableYet);
  return std::nullopt;
}

bool SolveLiveBoard(Scene&, const BoardPlayer&, std::string& error) {
  error = "solving the live board: " + std::string(kNotAvailableYet);
  return false;
}

}  // namespace tolvar
