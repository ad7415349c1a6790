#pragma once
// The whole game headless, for a test: a fresh data folder (removed afterwards), the fixed
// seed, the movable clock from one fixed instant, frames of 1/30 s, and a GameDriver for
// taps, drags and waits through the real input path.
#include <gtest/gtest.h>


#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/game_app.h"
#include "harness/game_driver.h"
#include "game/game_manager.h"
#include "platform/temporary_folder.h"

namespace tolvar::testing {

// 2026-01-01 00:00 UTC, where every test's clock starts.
inline constexpr int64_t kClockStart = 1767225600;

class GameHarness : public ::testing::Test {
 protected:
  ~GameHarness() override { Close(); }  // the game first: it keeps files open in the folder

  // The harness's data folder and clock; a test sets what else it needs.
  GameOptions Options() const {
    GameOptions options;
    options.dataDir = folder();
    options.clockStart = kClockStart;
    return options;
  }
  // A new game on the data folder (the last one, if any, closed first), its data opened.
  void Open(const GameOptions& options) {
    Close();
    app_ = std::make_unique<GameApp>(options);
    driver_ = std::make_unique<GameDriver>(*app_);
    std::string error;
    ASSERT_TRUE(app_->Open(error)) << error;
  }
  // Ends the game as a player closing it would; what it saved stays in the data folder.
  void Close() {
    driver_.reset();
    app_.reset();
  }
  // Closes the game and empties the data folder: the next Open is a first install.
  void CloseAndForget() {
    Close();
    for (const auto& entry : std::filesystem::directory_iterator(folder())) std::filesystem::remove_all(entry.path());
  }
  void LoadScene() {
    std::string error;
    ASSERT_TRUE(app_->LoadScene(error)) << error;
  }
  // Open and LoadScene: the game starts with the next frame.
  void OpenAndLoad(const GameOptions& options) {
    Open(options);
    if (!HasFatalFailure()) LoadScene();
  }

  void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) app_->Frame(GameDriver::kFrameSeconds, {});
  }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 30 + 0.5f)); }
  // Frames until `done` holds, `maxFrames` at most; whether it came to hold.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 300) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frames();
    return done();
  }
  bool RunUntilMenu() {
    return RunUntil([] { return GameManager::_instance && GameManager::_instance->isIntroLoadingComplete; });
  }

  GameManager& gm() { return *GameManager::_instance; }
  SettingsStore& settings() { return *app_->services().settings; }
  Scene& scene() { return app_->scene(); }
  GameDriver& driver() { return *driver_; }
  const std::filesystem::path& folder() const { return folder_.path(); }

  // The object at a path from the scene root; a test that names a missing one stops.
  GameObject& Object(std::string_view path) {
    GameObject* found = scene().root().Find(path);
    if (!found) throw std::runtime_error("the scene has no " + std::string(path));
    return *found;
  }
  static std::string Text(const GameObject* object) {
    const TextLabel* label = object ? object->Get<TextLabel>() : nullptr;
    return label ? label->text : "<no label>";
  }

  std::unique_ptr<GameApp> app_;

 private:
  TemporaryFolder folder_{"tolvar-game"};
  std::unique_ptr<GameDriver> driver_;
};

}  // namespace tolvar::testing
