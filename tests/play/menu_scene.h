#pragma once
// The whole game scene, loaded but not started: the controllers are awake, nothing has
// reached the backend, and a test sets the player record and the leaderboard itself.
#include <string>

#include "board/all_levels.h"
#include "play/level_button.h"
#include "play/ranking.h"
#include "records/stages.h"
#include "support/game_harness.h"

namespace tolvar::testing {

class MenuScene : public GameHarness {
 protected:
  MenuScene() {
    GameOptions options = Options();
    options.lang = "en";
    OpenAndLoad(options);
  }

  AllLevels& levels() { return *AllLevels::_instance; }
  Ranking& ranking() { return *Ranking::_instance; }

  // Boards lb1 ... lbN, each with the player's current and last shown grade.
  static Entity::LeaderBoard Boards(int n, int grade = 0, int preGrade = 0) {
    Entity::LeaderBoard board;
    for (int k = 1; k <= n; ++k) {
      Entity::Stage stage;
      stage.boardName = BoardName(k);
      stage.my.grade = grade;
      stage.my.preGrade = preGrade;
      board.stageList.push_back(stage);
    }
    return board;
  }
  static bool Shown(const GameObject* object) { return object && object->activeSelf(); }
};

}  // namespace tolvar::testing
