#include "platform/scene.h"

#include <algorithm>
#include <stdexcept>

namespace tolvar {

std::unique_ptr<Behaviour> BehaviourTypes::Create(const std::string& className) const {
  auto it = factories_.find(className);
  return it == factories_.end() ? nullptr : it->second();
}

Scene::Scene(Services& services, const BehaviourTypes& types, const Operations& operations)
    : services_(services), types_(types), operations_(operations), root_(std::make_unique<GameObject>("")) {
  if (const auto slot = EmptySlotOf(services)) throw std::invalid_argument("scene: the services' " + *slot + " slot is empty");
  root_->scene_ = this;
}

Scene::~Scene() {
  // Behaviours may reach the scene while they go; take the tree down first.
  root_.reset();
}

Behaviour* Scene::FindBehaviour(std::string_view className) const {
  for (Behaviour* b : behaviours_)
    if (b->className() == className && !b->gameObject().destroyed()) return b;
  return nullptr;
}

void Scene::Register(Behaviour& b) {
  behaviours_.push_back(&b);
  pendingStart_.push_back(&b);
}

void Scene::Unregister(Behaviour& b) {
  std::erase(behaviours_, &b);
  std::erase(pendingStart_, &b);
  std::replace(scratch_.begin(), scratch_.end(), &b, static_cast<Behaviour*>(nullptr));
  routines_.DropOwnedBy(&b);
}

void Scene::Destroy(GameObject& object) {
  if (object.destroyed_ || &object == root_.get()) return;
  object.MarkDestroyed();
  pendingDestroy_.push_back(&object);
}

void Scene::Post(std::function<void()> f) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(f));
}

void Scene::BroadcastApplicationPause(bool paused) {
  scratch_.assign(behaviours_.begin(), behaviours_.end());
  for (size_t i = 0; i < scratch_.size(); ++i)
    if (Behaviour* b = scratch_[i]) b->OnApplicationPause(paused);
}

void Scene::Step(float deltaSeconds, const InputFrame& input) {
  time.unscaledDeltaTime = deltaSeconds;
  time.deltaTime = deltaSeconds * time.timeScale;
  time.time += time.deltaTime;
  time.unscaledTime += deltaSeconds;
  ++time.frameCount;
  routines_.BeginFrame();

  DispatchInput(input);
  RunStarts();

  scratch_.assign(behaviours_.begin(), behaviours_.end());
  for (size_t i = 0; i < scratch_.size(); ++i) {
    Behaviour* b = scratch_[i];
    if (b && b->started_ && b->enabled && !b->gameObject().destroyed() && b->gameObject().activeInHierarchy())
      b->Update(time.deltaTime);
  }
  routines_.Tick(time.deltaTime);
  AdvanceAnimations(*root_, time.deltaTime);
  DrainPosted();
  FinishDestroys();
}

void Scene::RunStarts() {
  scratch_.assign(pendingStart_.begin(), pendingStart_.end());
  for (size_t i = 0; i < scratch_.size(); ++i) {
    Behaviour* b = scratch_[i];
    if (!b || b->started_ || b->gameObject().destroyed() || !b->gameObject().activeInHierarchy()) continue;
    b->started_ = true;
    std::erase(pendingStart_, b);
    b->Start();
  }
}

void Scene::AdvanceAnimations(GameObject& object, float dt) {
  if (!object.active_) return;
  for (auto& c : object.components_) {
    if (auto* a = dynamic_cast<Animation*>(c.get())) a->Advance(dt);
    else if (auto* p = dynamic_cast<ParticleEffect*>(c.get())) p->Advance(dt);
  }
  for (auto& child : object.children_) AdvanceAnimations(*child, dt);
}

void Scene::DrainPosted() {
  {
    std::lock_guard lock(postedMutex_);
    draining_.swap(posted_);
  }
  for (auto& f : draining_) f();
  draining_.clear();
}

void Scene::FinishDestroys() {
  if (pendingDestroy_.empty()) return;
  std::vector<GameObject*> doomed;
  doomed.swap(pendingDestroy_);
  for (GameObject* object : doomed) {
    if (pressedButton_ && pressedButton_->gameObject().destroyed()) pressedButton_ = nullptr;
    if (hoveredButton_ && hoveredButton_->gameObject().destroyed()) hoveredButton_ = nullptr;
    if (pressedCollider_ && pressedCollider_->destroyed()) pressedCollider_ = nullptr;
    if (focusedInput_ && focusedInput_->gameObject().destroyed()) focusedInput_ = nullptr;
    if (lastTouchClick_ && lastTouchClick_->button && lastTouchClick_->button->gameObject().destroyed())
      lastTouchClick_->button = nullptr;
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      for (auto& c : o->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->OnDestroy();
      for (auto& child : o->children_) stack.push_back(child.get());
    }
    if (GameObject* parent = object->parent_) {
      auto& siblings = parent->children_;
      auto it = std::find_if(siblings.begin(), siblings.end(), [object](auto& c) { return c.get() == object; });
      if (it != siblings.end()) siblings.erase(it);
    }
  }
}

// ---- layout ----

namespace {
// Maps a point of an object's local rectangle space to canvas units: origin + p * scale.
struct Mapping {
  float ox = 0, oy = 0, sx = 1, sy = 1;
  Rect local;  // the object's rectangle in its own local space
};

// A canvas fills the reference canvas; an object without a rectangle fills its parent's.
Mapping MappingOf(const GameObject& o) {
  const GameObject* parent = o.parent();
  if (!parent || (o.Get<Canvas>() && !o.rect)) return {0, 0, 1, 1, {0, 0, kCanvasWidth, kCanvasHeight}};
  const Mapping pm = MappingOf(*parent);
  const Rect pr = pm.local;
  Rect local = pr;
  Vec2 pivotPoint = pr.Center();
  if (o.rect) {
    const RectTransform& rt = *o.rect;
    const GridLayout* grid = parent->Get<GridLayout>();
    if (grid && grid->columns > 0) {
      int index = 0;
      for (auto& sibling : parent->children()) {
        if (sibling.get() == &o) break;
        if (sibling->activeSelf()) ++index;
      }
      const int col = index % grid->columns, row = index / grid->columns;
      local.w = grid->cellSize.x;
      local.h = grid->cellSize.y;
      local.x = pr.x + grid->padding.x + col * (grid->cellSize.x + grid->spacing.x);
      local.y = pr.y + pr.h - grid->padding.y - (row + 1) * grid->cellSize.y - row * grid->spacing.y;
      pivotPoint = {local.x + local.w * rt.pivot.x, local.y + local.h * rt.pivot.y};
    } else {
      const float ax0 = pr.x + rt.anchorMin.x * pr.w, ay0 = pr.y + rt.anchorMin.y * pr.h;
      const float ax1 = pr.x + rt.anchorMax.x * pr.w, ay1 = pr.y + rt.anchorMax.y * pr.h;
      local.w = (ax1 - ax0) + rt.sizeDelta.x;
      local.h = (ay1 - ay0) + rt.sizeDelta.y;
      pivotPoint = {ax0 + (ax1 - ax0) * rt.pivot.x + rt.anchoredPosition.x,
                    ay0 + (ay1 - ay0) * rt.pivot.y + rt.anchoredPosition.y};
      local.x = pivotPoint.x - local.w * rt.pivot.x;
      local.y = pivotPoint.y - local.h * rt.pivot.y;
    }
  }
  const float s_x = o.localScale.x, s_y = o.localScale.y;
  Mapping m;
  m.sx = s_x * pm.sx;
  m.sy = s_y * pm.sy;
  m.ox = pm.ox + pivotPoint.x * pm.sx - pivotPoint.x * m.sx;
  m.oy = pm.oy + pivotPoint.y * pm.sy - pivotPoint.y * m.sy;
  m.local = local;
  return m;
}
}  // namespace

Rect Scene::CanvasRectOf(const GameObject& object) const {
  const Mapping m = MappingOf(object);
  return {m.ox + m.local.x * m.sx, m.oy + m.local.y * m.sy, m.local.w * m.sx, m.local.h * m.sy};
}

Rect Scene::ScreenRectOf(const GameObject& object) const {
  const Rect c = CanvasRectOf(object);
  const float kx = screenSize.x / kCanvasWidth, ky = screenSize.y / kCanvasHeight;
  return {c.x * kx, (kCanvasHeight - (c.y + c.h)) * ky, c.w * kx, c.h * ky};
}

Rect Scene::HitRectOf(const GameObject& object) const {
  const Rect r = CanvasRectOf(object);
  const Button* button = object.Get<Button>();
  if (!button) return r;
  const Vec2 m = button->hitMargin;
  return {r.x - m.x, r.y - m.y, r.w + 2 * m.x, r.h + 2 * m.y};
}

bool Scene::IsDrawn(const GameObject& object) const {
  if (object.destroyed() || !object.activeInHierarchy()) return false;
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (auto* c = o->Get<Canvas>(); c && !c->enabled) return false;
    if (auto* g = o->Get<OpacityGroup>(); g && g->alpha <= 0) return false;
  }
  return true;
}

// ---- input ----

namespace {
bool GroupInteractable(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (auto* g = p->Get<OpacityGroup>(); g && !g->interactable) return false;
  return true;
}

void CollectCanvases(GameObject& o, std::vector<GameObject*>& out) {
  if (o.Get<Canvas>()) {
    out.push_back(&o);
    return;
  }
  for (auto& c : o.children()) CollectCanvases(*c, out);
}

std::vector<GameObject*> CanvasesTopFirst(GameObject& root) {
  std::vector<GameObject*> canvases;
  CollectCanvases(root, canvases);
  std::stable_sort(canvases.begin(), canvases.end(), [](GameObject* a, GameObject* b) {
    return a->Get<Canvas>()->sortOrder > b->Get<Canvas>()->sortOrder;
  });
  return canvases;
}

// The draw order of the canvas the object lies on (the outermost, as touches go by it).
int LayerOf(const GameObject& o) {
  int layer = 0;
  for (const GameObject* p = &o; p; p = p->parent())
    if (const Canvas* canvas = p->Get<Canvas>()) layer = canvas->sortOrder;
  return layer;
}

bool TakesTouches(const GameObject& o) {
  const Image* image = o.Get<Image>();
  return o.Get<Button>() || o.Get<InputField>() || o.Get<TouchWindow>() || (image && image->raycastTarget);
}
}  // namespace

// The top panel is the topmost drawn canvas that takes touches, leaving aside the controls
// laid over every screen (the settings gear); its topmost control with the flag (drawn
// later, or deeper, is higher) answers the key. A top panel without one leaves the key to
// the game.
Button* Scene::TopPanelButton(bool Button::*flag) const {
  for (GameObject* canvas : CanvasesTopFirst(*root_)) {
    if (!IsDrawn(*canvas) || canvas->Get<Canvas>()->overlay) continue;
    bool takesTouches = false;
    std::function<Button*(GameObject&)> visit = [&](GameObject& o) -> Button* {
      if (!o.activeSelf() || o.destroyed()) return nullptr;
      if (auto* g = o.Get<OpacityGroup>(); g && g->alpha <= 0) return nullptr;
      for (auto it = o.children().rbegin(); it != o.children().rend(); ++it)
        if (Button* found = visit(**it)) return found;
      takesTouches = takesTouches || TakesTouches(o);
      Button* button = o.Get<Button>();
      return button && button->*flag && Answers(*button) ? button : nullptr;
    };
    if (Button* found = visit(*canvas)) return found;
    if (takesTouches) return nullptr;
  }
  return nullptr;
}

Vec2 Scene::CanvasPointOf(Vec2 screen) const {
  return {screen.x * kCanvasWidth / screenSize.x, kCanvasHeight - screen.y * kCanvasHeight / screenSize.y};
}

Scene::Hit Scene::HitTest(Vec2 screen) const {
  Hit hit;
  const std::vector<GameObject*> canvases = CanvasesTopFirst(*root_);
  const Vec2 point = CanvasPointOf(screen);

  // Topmost first: later siblings and children are drawn over earlier ones.
  std::function<GameObject*(GameObject&)> visit = [&](GameObject& o) -> GameObject* {
    if (!o.activeSelf() || o.destroyed()) return nullptr;
    if (auto* c = o.Get<Canvas>(); c && !c->enabled) return nullptr;
    if (auto* g = o.Get<OpacityGroup>(); g && g->alpha <= 0) return nullptr;
    for (auto it = o.children().rbegin(); it != o.children().rend(); ++it)
      if (GameObject* found = visit(**it)) return found;
    return TakesTouches(o) && HitRectOf(o).Contains(point) ? &o : nullptr;
  };
  GameObject* colliderRoot = root_.get();
  for (GameObject* canvas : canvases) {
    if (!canvas->activeInHierarchy()) continue;
    if (GameObject* found = visit(*canvas)) {
      if (const TouchWindow* window = found->Get<TouchWindow>()) {
        colliderRoot = window->onto;
        break;
      }
      hit.interfaceObject = found;
      for (GameObject* o = found; o; o = o->parent())
        if (auto* b = o->Get<Button>()) {
          hit.button = b;
          break;
        }
      return hit;
    }
  }

  const Vec3 world = ScreenToWorld(screen);
  std::function<void(GameObject&)> colliders = [&](GameObject& o) {
    if (!o.activeSelf() || o.destroyed() || o.Get<Canvas>()) return;
    if (auto* box = o.Get<BoxCollider2D>(); box && box->enabled) {
      const Vec3 p = o.WorldPosition(), s = o.WorldScale();
      const float w = box->size.x * std::abs(s.x), h = box->size.y * std::abs(s.y);
      const float cx = p.x + box->offset.x * s.x, cy = p.y + box->offset.y * s.y;
      if (std::abs(world.x - cx) <= w / 2 && std::abs(world.y - cy) <= h / 2) hit.collider = &o;
    }
    for (auto& c : o.children()) colliders(*c);
  };
  if (colliderRoot) colliders(*colliderRoot);
  return hit;
}

void Scene::DispatchInput(const InputFrame& input) {
  backKeyDown_ = input.backKeyDown;
  if (focusedInput_ && !IsDrawn(focusedInput_->gameObject())) Focus(nullptr);
  if (focusedInput_ && (!input.text.empty() || input.erase > 0)) {
    focusedInput_->Type(input.text, input.erase);
    if (input.erase > 0) backKeyDown_ = false;  // Backspace edits the field
  }
  if (focusedInput_ && input.submit && !focusedInput_->submit.empty())
    if (GameObject* panel = focusedInput_->gameObject().parent())
      if (GameObject* target = panel->Find(focusedInput_->submit))
        if (Button* button = target->Get<Button>(); button && Answers(*button)) Click(*button);
  if (backKeyDown_ && services_.isAndroidBackKey)
    if (Button* back = TopPanelButton(&Button::backKey)) {
      backKeyDown_ = false;  // answered: the game does not see it
      Click(*back);
    }
  keysDown_.clear();
  if (!input.keys.empty()) keyboardUsedLast_ = true;
  for (const KeyPress& press : input.keys) {
    if (focusedInput_) break;  // the field takes the typing
    if (press.key == Key::Return || press.key == Key::Space)
      if (Button* main = TopPanelButton(&Button::mainKey)) {
        Click(*main);
        continue;
      }
    keysDown_.push_back(press);
  }
  for (const PointerEvent& e : input.pointer) {
    pointer_ = e.position;
    switch (e.phase) {
      case PointerPhase::Down:
        keyboardUsedLast_ = false;
        Press(e.position);
        break;
      case PointerPhase::Up: Release(e.position); break;
      case PointerPhase::Move: {
        Button* over = HitTest(e.position).button;
        if (over != hoveredButton_) {
          auto notify = [](Button* b, bool enter) {
            if (!b) return;
            for (auto& c : b->gameObject().components())
              if (auto* beh = dynamic_cast<Behaviour*>(c.get())) enter ? beh->OnPointerEnter() : beh->OnPointerExit();
          };
          notify(hoveredButton_, false);
          hoveredButton_ = over;
          notify(over, true);
        }
        break;
      }
    }
  }
  if (pointerDown_ && pressedCollider_ && !pressedCollider_->destroyed()) {
    const Vec3 world = ScreenToWorld(pointer_);
    for (Behaviour* b : BehavioursOf(*pressedCollider_))
      if (b->enabled) b->OnTouchHeld(world);
  }
}

// A copy, so a handler may add or remove components while it runs.
std::vector<Behaviour*> Scene::BehavioursOf(const GameObject& object) {
  std::vector<Behaviour*> found;
  for (auto& c : object.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) found.push_back(b);
  return found;
}

void Scene::Focus(InputField* field) {
  if (focusedInput_) focusedInput_->focused = false;
  focusedInput_ = field;
  if (field) field->focused = true;
}

// Longer than a popup's opening (0.25 s), shorter than a player's deliberate second tap.
constexpr double kSettleSeconds = 0.3;

bool Scene::Settled() const { return !lastTouchClick_ || time.unscaledTime - lastTouchClick_->at >= kSettleSeconds; }

bool Scene::SwallowedUnsettled(const Hit& hit) const {
  if (Settled()) return false;
  const TouchClick& last = *lastTouchClick_;
  if (last.button && hit.button == last.button) return true;
  const bool panelGone = !last.button || !IsDrawn(last.button->gameObject());
  // What lay under it: a lower canvas, or the board; a panel it opened on top answers.
  return panelGone && (!hit.interfaceObject || LayerOf(*hit.interfaceObject) < last.layer);
}

void Scene::Press(Vec2 screen) {
  pointerDown_ = true;
  const Hit hit = HitTest(screen);
  if (SwallowedUnsettled(hit)) return;
  Focus(hit.interfaceObject ? hit.interfaceObject->Get<InputField>() : nullptr);
  if (hit.interfaceObject) {
    if (hit.button && hit.button->interactable && GroupInteractable(hit.button->gameObject())) {
      pressedButton_ = hit.button;
      pressedButton_->pressed = true;
    }
    return;
  }
  if ((pressedCollider_ = hit.collider)) {
    const Vec3 world = ScreenToWorld(screen);
    for (Behaviour* b : BehavioursOf(*pressedCollider_))
      if (b->enabled) b->OnTouchDown(world);
  }
}

bool Scene::Answers(const Button& button) const {
  return button.interactable && GroupInteractable(button.gameObject()) && IsDrawn(button.gameObject());
}

bool Scene::PressButton(Button& button) {
  if (!Answers(button)) return false;
  Click(button);
  return true;
}

void Scene::Click(Button& button) {
  GameObject& context = button.gameObject();
  for (const std::string& call : std::vector<std::string>(button.onClick)) {
    std::string error;
    if (!operations_.Call(*this, call, &context, error))
      services_.log->Write(LogLevel::Error, "button " + context.Path() + ": " + error);
  }
  for (auto& listener : std::vector<std::function<void()>>(button.listeners)) listener();
}

void Scene::Release(Vec2 screen) {
  pointerDown_ = false;
  if (Button* button = pressedButton_) {
    pressedButton_ = nullptr;
    button->pressed = false;
    if (HitTest(screen).button == button && Answers(*button)) {
      lastTouchClick_ = TouchClick{button, LayerOf(button->gameObject()), time.unscaledTime};
      Click(*button);
    }
  }
  if (GameObject* collider = pressedCollider_) {
    pressedCollider_ = nullptr;
    if (collider->destroyed()) return;
    const Vec3 world = ScreenToWorld(screen);
    const bool onSelf = HitTest(screen).collider == collider;
    for (Behaviour* b : BehavioursOf(*collider))
      if (b->enabled) {
        b->OnTouchUp(world);
        if (onSelf) b->OnTap();
      }
  }
}

}  // namespace tolvar
