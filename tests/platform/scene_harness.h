#pragma once
// A scene built from an inline document, stepped at 1/30 s, with a shared event log that the
// tiny test behaviours write to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/headless_services.h"
#include "platform/scene.h"

namespace tolvar::testing {

inline std::vector<std::string>& EventLog() {
  static std::vector<std::string> log;
  return log;
}

inline void Record(std::string event) { EventLog().push_back(std::move(event)); }

inline constexpr float kFrameSeconds = 1.f / 30;

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() { EventLog().clear(); }

  Scene& Load(std::string_view document) {
    scene_ = std::make_unique<Scene>(services_, types_, operations_);
    scene_->Load(nlohmann::json::parse(document), "test.json");
    return *scene_;
  }
  void Frame(const InputFrame& input = {}) { scene_->Step(kFrameSeconds, input); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  void Pointer(PointerPhase phase, Vec2 screen) {
    InputFrame input;
    input.pointer.push_back({phase, screen});
    Frame(input);
  }
  // Down in one frame, up in the next, as a finger does.
  void Tap(Vec2 screen) {
    Pointer(PointerPhase::Down, screen);
    Pointer(PointerPhase::Up, screen);
  }
  GameObject& Object(std::string_view path) {
    GameObject* found = scene_->root().Find(path);
    if (!found) throw std::runtime_error("test scene has no " + std::string(path));
    return *found;
  }
  long frame() const { return scene_->time.frameCount; }

  HeadlessServices headless_{[this](std::function<void()> f) { scene_->Post(std::move(f)); }};
  Services& services_ = headless_.services();
  BehaviourTypes types_;
  Operations operations_;
  std::unique_ptr<Scene> scene_;
};

}  // namespace tolvar::testing
