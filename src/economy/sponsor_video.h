#pragma once
// The desktop's rewarded video: a full-screen sponsor screen drawn in the game's own scene,
// with a countdown and a close control. The reward is earned only when the countdown runs
// out; closing it earlier pays nothing. Events arrive on the main thread, between frames.
#include <functional>
#include <string>

#include "platform/routine.h"
#include "platform/services.h"

namespace tolvar {

class GameObject;
class Scene;

class SponsorVideo : public RewardedVideo {
 public:
  // `scene` gives the scene to draw in once the game has one.
  // It must outlive the scene, whose routines may hold its countdown.
  explicit SponsorVideo(std::function<Scene*()> scene, int seconds = 5);

  void Create(const std::string& adUnitId, RewardedVideoEvents events) override;
  void Load() override;
  bool IsLoaded() const override { return loaded_; }
  void Show() override;

  // The close control; public so that tests can press it as a player would.
  void Close();
  GameObject* overlay() const { return overlay_; }

 private:
  Task Countdown();
  void Post(const std::function<void()>& event);

  std::function<Scene*()> scene_;
  int seconds_;
  RewardedVideoEvents events_;
  bool loaded_ = false;
  GameObject* overlay_ = nullptr;
  GameObject* countdownLabel_ = nullptr;
  Scene* shownIn_ = nullptr;
};

}  // namespace tolvar
