#include "play/solution_replay.h"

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

constexpr Child kTitle{"", "Top/Title"};
constexpr Child kSteps{"", "Top/Steps"};
constexpr Child kStopCaption{"", "Bottom/Stop/Text"};

// A pace a person can follow: the board slides in, each block is marked before it moves,
// and the solved board stays a moment.
constexpr float kSlideInSeconds = 1;
constexpr float kMarkSeconds = 0.6f;
constexpr float kAfterSlideSeconds = 0.35f;
constexpr float kSolvedSeconds = 1.5f;

Level* LiveBoard() { return AllLevels::_instance ? AllLevels::_instance->currentLevel : nullptr; }

}  // namespace

std::vector<Behaviour::ChildPath> SolutionReplay::ChildPaths() const { return {kTitle, kSteps, kStopCaption}; }

// The way back to the menu (a lost-data dialog may lead there) takes the play screen, and
// the replay ends with its stage.
void SolutionReplay::Update(float) {
  if (IsShowing() && !IsShown(GameManager::_instance->gameUi)) End(false);
}

void SolutionReplay::Show() {
  GameManager& gm = *GameManager::_instance;
  Level* live = LiveBoard();
  GameObject* popup = nullptr;
  for (GameObject* offering : {gm.winPanel, gm.themeClear, gm.failedPanel})
    if (IsShown(offering)) popup = offering;
  if (IsShowing() || !live || !popup) return;
  if (popup == gm.failedPanel && !gm.HasClearedCurrentStage()) return;
  auto drags = ReadSolution(Grid::FromSettings(live->entry()), live->solution);
  if (!drags || drags->empty()) {
    WriteLog(scene(), LogLevel::Error, "no solution to show for stage " + std::to_string(live->levelNum));
    return;
  }
  returnsTo_ = popup;
  SetShown(popup, false);
  live->gameObject().SetActive(false);
  Level& board = AllLevels::_instance->CreateFreshCopy(*live);
  board_ = &board;
  if (MultiText::lm) {
    SetLabel(&ChildAt(kTitle), MultiText::lm->Solution());
    SetLabel(&ChildAt(kStopCaption), MultiText::lm->Stop());
  }
  SetLabel(&ChildAt(kSteps), "");
  gameObject().SetActive(true);
  routine_ = &board.StartRoutine(Play(board, std::move(*drags)));
}

Task SolutionReplay::Play(Level& board, std::vector<SolutionDrag> drags) {
  co_await WaitSeconds{kSlideInSeconds};
  for (size_t i = 0; i < drags.size(); ++i) {
    // The block of drag `i` marked, and the bar saying which drag it is.
    if (MultiText::lm) SetLabel(&ChildAt(kSteps), MultiText::lm->SolutionStep(int(i) + 1, int(drags.size())));
    Block* block = board.BlockAt(drags[i].from);
    if (!block) WriteLog(scene(), LogLevel::Error, "the stored solution names no block at drag " + std::to_string(i + 1));
    board.SetFocus(block ? &block->gameObject() : nullptr);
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
  Stop();
}

void SolutionReplay::Stop() { End(true); }

void SolutionReplay::End(bool backToPopup) {
  if (!IsShowing()) return;
  routine_->Stop();
  scene().Destroy(board_->gameObject());
  board_ = nullptr;
  routine_ = nullptr;
  gameObject().SetActive(false);
  if (Level* live = LiveBoard()) live->gameObject().SetActive(true);
  GameManager& gm = *GameManager::_instance;
  if (backToPopup) {
    SetShown(returnsTo_, true);
    // What a clear popup had still to reveal (the medal, the chest) comes now.
    if (returnsTo_ != gm.failedPanel) gm.StartRoutine(gm.OpenChest());
  }
  returnsTo_ = nullptr;
}

}  // namespace tolvar
