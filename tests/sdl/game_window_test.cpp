// The real game in the desktop layer: its scene drawn where the layout puts it, and mouse
// events through the window reaching the game's buttons and blocks.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "app/game_app.h"
#include "harness/playtest_game.h"
#include "board/all_levels.h"
#include "board/level.h"
#include "board/tile.h"
#include "game/game_manager.h"
#include "platform/sdl/desktop.h"
#include "sdl_test_support.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

constexpr float kFrameSeconds = 1.f / 30;
constexpr const char* kPlayButton = "Menu/GameObject/Main/PlayButton";
constexpr const char* kLevelSelection = "Menu/GameObject/LevelSelection";

// Gives each test a booted game with a data directory of its own. The helpers build on each other:
// RunUntil steps the game without input, BootToMenu waits for the intro with it, and StartLevelOne
// goes on from the menu into the first stage.
class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessSdl();
    dataDir_ = fs::path(::testing::TempDir()) /
               (std::string("tolvar_window_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Records left by an interrupted run would change what the game starts with.
    fs::remove_all(dataDir_);
    GameOptions options;
    options.dataDir = dataDir_;
    options.deviceId = "window-test";
    options.clockStart = 1767225600;
    app_ = std::make_unique<GameApp>(options);
    std::string error;
    ASSERT_TRUE(app_->Open(error)) << error;
    // The tutorial would open over the first stage.
    app_->services().settings->SetInt("isPlayTutorial", 1);
    ASSERT_TRUE(app_->LoadScene(error)) << error;
  }
  void TearDown() override {
    // The app goes before its directory, so that files it may still write while closing are
    // removed as well.
    app_.reset();
    fs::remove_all(dataDir_);
  }

  Scene& scene() { return app_->scene(); }
  GameObject& Object(const char* path) {
    GameObject* found = scene().root().Find(path);
    EXPECT_NE(found, nullptr) << path;
    return *found;
  }
  // The condition is asked before each frame and once more after the last, so one that already
  // holds costs no frame. A limit of 5 seconds is about 150 frames of game time, whatever the real
  // time taken.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < int(seconds / kFrameSeconds); ++frame) {
      if (done()) return true;
      app_->Frame(kFrameSeconds, {});
    }
    return done();
  }
  void BootToMenu() {
    // The instance is tested first because the wait may begin before the manager exists.
    ASSERT_TRUE(RunUntil([] { return GameManager::_instance && GameManager::_instance->isIntroLoadingComplete; }, 5));
  }
  void Call(const std::string& operation) {
    std::string error;
    // A failure here leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(scene().operations().Call(scene(), operation, nullptr, error)) << operation << ": " << error;
  }
  // Stage 1 from the ranking screen's Start, with the start signal down.
  void StartLevelOne() {
    BootToMenu();
    Call("GameManager.OnClickLevelSelectionToRanking 0 0");
    Call("Ranking.StartGamePlay false");
    ASSERT_TRUE(RunUntil([] { return GameManager::_instance->isStart; }, 8));
  }
  std::unique_ptr<PngPicture> Draw(const std::string& name) {
    const std::string path = (dataDir_ / (name + ".png")).string();
    std::string error;
    EXPECT_TRUE(Desktop::RenderToPng(scene(), 540, 960, path, error)) << error;
    auto picture = std::make_unique<PngPicture>(path);
    EXPECT_TRUE(picture->loaded()) << path;
    return picture;
  }
  // Share of the pixels inside `r` whose colour differs between two drawings.
  static float ChangedShare(const PngPicture& a, const PngPicture& b, const Rect& r) {
    int changed = 0, total = 0;
    // Two pixels are left out along each edge, where rounding and smoothing blur the result: a
    // rect at x 10 with width 100 is compared from x 12 to 107.
    for (int y = int(r.y) + 2; y < int(r.y + r.h) - 2; ++y)
      for (int x = int(r.x) + 2; x < int(r.x + r.w) - 2; ++x, ++total)
        if (!Near(a.At(x, y), b.At(x, y), 0.05f)) ++changed;
    // A rect too small to hold a pixel counts as unchanged, so a check for a large share fails on
    // it.
    return total ? float(changed) / float(total) : 0;
  }

  fs::path dataDir_;
  std::unique_ptr<GameApp> app_;
};

TEST_F(GameWindowTest, MenuDrawsThePlayButtonInItsRect) {
  BootToMenu();
  GameObject& play = Object(kPlayButton);
  const Rect rect = scene().ScreenRectOf(play);
  ASSERT_GT(rect.w, 100);
  const auto shown = Draw("menu");
  // Only the button differs between the two drawings, so each changed pixel is one that the button
  // painted.
  play.SetActive(false);
  const auto without = Draw("menu_without_play");
  // The button covers its rect (rounded corners aside) and nothing of it is drawn elsewhere.
  EXPECT_GT(ChangedShare(*shown, *without, rect), 0.85f);
  // The strip runs over the full width from the top of the screen to 20 pixels above the button,
  // and not one pixel in it may change.
  EXPECT_EQ(ChangedShare(*shown, *without, {0, 0, 540, rect.y - 20}), 0.f);
}

TEST_F(GameWindowTest, StageDrawsEveryFloorCellInsideTheWindow) {
  StartLevelOne();
  Level* level = AllLevels::_instance->currentLevel;
  ASSERT_NE(level, nullptr);
  const auto shown = Draw("stage");
  // Hiding the whole board gives the picture to compare with; the cells' positions and scales are
  // still read from the hidden objects below.
  level->gameObject().SetActive(false);
  const auto without = Draw("stage_without_board");
  int floorCells = 0;
  for (int r = 0; r < level->rowCount; ++r)
    for (int c = 0; c < level->columnCount; ++c) {
      const Tile& tile = level->TileAt({r, c});
      // These cells are not counted as floor, and nothing is expected to be drawn there.
      if (tile.defaultValue == "x") continue;
      ++floorCells;
      const GameObject& cell = tile.gameObject();
      const Vec2 centre = scene().camera.WorldToScreen(cell.WorldPosition(), scene().screenSize);
      // The camera shows twice its orthographic size over the screen's height. At a height of 960
      // and a size of 5, for example, one world unit is 96 pixels.
      const float side = std::abs(cell.WorldScale().x) * scene().screenSize.y / (2 * scene().camera.orthographicSize);
      const Rect rect{centre.x - side / 2, centre.y - side / 2, side, side};
      SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c));
      // On screen, between the top bar and the power-ups, and drawn there.
      EXPECT_GE(rect.y, 150);
      EXPECT_LE(rect.y + rect.h, 840);
      EXPECT_GE(rect.x, 0);
      EXPECT_LE(rect.x + rect.w, 540);
      EXPECT_GT(ChangedShare(*shown, *without, rect), 0.9f);
    }
  // Without this the test would pass on a board where the loop skipped every cell.
  EXPECT_GT(floorCells, 3);
}

// Mouse events pushed into SDL's queue as the window system would, on SDL's dummy display.
class WindowEvents {
 public:
  static void Button(Uint32 type, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = int(at.x), e.button.y = int(at.y);
    SDL_PushEvent(&e);
  }
  static void Motion(Vec2 at) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // The left button is marked as held, which makes the motion part of a drag.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = int(at.x), e.motion.y = int(at.y);
    SDL_PushEvent(&e);
  }
};

// Runs the real window loop; `script(frame)` may push events, read in the next frame.
int RunWindow(GameApp& app, int frames, const std::function<void(int)>& script) {
  Desktop desktop;
  std::string error;
  // When the window can't open, the -1 also fails the callers' check for 0, as no frame was run.
  if (!desktop.Open(DesktopOptions{}, error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  int frame = 0;
  return desktop.Run(
      app.scene(),
      [&](float dt, const InputFrame& input) {
        // The game steps before the script, so the first frame has no scripted input. With 6
        // frames the script is called with 0 to 5, and the loop then stops.
        app.Frame(dt, input);
        script(frame++);
      },
      [&] { return frame >= frames; });
}

TEST_F(GameWindowTest, AClickOnTheMenusPlayButtonOpensLevelSelection) {
  BootToMenu();
  ASSERT_FALSE(Object(kLevelSelection).activeInHierarchy());
  // The scene's coordinates are used as window coordinates, which is right only while the default
  // window shows the view unscaled and without bars.
  const Vec2 centre = scene().ScreenRectOf(Object(kPlayButton)).Center();
  EXPECT_EQ(RunWindow(*app_, 6,
                      [&](int frame) {
                        // Press and release are pushed in different frames: the game reads them in
                        // frames 1 and 2, and the frames left over give the panel time to open.
                        if (frame == 0) WindowEvents::Button(SDL_MOUSEBUTTONDOWN, centre);
                        if (frame == 1) WindowEvents::Button(SDL_MOUSEBUTTONUP, centre);
                      }),
            0);
  EXPECT_TRUE(Object(kLevelSelection).activeInHierarchy());
  EXPECT_FALSE(Object("Menu/GameObject/Main").activeInHierarchy());
}

TEST_F(GameWindowTest, ADragOnABlockThroughTheWindowSlidesIt) {
  StartLevelOne();
  std::string error;
  ASSERT_EQ(CellValue(scene(), 3, 1, error), "1") << error;
  const ObjectLookup block = FindBlockTarget(scene(), "1");
  ASSERT_NE(block.object, nullptr) << block.missing << block.error;
  const Vec2 from = scene().camera.WorldToScreen(block.object->WorldPosition(), scene().screenSize);
  // The length of one cell in pixels, from its world size by the same camera rule as above.
  const float cell = AllLevels::_instance->currentLevel->size * scene().screenSize.y /
                     (2 * scene().camera.orthographicSize);
  EXPECT_EQ(RunWindow(*app_, 45,
                      [&](int frame) {
                        if (frame == 0) WindowEvents::Button(SDL_MOUSEBUTTONDOWN, from);
                        // The pointer moves one cell to the right in three steps, to a third, two
                        // thirds and the whole of it, and is released there in the next frame.
                        if (frame >= 1 && frame <= 3) WindowEvents::Motion({from.x + cell * float(frame) / 3, from.y});
                        if (frame == 4) WindowEvents::Button(SDL_MOUSEBUTTONUP, {from.x + cell, from.y});
                      }),
            0);
  // The cells are read only once the slide is over; the frames after the release are there to let
  // it finish.
  EXPECT_FALSE(GameManager::_instance->isMoving);
  // The drag covers one cell but the block goes from column 1 to column 4: it slides on after the
  // pointer stops.
  EXPECT_EQ(CellValue(scene(), 3, 4, error), "1") << error;
  EXPECT_EQ(CellValue(scene(), 3, 1, error), ".") << error;
}

}  // namespace
}  // namespace tolvar
