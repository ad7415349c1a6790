#pragma once
// The clear popup's Share: the clear as a short text a player can paste anywhere, in the
// player's language and with nothing of the board (its name, time, drags against the best,
// stars, and the daily stage's streak), handed to the platform's sharing (a share sheet or
// the clipboard).
#include <string_view>

#include "platform/behaviour.h"

namespace tolvar {

class ResultShare : public BehaviourOf<ResultShare> {
 public:
  static constexpr std::string_view kClassName = "ResultShare";

  void Share();
};

}  // namespace tolvar
