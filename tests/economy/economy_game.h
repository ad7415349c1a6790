#pragma once
// The whole game scene booted to the menu on a hand-answered cloud, with the movable clock.
#include "online/online_game.h"
#include "platform/routine.h"

namespace tolvar::testing {

class EconomyGame : public OnlineGame {
 protected:
  void Boot(const Entity::User& user) { BootToMenu(user); }
  // Moves the UTC clock, then runs frames for a second and a bit, so the life timer passes.
  void Advance(int64_t seconds) {
    app_->manualClock()->Advance(static_cast<double>(seconds));
    Frames(32);
  }
  int64_t Now() { return app_->services().clock->NowUnix(); }
  std::string TextAt(const std::string& path) {
    GameObject* object = app_->scene().root().Find(path);
    EXPECT_NE(object, nullptr) << path;
    return object && object->Get<TextLabel>() ? object->Get<TextLabel>()->text : "";
  }
  bool Shown(GameObject* panel) { return panel && panel->activeInHierarchy(); }
  bool LogHas(const std::string& part) {
    for (const std::string& line : app_->log().lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  void Call(const std::string& call) {
    std::string error;
    ASSERT_TRUE(app_->scene().operations().Call(app_->scene(), call, nullptr, error)) << call << ": " << error;
  }
};

}  // namespace tolvar::testing
