#pragma once
// The whole game scene, loaded but not started: the controllers are awake, nothing has
// reached the backend, and a test sets the player record and the leaderboard itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "board/all_levels.h"
#include "game/game_manager.h"
#include "play/level_button.h"
#include "play/ranking.h"

namespace tolvar::testing {

class MenuScene : public ::testing::Test {
 protected:
  MenuScene() {
    GameOptions options;
    options.dataDir = dataDir_;
    options.lang = "en";
    options.clockStart = 1767225600;
    app_ = std::make_unique<GameApp>(options);
    std::string error;
    if (!app_->Open(error) || !app_->LoadScene(error)) ADD_FAILURE() << error;
  }
  ~MenuScene() override {
    app_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  GameManager& gm() { return *GameManager::_instance; }
  AllLevels& levels() { return *AllLevels::_instance; }
  Ranking& ranking() { return *Ranking::_instance; }
  Scene& scene() { return app_->scene(); }

  // Boards lb1 ... lbN, each with the player's current and last shown grade.
  static Entity::LeaderBoard Boards(int n, int grade = 0, int preGrade = 0) {
    Entity::LeaderBoard board;
    for (int k = 1; k <= n; ++k) {
      Entity::Stage stage;
      stage.boardName = "lb" + std::to_string(k);
      stage.my.grade = grade;
      stage.my.preGrade = preGrade;
      board.stageList.push_back(stage);
    }
    return board;
  }
  static bool Shown(const GameObject* object) { return object && object->activeSelf(); }
  static std::string Text(const GameObject* object) {
    const TextLabel* label = object ? object->Get<TextLabel>() : nullptr;
    return label ? label->text : "<no label>";
  }

  std::unique_ptr<GameApp> app_;

 private:
  const std::filesystem::path dataDir_ =
      std::filesystem::temp_directory_path() / ("tolvar-menu-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

}  // namespace tolvar::testing
