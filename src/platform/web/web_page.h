#pragma once
// The game in a browser page: one 9:16 view letterboxed on the page's canvas at the device's
// pixel ratio, one finger from pointer events, Escape, Backspace and the browser's back as
// the back key, the mixer through Web Audio, and the page hidden or shown as the app going
// to the background and back. The page host (web/page.js) drives it: it forwards events
// and calls for a frame at each animation frame through the functions this file exports.
#include <functional>
#include <optional>
#include <string>

#include "platform/audio/mixed_music.h"
#include "platform/audio/mixed_sound.h"
#include "platform/draw/scene_drawer.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/web/canvas_target.h"
#include "platform/web/web_audio.h"

namespace tolvar {

class WebPage {
 public:
  WebPage();
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  SoundPlayer& sound() { return sound_; }
  MusicPlayer& music() { return music_; }
  std::string SystemLanguage() const;  // two letters, "en" when the browser names none
  // The game cannot start: one line for the player, on the page.
  void Fail(const std::string& line);

  // From now on each animation frame steps the game, paced to the scene's target frame
  // rate, and draws it. Each time `quitAsked` says so, the page leaves as a page can: to
  // the page before it; where there is none, the game plays on.
  void Start(Scene& scene, std::function<void(float, const InputFrame&)> step, std::function<bool()> quitAsked);

  // What the page forwards. Positions are the canvas's own pixels.
  bool Frame(double nowMilliseconds);  // true when the game took a step
  void Pointer(PointerPhase phase, float x, float y);
  void BackKey() { input_.backKeyDown = true; }
  void KeyDown(KeyPress press) { input_.AddKey(press); }
  void Typed(const std::string& text) { input_.text += text; }
  void Erased() { ++input_.erase; }
  void Hidden(bool hidden);
  // Where an object is drawn, in canvas pixels, for the page's tests and figures: `name` is
  // a path from the root ("/Menu/GameObject/Main/PlayButton") or from the first drawn
  // object of its first name ("LevelButton1/Unlocked"). Nothing when it is not drawn.
  std::optional<Rect> Locate(const std::string& name) const;
  // A true-or-false field of a behaviour ("GameManager", "isMoving"), for the same tests;
  // nothing when there is no such field.
  std::optional<bool> Flag(const std::string& className, const std::string& field) const;
  // Whether a press now reaches what it lands on (Scene::Settled), for the same tests.
  bool Settled() const { return scene_ && scene_->Settled(); }

 private:
  WebAudio audio_;  // before the players, which speak to it until they go
  MixedSound sound_{audio_};
  MixedMusic music_{audio_};
  CanvasTarget canvas_;
  SceneDrawer drawer_;
  Scene* scene_ = nullptr;
  std::function<void(float, const InputFrame&)> step_;
  std::function<bool()> quitAsked_;
  InputFrame input_;
  PointerFilter pointer_;
  ViewRect view_;
  int canvasWidth_ = 0, canvasHeight_ = 0;  // when last drawn
  bool shownAgain_ = false;
  double previous_ = -1;  // milliseconds of the last step; negative before the first
  bool hidden_ = false;
  bool typing_ = false;
};

}  // namespace tolvar
