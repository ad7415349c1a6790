// The solution shown: from the clear popup, or the failure popup of a stage cleared before,
// the stage's stored optimal solution is played on a fresh copy of the board by real
// slides (teleports and all), one drag at a time with the block marked first, under bars
// of its own that say which drag it is and offer Stop; then the popup comes back as it was.
#include <vector>

#include "board/all_levels.h"
#include "board/block.h"
#include "board/level.h"
#include "board/solution_text.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"

namespace tolvar {

namespace {

using Child = Behaviour::ChildPath;

constexpr Child kSolutionSteps{"solutionUi", "Top/Steps"};

// A pace a person can follow: the board slides in, each block is marked before it moves,
// and the solved board stays a moment.
constexpr float kSlideInSeconds = 1;
constexpr float kMarkSeconds = 0.6f;
constexpr float kAfterSlideSeconds = 0.35f;
constexpr float kSolvedSeconds = 1.5f;

Level* LiveBoard() { return AllLevels::_instance ? AllLevels::_instance->currentLevel : nullptr; }

// The block of drag `i` marked, and the bar saying which drag it is; none when the text
// names no block there.
Block* MarkDrag(GameManager& gm, Level& board, const std::vector<SolutionDrag>& drags, size_t i) {
  if (MultiText::lm) SetLabel(&gm.ChildAt(kSolutionSteps), MultiText::lm->SolutionStep(int(i) + 1, int(drags.size())));
  Block* block = board.BlockAt(drags[i].from);
  if (!block) WriteLog(gm.scene(), LogLevel::Error, "the stored solution names no block at drag " + std::to_string(i + 1));
  board.SetFocus(block ? &block->gameObject() : nullptr);
  return block;
}

}  // namespace

std::vector<Behaviour::ChildPath> GameManager::SolutionPaths() {
  return {kSolutionSteps};
}

// The grade list holds a grade for every stage cleared; the daily stage has a time on its
// board once cleared.
bool GameManager::HasClearedCurrentStage() const {
  if (isDailyPlay) return !nowStage.my.rank.empty();
  const int levelNum = GetCurrentLevelNum();
  return levelNum > 0 && static_cast<int>(StrToList(user.grd).size()) >= levelNum;
}

void GameManager::ShowSolution() {
  Level* live = LiveBoard();
  GameObject* popup = IsShown(winPanel) ? winPanel : IsShown(failedPanel) ? failedPanel : nullptr;
  if (IsShowingSolution() || !live || !popup) return;
  if (popup == failedPanel && !HasClearedCurrentStage()) return;
  auto drags = ReadSolution(Grid::FromSettings(live->entry()), live->solution);
  if (!drags || drags->empty()) {
    WriteLog(scene(), LogLevel::Error, "no solution to show for stage " + std::to_string(live->levelNum));
    return;
  }
  solutionReturnsTo_ = popup;
  SetShown(popup, false);
  live->gameObject().SetActive(false);
  Level& board = AllLevels::_instance->CreateFreshCopy(*live);
  solutionBoard_ = &board;
  SetLabel(&ChildAt(kSolutionSteps), "");
  SetShown(solutionUi, true);
  solutionRoutine_ = &board.StartRoutine(PlaySolution(board, std::move(*drags)));
}

Task GameManager::PlaySolution(Level& board, std::vector<SolutionDrag> drags) {
  co_await WaitSeconds{kSlideInSeconds};
  for (size_t i = 0; i < drags.size(); ++i) {
    Block* block = MarkDrag(*this, board, drags, i);
    if (!block) break;
    co_await WaitSeconds{kMarkSeconds};
    block->Slide(drags[i].dir);
    // A slide lasts a frame at least. (Written as do-while: clang 14 cannot split this
    // coroutine with a while loop here.)
    do co_await NextFrame{};
    while (!board.IsAtRest());
    co_await WaitSeconds{kAfterSlideSeconds};
  }
  board.SetFocus(nullptr);
  co_await WaitSeconds{kSolvedSeconds};
  StopSolution();
}

void GameManager::StopSolution() {
  if (!IsShowingSolution()) return;
  solutionRoutine_->Stop();
  scene().Destroy(solutionBoard_->gameObject());
  solutionBoard_ = nullptr;
  solutionRoutine_ = nullptr;
  SetShown(solutionUi, false);
  if (Level* live = LiveBoard()) live->gameObject().SetActive(true);
  SetShown(solutionReturnsTo_, true);
  // What the clear popup had still to reveal (the medal, the chest) comes now.
  if (solutionReturnsTo_ == winPanel) StartRoutine(OpenChest());
  solutionReturnsTo_ = nullptr;
}

}  // namespace tolvar
