/*
 * Feeds hand-built SDL events into one SdlInput and checks what it reports afterwards. Small
 * builders fill in the event fields, and the fixture's Send hands each event over with the view
 * rectangle and pixel scale that turn window coordinates into view pixels. The cases then read the
 * outcome through TakeFrame, TakeBackgroundChange or quitRequested. The two Take calls hand over
 * what has gathered and clear it, so where a case takes more than once, each take covers just the
 * events sent since the one before.
 */
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// The position is in window coordinates, as SDL reports it; the expected values in the tests are
// what remains after scaling and taking off the view's offset.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// As SDL sends it: the key's place and the key it means on the layout.
SDL_Event KeyDown(SDL_Scancode key, SDL_Keycode means, bool repeat = false, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = key;
  e.key.keysym.sym = means;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

SDL_Event Window(SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// A wide window: the 540 × 960 view sits 270 pixels from the left edge.
class SdlInputTest : public ::testing::Test {
 protected:
  // Reads view_ on each call, so a test can swap in another view before it sends anything.
  void Send(const SDL_Event& e, float pixelScale = 1) { input_.Handle(e, view_, pixelScale); }
  ViewRect view_ = LetterboxView(1080, 960);
  SdlInput input_;
};

TEST_F(SdlInputTest, MouseButtonsArePointerEventsInViewPixels) {
  Send(MouseButton(SDL_MOUSEBUTTONDOWN, 370, 50));
  Send(MouseMotion(380, 60));
  Send(MouseMotion(390, 70));  // only the latest move of a run is kept
  Send(MouseButton(SDL_MOUSEBUTTONUP, 400, 80));
  Send(MouseButton(SDL_MOUSEBUTTONDOWN, 400, 80, SDL_BUTTON_RIGHT));  // not the finger
  const InputFrame frame = input_.TakeFrame();
  // An ASSERT, because the indexed reads below would run past the end of a shorter list.
  ASSERT_EQ(frame.pointer.size(), 3u);
  EXPECT_EQ(frame.pointer[0].phase, PointerPhase::Down);
  EXPECT_EQ(frame.pointer[0].position, (Vec2{100, 50}));
  EXPECT_EQ(frame.pointer[1].phase, PointerPhase::Move);
  // 390 - 270 = 120; the earlier move, which would have been 110, has been overwritten.
  EXPECT_EQ(frame.pointer[1].position, (Vec2{120, 70}));
  EXPECT_EQ(frame.pointer[2].phase, PointerPhase::Up);
  EXPECT_EQ(frame.pointer[2].position, (Vec2{130, 80}));
  EXPECT_FALSE(frame.backKeyDown);
  EXPECT_TRUE(input_.TakeFrame().pointer.empty()) << "taking a frame empties it";
}

TEST_F(SdlInputTest, PressOnTheBarsIsIgnoredButAReleaseThereEndsADrag) {
  Send(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));  // left bar
  // This release follows a press that was not accepted, so it is dropped as well.
  Send(MouseButton(SDL_MOUSEBUTTONUP, 100, 50));
  EXPECT_TRUE(input_.TakeFrame().pointer.empty());

  Send(MouseButton(SDL_MOUSEBUTTONDOWN, 500, 50));
  Send(MouseButton(SDL_MOUSEBUTTONUP, 1000, 50));  // dragged off onto the right bar
  const InputFrame frame = input_.TakeFrame();
  ASSERT_EQ(frame.pointer.size(), 2u);
  EXPECT_EQ(frame.pointer[1].phase, PointerPhase::Up);
  // 1000 - 270 = 730, beyond the view's width of 540: the release is reported where it happened,
  // not clamped to the edge.
  EXPECT_EQ(frame.pointer[1].position, (Vec2{730, 50}));
}

TEST_F(SdlInputTest, HighDensityWindowCoordinatesAreScaledToDrawablePixels) {
  // This window has the view's own 9:16 shape, so there are no bars and only the scale of 2
  // changes the position.
  view_ = LetterboxView(1080, 1920);
  Send(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200), 2);
  EXPECT_EQ(input_.TakeFrame().pointer.at(0).position, (Vec2{200, 400}));
}

TEST_F(SdlInputTest, EscapeBackspaceAndAndroidBackAreTheBackKey) {
  for (auto [key, means] : {std::pair{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE}, {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
                            {SDL_SCANCODE_AC_BACK, SDLK_AC_BACK}}) {
    Send(KeyDown(key, means));
    // Taking a frame per key keeps one key's flag from passing the check for the next.
    EXPECT_TRUE(input_.TakeFrame().backKeyDown) << SDL_GetScancodeName(key);
  }
  Send(KeyDown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true));  // auto-repeat of a held key
  Send(KeyDown(SDL_SCANCODE_SPACE, SDLK_SPACE));
  EXPECT_FALSE(input_.TakeFrame().backKeyDown);
}

TEST_F(SdlInputTest, TheGamesKeysArriveByNameInTheirOrder) {
  Send(KeyDown(SDL_SCANCODE_3, SDLK_3));
  Send(KeyDown(SDL_SCANCODE_KP_7, SDLK_KP_7));
  // Shift is not a press of its own; it travels as a flag on the key it modifies.
  Send(KeyDown(SDL_SCANCODE_TAB, SDLK_TAB, false, KMOD_LSHIFT));
  Send(KeyDown(SDL_SCANCODE_UP, SDLK_UP));
  Send(KeyDown(SDL_SCANCODE_UP, SDLK_UP, true));  // held: one slide, not one per repeat
  Send(KeyDown(SDL_SCANCODE_H, SDLK_h));
  Send(KeyDown(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER));
  Send(KeyDown(SDL_SCANCODE_F1, SDLK_F1));  // a key the game does not answer
  const InputFrame frame = input_.TakeFrame();
  std::vector<std::pair<Key, bool>> keys;
  for (const KeyPress& press : frame.keys) keys.emplace_back(press.key, press.shift);
  // Eight events give six presses: the repeated Up and F1 drop out, and the keypad's 7 and Enter
  // arrive as Digit7 and Return.
  EXPECT_EQ(keys, (std::vector<std::pair<Key, bool>>{{Key::Digit3, false}, {Key::Digit7, false}, {Key::Tab, true},
                                                       {Key::Up, false}, {Key::H, false}, {Key::Return, false}}));
  EXPECT_TRUE(frame.submit) << "Return also submits a focused field";
  EXPECT_FALSE(frame.backKeyDown);
}

TEST_F(SdlInputTest, LosingFocusOrMinimisingGoesToTheBackgroundOnce) {
  // An empty optional means nothing changed since the last take; true means into the background,
  // false means back out.
  EXPECT_EQ(input_.TakeBackgroundChange(), std::nullopt);
  Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  Send(Window(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_EQ(input_.TakeBackgroundChange(), std::optional<bool>(true));
  EXPECT_EQ(input_.TakeBackgroundChange(), std::nullopt);
  // Focus and minimising count separately, so undoing one of them is not enough to come back.
  Send(Window(SDL_WINDOWEVENT_RESTORED));
  EXPECT_EQ(input_.TakeBackgroundChange(), std::nullopt) << "still without focus";
  Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(input_.TakeBackgroundChange(), std::optional<bool>(false));
  // Lost and regained within one frame: nothing to tell the game.
  Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(input_.TakeBackgroundChange(), std::nullopt);
}

TEST_F(SdlInputTest, ClosingTheWindowAsksToQuit) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(input_.quitRequested());
  Send(quit);
  EXPECT_TRUE(input_.quitRequested());
}

}  // namespace
}  // namespace tolvar
