#pragma once
// Behaviours are the game's classes attached to scene objects. The engine calls them, each
// frame and in this order: input events, first start of new behaviours, per-frame update,
// routines, queued callbacks, deferred destroys, render.
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace tolvar {

class Scene;

class Behaviour : public Component {
 public:
  ~Behaviour() override;
  // The class name that scene files and operations use ("Block", "GameManager").
  virtual std::string_view className() const = 0;

  // Fields that the scene file may set and playtests may read.
  virtual void Fields(FieldTable&) {}
  // A child the code looks up, under one of the object fields ("" for the behaviour's own
  // object). Written once as a constant, it serves both the lookup (ChildAt) and the check
  // of ChildPaths when the scene loads.
  struct ChildPath {
    const char* field;
    const char* path;
  };
  virtual std::vector<ChildPath> ChildPaths() const { return {}; }
  // The object a path of ChildPaths names. Throws std::logic_error for a path ChildPaths does
  // not list (no scene check ever saw it) or an object gone since.
  GameObject& ChildAt(const ChildPath& child);
  // Where a child path starts: the named object field (null when unset), else the own object.
  GameObject* ChildPathBase(const char* field);

  // Once, when created (after its fields are set); services register themselves here.
  virtual void Awake() {}
  // Once, before its first update.
  virtual void Start() {}
  virtual void Update(float /*deltaTime*/) {}
  virtual void OnDestroy() {}
  // The application goes to the background (true) or returns (false).
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Touch on the object's 2D collider, world units. Held is sent every frame while a touch
  // that started here is down; Tap when it ends on the same object.
  virtual void OnTouchDown(Vec3 /*world*/) {}
  virtual void OnTouchHeld(Vec3 /*world*/) {}
  virtual void OnTouchUp(Vec3 /*world*/) {}
  virtual void OnTap() {}
  // Pointer over an interface button.
  virtual void OnPointerEnter() {}
  virtual void OnPointerExit() {}

  bool enabled = true;
  bool started() const { return started_; }

  Scene& scene() const;
  // A one-off routine owned by this behaviour.
  Routine& StartRoutine(Task body);

 private:
  friend class Scene;
  bool started_ = false;
};

// Adds className() for a behaviour class: `class Block : public BehaviourOf<Block>`
// with `static constexpr std::string_view kClassName = "Block";`.
template <class T>
class BehaviourOf : public Behaviour {
 public:
  std::string_view className() const override { return T::kClassName; }
};

}  // namespace tolvar
