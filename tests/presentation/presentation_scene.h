#pragma once
// A small scene with the presentation services registered, on recording back ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/headless_services.h"
#include "platform/scene.h"
#include "presentation/presentation_operations.h"

namespace tolvar::testing {

// Thirty frames make a second, so tests can turn durations into frame counts.
inline constexpr float kFrameSeconds = 1.f / 30;

// Counts every Play, so a restart of the same track shows.
class CountingMusic : public MusicPlayer {
 public:
  void Play(const std::string& track) override {
    track_ = track;
    ++plays;
  }
  const std::string& track() const override { return track_; }
  int plays = 0;

 private:
  std::string track_;
};

class PresentationScene : public ::testing::Test {
 protected:
  PresentationScene() {
    RegisterPresentation(types_, operations_);
    services_.sound = &sound_;
    services_.music = &music_;
    services_.settings = &settings_;
    services_.device = &device_;
    services_.log = &log_;
  }

  // Replaces any earlier scene, which ends the life of references taken from it.
  Scene& Load(std::string_view document) {
    scene_ = std::make_unique<Scene>(services_, types_, operations_);
    scene_->Load(nlohmann::json::parse(document), "test.json");
    return *scene_;
  }
  void Frame() { scene_->Step(kFrameSeconds, {}); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // A failed ASSERT returns from this helper, not from the test that called it.
  void Call(std::string_view call) {
    std::string error;
    ASSERT_TRUE(scene_->operations().Call(*scene_, call, nullptr, error)) << call << ": " << error;
  }

  RecordingSound sound_;
  CountingMusic music_;
  MemorySettingsStore settings_;
  HeadlessDevice device_{"device-1", "en"};
  MemoryLog log_;
  // The lambda reads scene_ when it is called, so posted work goes to the scene loaded at that
  // moment.
  HeadlessServices headless_{[this](std::function<void()> f) { scene_->Post(std::move(f)); }};
  Services& services_ = headless_.services();
  BehaviourTypes types_;
  Operations operations_;
  // Declared last and so destroyed first, while the services, types and operations it was built
  // with still exist.
  std::unique_ptr<Scene> scene_;
};

}  // namespace tolvar::testing
