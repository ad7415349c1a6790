#pragma once
// What playtests look up on the live game beyond the engine: board objects, power-up and
// level buttons, the transient message, the solution. Each probe answers, or says why not.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene.h"

namespace tolvar {

// An object found by a probe; or none, with what is missing (`expect-hidden` then holds); or
// an error when the probe cannot look at all.
struct ObjectLookup {
  GameObject* object = nullptr;
  std::string missing;
  std::string error;
};

ObjectLookup FindBlockTarget(Scene& scene, std::string_view character);
ObjectLookup FindTrickTarget(Scene& scene, int row, int col);
ObjectLookup FindCellTarget(Scene& scene, int row, int col);
ObjectLookup FindPowerUpTarget(Scene& scene, std::string_view kind);  // HAMMER, CLOCK, SWITCH, MIX
ObjectLookup FindLevelButtonTarget(Scene& scene, int index);         // 0 to 19 of the grid

// `currentValue` of the live board's cell [row, column].
// The cell's currentValue: a digit, ".", "-" or "x".
std::optional<std::string> CellValue(Scene& scene, int row, int col, std::string& error);
// What the keyboard's mark stands on: the control wearing the ring, or on the live board a
// block or a cell; null when no mark is drawn.
GameObject* KeyboardFocus(Scene& scene);
// The transient message on screen now; the empty text when there is none.
std::optional<std::string> CurrentMessage(Scene& scene, std::string& error);

// Where the game stands, in a player's terms: what keeps it from being so, the empty text
// when it is. The menu: start-up done, the menu up and no stage on screen (a popup may
// stand over it). Running: a stage is played, its start signal over, nothing pausing or
// covering it, not ended. At rest: no block of the live board moves.
std::string WhyNotAtMenu();
std::string WhyNotRunning();
std::string WhyNotAtRest();

// How the solver plays: a real drag of a block by one direction (world units, y up), and
// frames run until `done` holds (false when it did not within `seconds`).
struct BoardPlayer {
  std::function<bool(GameObject& block, Vec2 direction, std::string& error)> drag;
  std::function<bool(const std::function<bool()>& done, double seconds)> runUntil;
};
// Plays the live board's optimal solution, waiting for each slide to end.
bool SolveLiveBoard(Scene& scene, const BoardPlayer& player, std::string& error);

}  // namespace tolvar
