#pragma once
// The engine's built-in components. They hold what the renderer draws and what input hits;
// only Animation and ParticleEffect advance by themselves (Scene::Step).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/game_object.h"
#include "platform/math.h"

namespace tolvar {

enum class TextAlign { Left, Center, Right };

struct TextLabel : Component {
  std::string text;
  float fontSize = 40;
  Color color{};
  TextAlign align = TextAlign::Center;
  bool bold = false;
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.5f};
  bool outline = false;
  Color outlineColor{0, 0, 0, 1};
  bool enabled = true;  // drawn
};

enum class FillMethod { None, Horizontal, Vertical, Radial };
enum class Shape { Rectangle, Rounded, Circle };

struct Image : Component {
  std::string picture;  // a named picture; empty draws a plain shape
  Color color{};
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::None;
  Shape shape = Shape::Rectangle;
  bool raycastTarget = false;  // swallows touches so they do not reach what lies below
  bool enabled = true;
};

// A picture drawn on a board object in world units (one unit square, scaled by the transform).
struct PictureRenderer : Component {
  std::string picture;
  Color color{};
  int sortingOrder = 0;
  bool enabled = true;
};

// Text on a board object.
struct TextMesh : Component {
  std::string text;
  Color color{};
  float characterSize = 0.5f;  // world units
  int sortingOrder = 1;
  bool enabled = true;
};

struct Button : Component {
  bool interactable = true;  // clickable
  // Named operations from the scene ("GameManager.PauseGame", "GameManager.RestartStage false").
  std::vector<std::string> onClick;
  // Actions added by code; replaced whole by whoever opens a dialog.
  std::vector<std::function<void()>> listeners;
  void RemoveAllListeners() { listeners.clear(); }
  void AddListener(std::function<void()> f) { listeners.push_back(std::move(f)); }
  bool pressed = false;  // a press is in progress (drawn darker)
  // The back key presses it while it is drawn on the top panel (see Scene::Step), as a
  // phone's back key answers the dialog on top.
  bool backKey = false;
  // Return or Space presses it while it is drawn on the top panel: the panel's main button.
  bool mainKey = false;
  // Canvas units on each side by which a touch reaches past what is drawn: a thumb-sized
  // target for a drawing of a fixed size.
  Vec2 hitMargin{};
};

struct Canvas : Component {
  bool enabled = true;
  int sortOrder = 0;
  // Controls laid over every screen (the settings gear): never the top panel the keys answer.
  bool overlay = false;
};

struct OpacityGroup : Component {
  float alpha = 1;
  bool interactable = true;
};

struct Outline : Component {
  Color color{0, 0, 0, 1};
  float distance = 2;
};

// A text the player types. Its child label "Text" shows what is typed (with a caret after it
// while the field has the focus) and its child "Placeholder" shows while nothing is.
struct InputField : Component {
  std::string text;
  int characterLimit = 0;  // in characters; 0: none
  bool focused = false;    // keys go here (set by the scene when pressed)
  std::string submit;      // a sibling button that Return presses, as a tap would; "" for none
  // Sets the text, cut to the limit, and shows it.
  void SetText(const std::string& value);
  // Typed characters appended, `erase` characters taken off the end.
  void Type(const std::string& typed, int erase);
};

// Lays its children out in cells, left to right, top to bottom.
struct GridLayout : Component {
  Vec2 cellSize{100, 100};
  Vec2 spacing{};
  int columns = 1;
  Vec2 padding{};  // left and top
};

struct ScrollView : Component {
  float verticalPosition = 1;  // 1 top, 0 bottom
};

// A cut-out in a panel's touch shield: a press inside reaches the colliders of the board
// object `onto` (laid under it) and nothing else, neither other board objects nor the panels
// beneath.
struct TouchWindow : Component {
  GameObject* onto = nullptr;
};

struct BoxCollider2D : Component {
  Vec2 size{1, 1};  // in the object's units, scaled by its world scale
  Vec2 offset{};
  bool enabled = true;
};

// Keyframed clips over a few properties of the object or its children.
struct AnimationTrack {
  std::string path;      // child path from the animated object; empty for itself
  std::string property;  // "scale", "x", "y", "rotation", "alpha", "fill"
  std::vector<std::pair<float, float>> keys;  // (time, value), ascending times
};

struct AnimationClip {
  float length = 0;
  bool loop = false;
  std::vector<AnimationTrack> tracks;
};

struct Animation : Component {
  std::map<std::string, AnimationClip> clips;
  std::string clip;             // the current clip
  std::string playOnEnable;     // played each time the object becomes active
  void Play();                  // plays the current clip from its start
  void Play(const std::string& name);
  void Stop();
  bool IsPlaying() const { return playing_; }
  float time() const { return time_; }
  void Advance(float seconds);  // called by the scene each frame
  void OnEnable() override;

 private:
  void Apply();
  bool playing_ = false;
  float time_ = 0;
};

struct ParticleEffect : Component {
  float duration = 1;
  bool loop = false;
  bool playOnEnable = true;
  int count = 24;
  Color color{1, 0.9f, 0.4f, 1};
  float speed = 2;  // units per second, outwards
  void Play() { playing_ = true, time_ = 0; }
  void Stop() { playing_ = false; }
  bool IsPlaying() const { return playing_; }
  bool isStopped() const { return !playing_; }
  float time() const { return time_; }
  void Advance(float seconds);
  void OnEnable() override {
    if (playOnEnable) Play();
  }

 private:
  bool playing_ = false;
  float time_ = 0;
};

}  // namespace tolvar
