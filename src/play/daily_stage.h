#pragma once
// The daily stage: one stage a UTC day, the same for every player, asked of the backend by
// the menu's button and shown on the ranking screen with its own board. It plays as a stage
// in a mode of its own (no life, no coins, its own board and best), counts the days in a
// row it was played, and has its part of the clear popup: the streak, the time to the next
// puzzle, and the way back to the menu.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/play_mode.h"
#include "platform/behaviour.h"
#include "records/entity.h"

namespace tolvar {

class GameManager;

class DailyStage : public BehaviourOf<DailyStage>, public PlayMode {
 public:
  static constexpr std::string_view kClassName = "DailyStage";

  GameObject* button = nullptr;     // the menu's
  GameObject* clearPart = nullptr;  // its part of the clear popup
  void Fields(FieldTable& t) override;
  std::vector<ChildPath> ChildPaths() const override;
  void Update(float deltaTime) override;  // the streak, as of now; the time to the next puzzle

  // The button: today's stage (UTC) from the backend, its board on the ranking screen.
  void Open();
  void ShowStreak();  // the button's title and streak
  // The dates in a row whose puzzle was started, up to today's or yesterday's; 0 once a
  // day was missed.
  int Streak() const override;

  std::string Title() const override;
  std::string ResultName() const override;
  const Entity::Stage& Board() const override { return daily_.board; }
  void Started() override;  // a day counts once
  void CreateBoard() override;
  // Its time goes to the date's board when it is the player's new best.
  void SaveResult(float time, bool newBest, std::function<void()> filed) override;
  bool IsSaving() const override { return isRecordSaving_; }
  void GiveUpSaving() override { isRecordSaving_ = false; }

 private:
  void SaveRecord();  // that call; also the Retry of its error
  GameManager& gm() const;
  bool StillAsked(int asking) const;

  Entity::Daily daily_;  // today's stage as the backend last served it, with its board
  std::string recordScore_;  // the time a retry sends again
  bool isRecordSaving_ = false;
  std::function<void()> filed_;
  int asking_ = 0;  // the taps that asked for the day's stage
};

}  // namespace tolvar
