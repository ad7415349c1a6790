#include "play/result_share.h"

#include "board/all_levels.h"
#include "board/level.h"
#include "game/game_manager.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"

namespace tolvar {

void ResultShare::Share() {
  const GameManager& gm = *GameManager::_instance;
  const Level* board = AllLevels::_instance ? AllLevels::_instance->currentLevel : nullptr;
  if (!board || !MultiText::lm) return;
  const MultiText& texts = *MultiText::lm;
  MultiText::SharedResult result;
  result.name = gm.playMode ? gm.playMode->ResultName() : texts.Stage() + " " + std::to_string(board->levelNum);
  result.seconds = gm.ClearTime();
  result.drags = board->dragCount;
  result.best = board->optimalDrags;
  result.powerUpsHelped = board->powerUpsUsed;
  result.stars = 3 - gm.nowGrade;
  result.streak = gm.playMode ? gm.playMode->Streak() : 0;
  scene().services().sharing->Share(texts.ResultToShare(result), "");
}

}  // namespace tolvar
