#pragma once
// Scene objects: a name, an active flag, ordered children, a transform and, for interface
// objects, a rectangle. Everything else an object does comes from its components.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace tolvar {

class GameObject;
class Scene;

class Component {
 public:
  virtual ~Component() = default;
  GameObject& gameObject() const { return *owner_; }
  bool attached() const { return owner_ != nullptr; }
  // Called when the object becomes active in the hierarchy, and when it stops being so.
  virtual void OnEnable() {}
  virtual void OnDisable() {}

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
};

// Interface rectangle, laid out inside the parent's rectangle (y up, canvas units).
struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};
};

class GameObject {
 public:
  explicit GameObject(std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  GameObject& AddChild(std::unique_ptr<GameObject> child);
  // Moves this object (with its subtree) under another parent, at the end of its children.
  void SetParent(GameObject& newParent);
  // A direct child by exact name, or nothing.
  GameObject* Child(std::string_view name) const;
  // One lookup of a direct child per "/"-separated segment.
  GameObject* Find(std::string_view path) const;
  // "/Root/A/B": the names from the root down.
  std::string Path() const;

  Scene* scene() const { return scene_; }
  bool destroyed() const { return destroyed_; }

  // Transform: relative to the parent.
  Vec3 localPosition{};
  Vec3 localScale{1, 1, 1};
  float localRotation = 0;  // degrees about the view axis
  Vec3 WorldPosition() const;
  Vec3 WorldScale() const;
  void SetWorldPosition(Vec3 position);

  std::optional<RectTransform> rect;  // set on interface objects

  template <class T>
  T* Get() const {
    for (auto& c : components_)
      if (auto* found = dynamic_cast<T*>(c.get())) return found;
    return nullptr;
  }
  template <class T>
  T* GetInParents() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* found = o->Get<T>()) return found;
    return nullptr;
  }
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    AttachComponent(std::move(owned));
    return ref;
  }
  void AttachComponent(std::unique_ptr<Component> component);
  // Detaches and destroys a component (a block losing its behaviour, say).
  void RemoveComponent(Component& component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  void SetSceneRecursive(Scene* scene);
  void NotifyActivation(bool nowActive);
  void MarkDestroyed();

  std::string name_;
  bool active_ = true;
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace tolvar
