/*
 * Maintains the object tree: each object owns its children and components and points back to its
 * parent and scene. Adding, moving or removing parts keeps the scene's register of behaviours in
 * step with what hangs in its tree. Activation runs down the tree as callbacks, while world
 * position and scale are worked out up the parent chain on every call and never stored.
 */
#include "platform/game_object.h"

#include <algorithm>

#include "platform/behaviour.h"
#include "platform/scene.h"

namespace tolvar {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

// Runs while the components are still alive, since the scene is handed references to them. The
// children are destroyed afterwards as members and unregister their own behaviours.
GameObject::~GameObject() {
  if (scene_)
    for (auto& c : components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) scene_->Unregister(*b);
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  // Under an inactive parent only the flag changes, because the object was off in the hierarchy
  // and stays off.
  const bool parentsActive = !parent_ || parent_->activeInHierarchy();
  active_ = active;
  if (parentsActive) NotifyActivation(active);
}

void GameObject::NotifyActivation(bool nowActive) {
  for (auto& c : components_) nowActive ? c->OnEnable() : c->OnDisable();
  // A child switched off itself is skipped with its subtree: its effective state does not change
  // with its parent's.
  for (auto& child : children_)
    if (child->active_) child->NotifyActivation(nowActive);
}

GameObject& GameObject::AddChild(std::unique_ptr<GameObject> child) {
  GameObject& ref = *child;
  child->parent_ = this;
  children_.push_back(std::move(child));
  // A move within one scene leaves the behaviours registered as they are.
  if (ref.scene_ != scene_) ref.SetSceneRecursive(scene_);
  return ref;
}

void GameObject::SetParent(GameObject& newParent) {
  // An object without a parent is not in any child list to be taken from; one already under
  // newParent keeps its place in the order.
  if (!parent_ || parent_ == &newParent) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
  // Ownership is taken out before the slot is erased, or erasing would destroy this object.
  std::unique_ptr<GameObject> self = std::move(*it);
  siblings.erase(it);
  newParent.AddChild(std::move(self));
}

// Objects marked destroyed are passed over, so a replacement of the same name can be found while
// the old one is still in the list.
GameObject* GameObject::Child(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name && !c->destroyed_) return c.get();
  return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* at = this;
  // For "A/B" this looks up A, then B under it. An empty path gives this object, and a missing
  // segment ends the loop with nothing.
  while (at && !path.empty()) {
    const size_t slash = path.find('/');
    at = at->Child(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const {
  if (!parent_) return "/" + name_;
  // The scene's root has no name: its children read "/Panel", not "//Panel".
  const std::string above = parent_->Path();
  return above + (above.back() == '/' ? "" : "/") + name_;
}

Vec3 GameObject::WorldPosition() const {
  if (!parent_) return localPosition;
  const Vec3 p = parent_->WorldPosition(), s = parent_->WorldScale();
  // Rotation plays no part. With the parent at x 10 and scale 2, a local x of 3 lands at 16.
  return {p.x + localPosition.x * s.x, p.y + localPosition.y * s.y, p.z + localPosition.z * s.z};
}

Vec3 GameObject::WorldScale() const {
  if (!parent_) return localScale;
  const Vec3 s = parent_->WorldScale();
  return {s.x * localScale.x, s.y * localScale.y, s.z * localScale.z};
}

void GameObject::SetWorldPosition(Vec3 position) {
  if (!parent_) {
    localPosition = position;
    return;
  }
  const Vec3 p = parent_->WorldPosition(), s = parent_->WorldScale();
  // Undoes WorldPosition: 16 under that parent gives (16 - 10) / 2 = 3. On an axis the parent
  // scales to zero no local value could reach the target, so 0 is stored.
  auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
  localPosition = {div(position.x - p.x, s.x), div(position.y - p.y, s.y), div(position.z - p.z, s.z)};
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  // Set before Register, so the behaviour already has its object when the scene receives it.
  component->owner_ = this;
  Component& ref = *component;
  components_.push_back(std::move(component));
  if (scene_)
    if (auto* b = dynamic_cast<Behaviour*>(&ref)) scene_->Register(*b);
}

void GameObject::RemoveComponent(Component& component) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& c) { return c.get() == &component; });
  if (it == components_.end()) return;
  // Has to precede the erase, which destroys the component.
  if (scene_)
    if (auto* b = dynamic_cast<Behaviour*>(it->get())) scene_->Unregister(*b);
  components_.erase(it);
}

void GameObject::SetSceneRecursive(Scene* scene) {
  for (auto& c : components_)
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
      if (scene_) scene_->Unregister(*b);
      if (scene) scene->Register(*b);
    }
  // Changed only after the loop, which still needs the old scene to unregister from.
  scene_ = scene;
  for (auto& child : children_) child->SetSceneRecursive(scene);
}

// Only flags the subtree; nothing is freed or detached here.
void GameObject::MarkDestroyed() {
  destroyed_ = true;
  for (auto& child : children_) child->MarkDestroyed();
}

}  // namespace tolvar
