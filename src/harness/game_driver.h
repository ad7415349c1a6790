#pragma once
// Plays the headless game as a player would: taps on what is shown, drags on the board,
// frames of 1/30 s, and the road of one play from level selection to the clear popup and
// back. The one way in for input of the playtest runner, the soak and the reliability tests;
// each step says why when it cannot go on.
#include <functional>
#include <optional>
#include <string>

#include "app/game_app.h"

namespace tolvar {

class GameManager;

class GameDriver {
 public:
  static constexpr float kFrameSeconds = 1.f / 30;
  static constexpr Vec2 kCentre{0.5f, 0.5f};

  // What to press when a network error dialog is open: Retry, or Close (after which the
  // lost-data dialog, if it follows, is confirmed with its GoToMain).
  enum class DialogChoice { Retry, Close };
  // Asked once per opening of the error dialog, with the message it shows.
  std::function<DialogChoice(const std::string& message)> onNetworkError = [](const std::string&) {
    return DialogChoice::Retry;
  };

  // Runs after every frame: the soak checks its invariants there.
  std::function<void()> afterFrame;
  // Whether an error dialog is answered through `onNetworkError` before each touch and while
  // waiting; a playtest answers its dialogs itself.
  bool answersDialogs = true;

  explicit GameDriver(GameApp& app) : app_(app) {}

  GameApp& app() { return app_; }
  static GameManager& gm();
  bool quit() const { return app_.device().quitRequested(); }

  // One frame, with no look at the dialogs.
  void Step(const InputFrame& input = {});
  // Frames until `done` holds (true) or `seconds` pass or the game quits (false). An error
  // dialog that opens meanwhile is answered through `onNetworkError`.
  bool RunUntil(const std::function<bool()>& done, double seconds);
  void Wait(double seconds);

  // Seen by the player: there, switched on and under switched-on parents all the way up
  // (panels.h's IsShown asks only about the object's own switch).
  static bool IsVisible(const GameObject* object);
  // "hidden (/Panel is inactive)", "destroyed", or empty for a visible object.
  static std::string HiddenReason(const GameObject& object);
  // Why a press at `share` of the button's rectangle (from its top left) would not click it:
  // "not interactable", "covered by /Popup", ...; empty when it would.
  std::string WhyNotClickable(const GameObject& object, const Button& button, Vec2 share = kCentre) const;
  // The same for any object, the object named: "/Menu/Play is hidden (...)", "missing".
  std::string WhyNotClickable(GameObject* object) const;
  // Where a press reaches the object (an interface object at `share` of its rectangle: a
  // button, or a text field that a tap gives the focus; a board object at its place), or why
  // nothing is there to press.
  std::optional<Vec2> PressPoint(GameObject& object, std::string& why, Vec2 share = kCentre) const;
  // A press and a release at `share` of the object, in two frames, once the screen has
  // settled from the previous tap (a player looks before tapping again). Tapped `times`
  // over without a look between, each press comes in the frame after the last release,
  // whatever the taps before did: a double tap.
  bool TapAt(GameObject& object, Vec2 share, std::string& why, int times = 1);
  // A press on a board object, moved `units` world units in `direction` over three frames,
  // released in a fourth; once the screen has settled, as a tap.
  bool DragBy(GameObject& object, Vec2 direction, double units, std::string& why);
  // A press and a release at the button's centre, in two frames, once no error dialog is open.
  bool Tap(GameObject* object, std::string& why);
  // Taps until `done` holds within `seconds` of a tap: an error dialog that opens between the
  // press and the release takes the touch, and the player taps again (three taps at most).
  bool TapUntil(GameObject* object, const std::function<bool()>& done, double seconds, std::string& why);
  // DragBy one world unit, once no error dialog is open.
  bool Drag(GameObject& object, Vec2 direction, std::string& why);
  // Plays the live board's optimal solution through drags.
  bool Solve(std::string& why);

  // The road of one play. Each returns false with `why` when the game does not follow.
  bool ReachMenu(std::string& why);                       // the intro is done
  bool OpenRanking(int stageIndex, std::string& why);     // from the main screen or level selection
  bool StartPlay(std::string& why);                       // Start, the board in, the start signal down
  bool WaitForClear(std::string& why);                    // a clear popup is up
  // From a clear popup back to level selection: once its buttons unlock (the result saved),
  // or at once when a given-up save has already led back.
  bool LeaveClear(std::string& why);
  // Whether the last clear was left through its unlocked popup (the game said it saved the
  // result) rather than through a given-up save.
  bool lastClearSaved() const { return lastClearSaved_; }
  // Back at level selection with no play screen, the menu canvas on.
  bool AtLevelSelection() const;

 private:
  bool AnswerDialogs();  // true when it pressed something
  void WaitSettled();
  bool TapOrSay(GameObject* object, const std::string& what, std::string& why);

  GameApp& app_;
  bool lastClearSaved_ = false;
};

}  // namespace tolvar
