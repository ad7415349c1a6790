/*
 * Runs the desktop window from opening to closing, on a small scene with one green image over the
 * upper half of the view. Each test opens a Desktop of its own, and input is put into SDL's queue
 * beforehand, for the loop or the next shown frame to read. The window is 1080 × 960 and the view
 * 540 × 960, which leaves a bar of 270 pixels on either side.
 */
#include "platform/sdl/desktop.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/headless_services.h"
#include "sdl_test_support.h"

namespace tolvar {
namespace {

// The whole window loop on SDL's dummy display, in a window wider than 9:16.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessSdl();
    scene_.Load(nlohmann::json::parse(R"({"objects": [
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Top half", "rect": {"anchorMin": [0, 0.5], "anchorMax": [1, 1], "size": [0, 0]},
         "components": [{"type": "Image", "color": "#00FF00"}]}]}]})"),
                "test scene");
    options_.width = 1080;
    options_.height = 960;
  }

  // The scene is declared after the services, types and operations it refers to, so it is built
  // last and destroyed first.
  HeadlessServices headless_{[this](std::function<void()> f) { scene_.Post(std::move(f)); }};
  Services& services_ = headless_.services();
  BehaviourTypes types_;
  Operations operations_;
  Scene scene_{services_, types_, operations_};
  DesktopOptions options_;
};

TEST_F(DesktopTest, RunsFramesWithLetterboxedInputAndSavesTheScreenshot) {
  options_.screenshotPath = ::testing::TempDir() + "/tolvar_desktop_shot.png";
  options_.screenshotAfterFrames = 3;
  // A picture left by an earlier run would let the checks below pass without a new one.
  std::filesystem::remove(options_.screenshotPath);
  Desktop desktop;
  std::string error;
  ASSERT_TRUE(desktop.Open(options_, error)) << error;

  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 370;
  press.button.y = 50;
  SDL_PushEvent(&press);
  SDL_Event escape{};
  escape.type = SDL_KEYDOWN;
  escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  escape.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&escape);

  std::vector<InputFrame> frames;
  // The stop question is never answered with true, so the run ends by the screenshot, after its
  // third frame.
  const int code = desktop.Run(
      scene_, [&](float dt, const InputFrame& input) {
        EXPECT_GT(dt, 0);
        EXPECT_LE(dt, 0.25f);
        frames.push_back(input);
      },
      [] { return false; });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(frames.size(), 3u);
  ASSERT_EQ(frames[0].pointer.size(), 1u);
  // Window x 370 less the 270 pixels of the left bar is 100 in the view.
  EXPECT_EQ(frames[0].pointer[0].position, (Vec2{100, 50}));
  EXPECT_TRUE(frames[0].backKeyDown);
  // The key counts as down only in the frame that read it.
  EXPECT_FALSE(frames[1].backKeyDown);
  EXPECT_EQ(scene_.screenSize, (Vec2{540, 960}));
  EXPECT_FLOAT_EQ(scene_.camera.aspect, 540.f / 960.f);

  PngPicture shot(options_.screenshotPath);
  ASSERT_TRUE(shot.loaded());
  EXPECT_EQ(shot.width(), 540);
  EXPECT_EQ(shot.height(), 960);
  EXPECT_TRUE(Near(shot.At(270, 100), {0, 1, 0, 1}));
  EXPECT_FALSE(Near(shot.At(270, 800), {0, 1, 0, 1}));
}

TEST_F(DesktopTest, StopsWhenTheGameAsksAndAnswersWithSoundAndLanguage) {
  Desktop desktop;
  std::string error;
  ASSERT_TRUE(desktop.Open(options_, error)) << error;
  desktop.sound().PlayOneShot("PlayButton");  // the dummy audio driver: silent, no error
  desktop.music().Play("main");
  EXPECT_EQ(desktop.music().track(), "main");
  EXPECT_EQ(desktop.SystemLanguage().size(), 2u);
  int steps = 0;
  // The count is 2 only if the question is asked after each step and no further step follows.
  EXPECT_EQ(desktop.Run(scene_, [&](float, const InputFrame&) { ++steps; }, [&] { return steps == 2; }), 0);
  EXPECT_EQ(steps, 2);
}

// A game something else plays (a script): each frame is shown on the letterboxed view,
// and closing the window answers false.
TEST_F(DesktopTest, ShowsFramesPlayedElsewhereUntilTheWindowCloses) {
  Desktop desktop;
  std::string error;
  ASSERT_TRUE(desktop.Open(options_, error)) << error;
  // A wrong size on purpose, so that the check below proves ShowFrame sets it.
  scene_.screenSize = {1, 1};
  EXPECT_TRUE(desktop.ShowFrame(scene_));
  EXPECT_EQ(scene_.screenSize, (Vec2{540, 960}));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(desktop.ShowFrame(scene_));
}

TEST_F(DesktopTest, BadFontPathIsOneClearError) {
  options_.fontPath = "/nonexistent/font.ttf";
  Desktop desktop;
  std::string error;
  EXPECT_FALSE(desktop.Open(options_, error));
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
}

}  // namespace
}  // namespace tolvar
