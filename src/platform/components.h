#pragma once
// The engine's built-in components. They hold what the renderer draws and what input hits;
// only Animation and ParticleEffect advance by themselves (Scene::Step). Each names its type
// (kType) and its Fields as the scene file writes them; BuiltinComponents lists them all.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/math.h"

namespace tolvar {

enum class TextAlign { Left, Center, Right };

struct TextLabel : Component {
  static constexpr std::string_view kType = "Text";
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
  void Fields(FieldTable& t) {
    t("text", text);
    t("fontSize", fontSize);
    t("color", color);
    t("align", align, {"left", "center", "right"});
    t("bold", bold);
    t("shadow", shadowColor, shadow);
    t("outline", outlineColor, outline);
    t("enabled", enabled);
  }
};

enum class FillMethod { None, Horizontal, Vertical, Radial };
enum class Shape { Rectangle, Rounded, Circle };

struct Image : Component {
  static constexpr std::string_view kType = "Image";
  std::string picture;  // a named picture; empty draws a plain shape
  Color color{};
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::None;
  Shape shape = Shape::Rectangle;
  bool raycastTarget = false;  // swallows touches so they do not reach what lies below
  bool enabled = true;
  void Fields(FieldTable& t) {
    t("picture", picture);
    t("color", color);
    t("fill", fillAmount);
    t("fillMethod", fillMethod, {"none", "horizontal", "vertical", "radial"});
    t("shape", shape, {"rectangle", "rounded", "circle"});
    t("raycastTarget", raycastTarget);
    t("enabled", enabled);
  }
};

// A picture drawn on a board object in world units (one unit square, scaled by the transform).
struct PictureRenderer : Component {
  static constexpr std::string_view kType = "PictureRenderer";
  std::string picture;
  Color color{};
  int sortingOrder = 0;
  bool enabled = true;
  void Fields(FieldTable& t) {
    t("picture", picture);
    t("color", color);
    t("sortingOrder", sortingOrder);
  }
};

// Text on a board object.
struct TextMesh : Component {
  static constexpr std::string_view kType = "TextMesh";
  std::string text;
  Color color{};
  float characterSize = 0.5f;  // world units
  int sortingOrder = 1;
  bool enabled = true;
  void Fields(FieldTable& t) {
    t("text", text);
    t("color", color);
    t("characterSize", characterSize);
    t("sortingOrder", sortingOrder);
    t("enabled", enabled);
  }
};

struct Button : Component {
  static constexpr std::string_view kType = "Button";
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
  // A key that presses it while a tap reaches it (a navigator's page arrows), by SDL's name
  // ("Left"); empty for none.
  std::string key;
  void Fields(FieldTable& t) {
    t("interactable", interactable);
    t("backKey", backKey);
    t("mainKey", mainKey);
    t("hitMargin", hitMargin);
    t("key", key);
    t("onClick", onClick);
  }
};

struct Canvas : Component {
  static constexpr std::string_view kType = "Canvas";
  bool enabled = true;
  int sortOrder = 0;
  // Controls laid over every screen (the settings gear): never the top panel the keys answer.
  bool overlay = false;
  // While it is the top panel the keys play the game (a stage's board), rather than going
  // over its controls.
  bool gameKeys = false;
  void Fields(FieldTable& t) {
    t("enabled", enabled);
    t("sortOrder", sortOrder);
    t("overlay", overlay);
    t("gameKeys", gameKeys);
  }
};

struct OpacityGroup : Component {
  static constexpr std::string_view kType = "OpacityGroup";
  float alpha = 1;
  bool interactable = true;
  void Fields(FieldTable& t) {
    t("alpha", alpha);
    t("interactable", interactable);
  }
};

struct Outline : Component {
  static constexpr std::string_view kType = "Outline";
  Color color{0, 0, 0, 1};
  float distance = 2;
  void Fields(FieldTable& t) {
    t("color", color);
    t("distance", distance);
  }
};

// A text the player types. Its child label "Text" shows what is typed (with a caret after it
// while the field has the focus) and its child "Placeholder" shows while nothing is.
struct InputField : Component {
  static constexpr std::string_view kType = "InputField";
  std::string text;
  int characterLimit = 0;  // in characters; 0: none
  bool focused = false;    // keys go here (set by the scene when pressed)
  std::string submit;      // a sibling button that Return presses, as a tap would; "" for none
  std::function<void()> onTyped;  // after typing changed the text (not after SetText)
  // Sets the text, cut to the limit, and shows it.
  void SetText(const std::string& value);
  // Typed characters appended, `erase` characters taken off the end.
  void Type(const std::string& typed, int erase);
  void Fields(FieldTable& t) {
    t("text", text);
    t("characterLimit", characterLimit);
    t("submit", submit);
  }
};

// Lays its children out in cells, left to right, top to bottom.
struct GridLayout : Component {
  static constexpr std::string_view kType = "GridLayout";
  Vec2 cellSize{100, 100};
  Vec2 spacing{};
  int columns = 1;
  Vec2 padding{};  // left and top
  void Fields(FieldTable& t) {
    t("cellSize", cellSize);
    t("spacing", spacing);
    t("columns", columns);
    t("padding", padding);
  }
};

// Lays its shown children side by side across its width, `spacing` apart, in equal shares:
// a child that is hidden gives its share to the others. Each keeps its own height and place
// up and down; the row sets their widths.
struct RowLayout : Component {
  static constexpr std::string_view kType = "RowLayout";
  float spacing = 0;
  void Fields(FieldTable& t) { t("spacing", spacing); }
};

struct ScrollView : Component {
  static constexpr std::string_view kType = "ScrollView";
  float verticalPosition = 1;  // 1 top, 0 bottom
  void Fields(FieldTable& t) { t("verticalPosition", verticalPosition); }
};

// A cut-out in a panel's touch shield: a press inside reaches the colliders of the board
// object `onto` (laid under it) and nothing else, neither other board objects nor the panels
// beneath.
struct TouchWindow : Component {
  GameObject* onto = nullptr;
};

struct BoxCollider2D : Component {
  static constexpr std::string_view kType = "BoxCollider2D";
  Vec2 size{1, 1};  // in the object's units, scaled by its world scale
  Vec2 offset{};
  bool enabled = true;
  void Fields(FieldTable& t) {
    t("size", size);
    t("offset", offset);
    t("enabled", enabled);
  }
};

// Keyframed clips (platform/animation_clip.h) over a few properties of the object or its
// children.
struct Animation : Component {
  static constexpr std::string_view kType = "Animation";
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
  void Fields(FieldTable& t) {
    t("clip", clip);
    t("playOnEnable", playOnEnable);
    t("clips", clips);
  }

 private:
  void Apply();
  bool playing_ = false;
  float time_ = 0;
};

struct ParticleEffect : Component {
  static constexpr std::string_view kType = "ParticleEffect";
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
  void Fields(FieldTable& t) {
    t("duration", duration);
    t("loop", loop);
    t("playOnEnable", playOnEnable);
    t("count", count);
    t("color", color);
    t("speed", speed);
  }

 private:
  bool playing_ = false;
  float time_ = 0;
};

template <class... C>
struct ComponentList {};
// Every built-in component the scene file may name.
using BuiltinComponents = ComponentList<TextLabel, Image, PictureRenderer, TextMesh, Button, Canvas, OpacityGroup, Outline,
                                        InputField, GridLayout, RowLayout, ScrollView, BoxCollider2D, Animation, ParticleEffect>;

}  // namespace tolvar
