// The probes of the game's own objects: the live board, the power-up and level buttons, the
// transient message, and the solution played through real drags.
#include "harness/playtest_game.h"

#include "board/all_levels.h"
#include "board/block.h"
#include "board/level.h"
#include "board/power_up.h"
#include "board/tile.h"
#include "game/game_manager.h"
#include "game/keyed_board.h"
#include "game/panels.h"
#include "play/level_button.h"
#include "presentation/message_handler.h"
#include "solver/solver.h"

namespace tolvar {

namespace {

Level* LiveBoard() { return AllLevels::_instance ? AllLevels::_instance->currentLevel : nullptr; }
constexpr const char* kNoBoard = "the live board (no stage is being played)";

std::string CellName(int row, int col) { return std::to_string(row) + "," + std::to_string(col); }

bool OnGrid(const Level& level, int row, int col) {
  return row >= 0 && col >= 0 && row < level.rowCount && col < level.columnCount;
}

// The live grid in the level text format, top row first; nothing when a block stands on a
// teleport end, which that format cannot say.
std::optional<std::vector<std::string>> LiveRows(const Level& level) {
  std::vector<std::string> rows;
  for (int r = level.rowCount - 1; r >= 0; --r) {
    std::string line;
    for (int c = 0; c < level.columnCount; ++c) {
      const Tile& t = level.TileAt({r, c});
      const char kind = t.defaultValue[0], now = t.currentValue[0];
      if ((kind == '[' || kind == ']') && now != '.') return std::nullopt;
      line += now == '.' ? kind : now;
    }
    rows.push_back(line);
  }
  return rows;
}
}  // namespace

// The board a player sees: the live board, or the copy the solution is shown on while the
// live board is put away for it.
Level* BoardOnScreen() {
  Level* live = LiveBoard();
  if (!live || live->gameObject().activeInHierarchy() || !live->gameObject().parent()) return live;
  for (const auto& child : live->gameObject().parent()->children())
    if (Level* other = child->Get<Level>(); other && child->activeInHierarchy() && !child->destroyed()) return other;
  return live;
}

ObjectLookup FindBlockTarget(Scene&, std::string_view character) {
  Level* level = BoardOnScreen();
  if (!level) return {nullptr, kNoBoard, {}};
  for (Block* b : level->letters)
    if (level->TileAt({b->x, b->y}).currentValue == character) return {&b->gameObject(), {}, {}};
  return {nullptr, "block " + std::string(character) + " on the board on screen", {}};
}

ObjectLookup FindTrickTarget(Scene&, int row, int col) {
  Level* level = LiveBoard();
  if (!level) return {nullptr, kNoBoard, {}};
  if (OnGrid(*level, row, col) && level->TileAt({row, col}).currentValue == "-")
    if (Block* b = level->BlockAt({row, col})) return {&b->gameObject(), {}, {}};
  return {nullptr, "a trick block on cell " + CellName(row, col), {}};
}

ObjectLookup FindCellTarget(Scene&, int row, int col) {
  Level* level = LiveBoard();
  if (!level) return {nullptr, kNoBoard, {}};
  if (!OnGrid(*level, row, col)) return {nullptr, "cell " + CellName(row, col) + " of the live board", {}};
  return {&level->TileAt({row, col}).gameObject(), {}, {}};
}
ObjectLookup FindPowerUpTarget(Scene& scene, std::string_view kind) {
  const auto type = PowerUp::TypeNamed(kind);
  if (!type) return {nullptr, {}, "no power-up kind " + std::string(kind)};
  if (PowerUp* button = PowerUp::OfType(scene, *type)) return {&button->gameObject(), {}, {}};
  return {nullptr, "the " + std::string(kind) + " power-up button", {}};
}

ObjectLookup FindLevelButtonTarget(Scene&, int index) {
  const AllLevels* levels = AllLevels::_instance;
  if (!levels || index < 0 || index >= static_cast<int>(levels->levelButtons.size()))
    return {nullptr, "level button " + std::to_string(index) + " of the grid", {}};
  return {&levels->levelButtons[static_cast<size_t>(index)]->gameObject(), {}, {}};
}

std::optional<std::string> CellValue(Scene&, int row, int col, std::string& error) {
  Level* level = LiveBoard();
  if (!level) return (error = std::string("no ") + kNoBoard, std::nullopt);
  if (!OnGrid(*level, row, col)) return (error = "the live board has no cell " + CellName(row, col), std::nullopt);
  return level->TileAt({row, col}).currentValue;
}

GameObject* KeyboardFocus(Scene& scene) {
  if (GameObject* control = scene.keyFocus()) return control;
  KeyedBoard* board = KeyedBoard::Live();
  return board ? board->Marked() : nullptr;
}

std::optional<std::string> CurrentMessage(Scene&, std::string& error) {
  MessageHandler* handler = MessageHandler::_instance;
  if (!handler) return (error = "no MessageHandler in the scene", std::nullopt);
  return handler->prevText;
}

bool SolveLiveBoard(Scene&, const BoardPlayer& player, std::string& error) {
  Level* level = LiveBoard();
  if (!level) return (error = std::string("no ") + kNoBoard, false);
  const auto rows = LiveRows(*level);
  if (!rows) return (error = "a block stands on a teleport end; the solver cannot start from there", false);
  solver::PuzzleOptions options;
  for (const Block* b : level->letters)
    if (!b->enabled) options.fixedChars += level->TileAt({b->x, b->y}).currentValue;
  const auto puzzle = solver::MakePuzzle(*rows, level->word, options);
  if (!puzzle) return (error = "the solver cannot represent the live board", false);

  // A board still as built carries its stored solution; any other is searched.
  std::optional<std::vector<solver::Move>> moves;
  if (!level->solution.empty() && Grid::FromRows(*rows) == Grid::FromSettings(level->entry()))
    moves = solver::DecodeMoves(*puzzle, level->solution);
  if (!moves) {
    const solver::Result found = solver::SolveBest(*puzzle, 20'000'000);
    if (!found.solved) return (error = "the solver found no solution of the live board", false);
    moves = found.moves;
  }

  for (size_t m = 0; m < moves->size(); ++m) {
    const solver::Move& move = (*moves)[m];
    const Cell from = puzzle->CellOf(move.from);
    Block* block = level->BlockAt(from);
    const std::string what = "drag " + std::to_string(m + 1) + " of " + std::to_string(moves->size()) + " (" +
                             level->TileAt(from).currentValue + " " + DirName(move.dir) + ")";
    if (!block) return (error = what + ": no block on cell " + CellName(from.row, from.col), false);
    if (!player.drag(block->gameObject(), Vec2{float(DirCol(move.dir)), float(DirRow(move.dir))}, error))
      return (error = what + ": " + error, false);
    if (!player.runUntil([&] { return !LiveBoard() || LiveBoard()->IsAtRest(); }, 10))
      return (error = what + ": the block did not come to rest", false);
    if (LiveBoard() != level) return (error = what + ": the board went away", false);
    if (block->x == from.row && block->y == from.col)
      return (error = what + " moved nothing (has the start signal finished?)", false);
  }
  if (!level->isWon) return (error = "the solution was played but the stage is not won", false);
  return true;
}

std::string WhyNotAtMenu() {
  const GameManager* gm = GameManager::_instance;
  if (!gm) return "no GameManager in the scene";
  if (!gm->isIntroLoadingComplete) return "found the loading screen up";
  if (IsShown(gm->gameUi)) return "found the play screen up";
  if (!gm->menuUi || !gm->menuUi->activeInHierarchy()) return "found the menu hidden";
  return {};
}

std::string WhyNotRunning() {
  const GameManager* gm = GameManager::_instance;
  if (!gm) return "no GameManager in the scene";
  if (gm->IsStageRunning() && IsShown(gm->gameUi)) return {};
  if (!IsShown(gm->gameUi)) return "found no stage on screen";
  if (gm->stageEnding != GameManager::StageEnding::None) return "found the stage ended";
  if (!gm->isStart) return "found the start signal not over";
  return "found the stage paused or covered";
}

std::string WhyNotAtRest() {
  const GameManager* gm = GameManager::_instance;
  const Level* board = LiveBoard();
  if ((gm && gm->isMoving) || (board && !board->IsAtRest())) return "found a block moving";
  return {};
}

}  // namespace tolvar
