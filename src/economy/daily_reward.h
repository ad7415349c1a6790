#pragma once
// The seven-day daily reward calendar of the daily panel. Its state lives only in the
// device's settings store: the time from which the next day counts, and the day to claim.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"

namespace tolvar {

class DailyReward : public BehaviourOf<DailyReward> {
 public:
  static constexpr std::string_view kClassName = "DailyReward";

  GameObject* finalRewardUi = nullptr;  // shown after the seventh day's prize
  static constexpr int DAILY_REWARD_INTERVAL = 86400;
  static constexpr int DAILY_REWARD_MAX_COUNT = 7;
  static constexpr const char* DAILY_REWARD_TIME_KEY = "DailyRewardTime";
  static constexpr const char* DAILY_REWARD_INDEX_KEY = "DailyRewardIndex";

  void Fields(FieldTable& t) override;
  std::vector<ChildPath> ChildPaths() const override;
  void Update(float deltaTime) override;

  void OpenDailyReward();
  // Decides whether today's prize can be claimed, restarts a broken series, and marks the days.
  void SetCheck();
  void GetDailyRewardTask();
  void CloseDailyReward();
  void CloseFinalReward();

 private:
  // Once today's prize is taken: the claim button says so and a line counts down to the next.
  void ShowTimeToNextClaim(int64_t now);
  int64_t nextClaimAt_ = 0;  // Unix seconds; 0 while a prize can be claimed
};

}  // namespace tolvar
