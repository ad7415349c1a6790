#pragma once
// The scene: the object tree, its templates, the behaviours and the frame.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/behaviour.h"
#include "platform/camera.h"
#include "platform/components.h"
#include "platform/input.h"
#include "platform/operations.h"
#include "platform/routine.h"
#include "platform/services.h"

namespace tolvar {

// A scene file that does not fit the code: one line naming the first problem.
struct SceneError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class BehaviourTypes {
 public:
  template <class... T>
  void Add() {
    ((factories_[std::string(T::kClassName)] = [] { return std::unique_ptr<Behaviour>(new T()); }), ...);
  }
  std::unique_ptr<Behaviour> Create(const std::string& className) const;
  bool Has(const std::string& className) const { return factories_.count(className) > 0; }

 private:
  std::map<std::string, std::function<std::unique_ptr<Behaviour>()>> factories_;
};

// Interface units: every canvas is laid out on a 1080 × 1920 portrait reference.
inline constexpr float kCanvasWidth = 1080, kCanvasHeight = 1920;

struct FrameTime {
  float deltaTime = 0;          // scaled
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  double time = 0;              // scaled seconds since the scene started
  double unscaledTime = 0;      // seconds since the scene started, held game or not
  long frameCount = 0;
  int targetFrameRate = 30;
};

struct SceneDocument {
  const nlohmann::json& document;
  std::string sourceName;  // for messages: the file it came from
};

class Scene {
 public:
  Scene(Services& services, const BehaviourTypes& types, const Operations& operations);
  ~Scene();

  // Builds the object tree from a scene document and binds every behaviour's fields;
  // throws SceneError naming the first path or field that does not resolve.
  void Load(const nlohmann::json& document, const std::string& sourceName);
  void Load(const std::vector<SceneDocument>& documents);

  GameObject& root() { return *root_; }
  Services& services() const { return services_; }
  const Operations& operations() const { return operations_; }
  RoutineScheduler& routines() { return routines_; }
  FrameTime time;
  Camera camera;
  Vec2 screenSize{540, 960};  // pixels of the 9:16 view

  Template FindTemplate(const std::string& name) const;
  // A new object from a template, under `parent`; its behaviours wake at once and start
  // before their first update.
  GameObject& Instantiate(const Template& t, GameObject& parent);
  // Removed at the end of the frame, with its subtree.
  void Destroy(GameObject& object);

  // Thread-safe: runs `f` on the main thread in the callbacks phase of a coming frame.
  void Post(std::function<void()> f);

  // One frame: input, starts, updates, routines, animations, callbacks, destroys.
  void Step(float deltaSeconds, const InputFrame& input);
  bool backKeyDown() const { return backKeyDown_; }
  // The keys of this frame that no panel took (Return and Space press the top panel's main
  // button), none while a text field has the focus; and whether the keyboard, rather than
  // the pointer, was used last.
  const std::vector<KeyPress>& keysDown() const { return keysDown_; }
  bool keyboardUsedLast() const { return keyboardUsedLast_; }
  // What a tap on the button does, when a tap would reach it (drawn and clickable); false
  // when it would not. For keys that stand for a button.
  bool PressButton(Button& button);
  InputField* focusedInput() const { return focusedInput_; }
  // The controls a tap reaches as the screen stands (buttons and text fields drawn,
  // clickable and uncovered at their centre), in reading order: by rows from the top, each
  // from the left. Tab and Shift+Tab go over them, the arrows to the nearest one that way,
  // except while the top panel plays by keys (a stage's board, a tutorial lesson's).
  std::vector<GameObject*> ReachableControls() const;
  GameObject* TopPanel() const;  // the topmost drawn canvas that takes touches, not an overlay
  // The control the keys chose, while the keyboard was used last and a tap still reaches
  // it: it wears the ring, and Return or Space presses it.
  GameObject* keyFocus() const;
  // Whether the panel of the last control a touch pressed has settled (a popup's opening
  // takes less): until then that control does not act again and, once it is no longer
  // drawn (its panel closing), nothing that lay under it reacts to a press (one tap, one
  // action). Other controls, and a panel it opened on top, answer.
  bool Settled() const;
  void BroadcastApplicationPause(bool paused);

  template <class T>
  T* FindBehaviour() const {
    for (Behaviour* b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b); t && !b->gameObject().destroyed()) return t;
    return nullptr;
  }
  Behaviour* FindBehaviour(std::string_view className) const;
  const std::vector<Behaviour*>& behaviours() const { return behaviours_; }

  // Layout of interface objects: canvas units (y up), and screen pixels (y down).
  Rect CanvasRectOf(const GameObject& object) const;
  Rect ScreenRectOf(const GameObject& object) const;  // x, y of the top-left corner
  bool IsDrawn(const GameObject& object) const;       // active, canvas on, group visible
  // Where a touch reaches the object, in canvas units: its rectangle and a button's margin.
  Rect HitRectOf(const GameObject& object) const;

  // What a press at this screen point would reach: an interface object first (top canvas
  // first), else a board collider. Used by input and by playtests to explain a miss.
  struct Hit {
    GameObject* interfaceObject = nullptr;  // swallowed by the interface (maybe a button)
    Button* button = nullptr;
    GameObject* collider = nullptr;
  };
  Hit HitTest(Vec2 screen) const;
  Vec3 ScreenToWorld(Vec2 screen) const { return camera.ScreenToWorld(screen, screenSize); }
  Vec2 CanvasPointOf(Vec2 screen) const;  // screen pixels (y down) to canvas units (y up)
  Vec2 pointer() const { return pointer_; }  // where the pointer was last, in screen pixels

  // Behaviours register as objects with them enter the scene.
  void Register(Behaviour& b);
  void Unregister(Behaviour& b);

 private:
  void DispatchInput(const InputFrame& input);
  void Press(Vec2 screen);
  void Focus(InputField* field);
  void Release(Vec2 screen);
  void Click(Button& button);  // what a tap on it does
  bool Answers(const Button& button) const;  // clickable, in a clickable group, drawn
  bool SwallowedUnsettled(const Hit& hit) const;  // a press that comes before Settled()
  // The button of the top panel that a key presses: the drawn, clickable one with `flag` set,
  // unless a panel without one covers it.
  Button* TopPanelButton(bool Button::*flag) const;
  bool Reaches(const GameObject& control) const;  // a tap at its centre reaches it
  // Keys over the controls (Tab, the arrows, Return and Space on the chosen one, a button's
  // own key): true when one was taken.
  bool Navigate(const KeyPress& press);
  void FocusOpenedField();  // a text field takes the typing as its panel opens by keys
  static std::vector<Behaviour*> BehavioursOf(const GameObject& object);
  void RunStarts();
  void AdvanceAnimations(GameObject& object, float dt);
  void DrainPosted();
  void FinishDestroys();
  std::unique_ptr<GameObject> Build(const nlohmann::json& node, const std::string& where);
  void WakeSubtree(GameObject& object);

  Services& services_;
  const BehaviourTypes& types_;
  const Operations& operations_;
  std::unique_ptr<GameObject> root_;
  std::unique_ptr<nlohmann::json> document_;
  std::string sourceName_;
  std::map<std::string, std::string> templateSources_;
  RoutineScheduler routines_;
  std::vector<Behaviour*> behaviours_;
  std::vector<Behaviour*> pendingStart_;
  std::vector<GameObject*> pendingDestroy_;
  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_, draining_;
  std::vector<Behaviour*> scratch_;
  // Touch in progress.
  Button* pressedButton_ = nullptr;
  GameObject* pressedCollider_ = nullptr;
  Button* hoveredButton_ = nullptr;
  InputField* focusedInput_ = nullptr;
  std::vector<InputField*> fields_;  // every one in the scene
  InputField* openedField_ = nullptr;  // the one shown when the last panel opened
  GameObject* keyFocus_ = nullptr;
  struct TouchClick {
    Button* button = nullptr;  // null once destroyed
    int layer = 0;             // its canvas's draw order
    double at = 0;             // unscaled seconds
  };
  std::optional<TouchClick> lastTouchClick_;
  bool pointerDown_ = false;
  Vec2 pointer_{};
  bool backKeyDown_ = false;
  std::vector<KeyPress> keysDown_;
  bool keyboardUsedLast_ = false;
  struct PendingField;
  std::vector<PendingField>* pendingFields_ = nullptr;
};

}  // namespace tolvar
