#pragma once
// One local notification while the game is in the background: every pause event cancels
// what is scheduled, and going to the background schedules one for four days later, so it
// only fires for a player who stayed away that long.
#include <string>
#include <string_view>

#include "platform/behaviour.h"

namespace tolvar {

class NotifyManager : public BehaviourOf<NotifyManager> {
 public:
  static constexpr std::string_view kClassName = "NotifyManager";
  static constexpr long long NOTIFY_DELAY_SECONDS = 4 * 24 * 60 * 60;

  void Fields(FieldTable& t) override;
  void OnApplicationPause(bool isPause) override;

  std::string title_short = "Rank change";
  std::string content_short = "Check out my changed rank";
};

}  // namespace tolvar
