#include "platform/scene.h"

#include <algorithm>
#include <cmath>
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

// root_ is declared before routines_ and the behaviour lists, so by default it would be destroyed
// after them, and a behaviour calling back would reach lists already gone.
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
  // Spawned routines are matched by address, so this drops only those whose owner was given as
  // this same Behaviour pointer.
  routines_.DropOwnedBy(&b);
}

void Scene::Destroy(GameObject& object) {
  // A second call for the same object is ignored, so it is queued once; the root cannot be
  // destroyed this way.
  if (object.destroyed_ || &object == root_.get()) return;
  object.MarkDestroyed();
  pendingDestroy_.push_back(&object);
}

void Scene::Post(std::function<void()> f) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(f));
}

void Scene::BroadcastApplicationPause(bool paused) {
  // scratch_ is shared with Step and RunStarts, so one of these walks must not begin inside
  // another.
  scratch_.assign(behaviours_.begin(), behaviours_.end());
  for (size_t i = 0; i < scratch_.size(); ++i)
    if (Behaviour* b = scratch_[i]) b->OnApplicationPause(paused);
}

void Scene::Step(float deltaSeconds, const InputFrame& input) {
  time.unscaledDeltaTime = deltaSeconds;
  // With timeScale 0.5, a 0.04 s frame gives a deltaTime of 0.02. At 0 the scaled clock stands
  // still, but Update is still called, with 0.
  time.deltaTime = deltaSeconds * time.timeScale;
  time.time += time.deltaTime;
  time.unscaledTime += deltaSeconds;
  ++time.frameCount;
  // Comes before input, so a routine that a handler starts in this frame begins counting its wait
  // at the next frame's tick.
  routines_.BeginFrame();

  DispatchInput(input);
  RunStarts();

  // Taken after the starts; a behaviour registered during an Update is first started and updated
  // in the next frame.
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
    // A behaviour on an inactive object stays in pendingStart_ and is tried again each frame until
    // its object becomes active.
    if (!b || b->started_ || b->gameObject().destroyed() || !b->gameObject().activeInHierarchy()) continue;
    // Flag and list are settled before the call, so nothing here touches b after Start returns.
    b->started_ = true;
    std::erase(pendingStart_, b);
    b->Start();
  }
}

void Scene::AdvanceAnimations(GameObject& object, float dt) {
  // An inactive object holds back its whole subtree: animations and particles below it keep their
  // state until it is active again.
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
    // Swapped under the lock and run outside it, so a callback may itself call Post without
    // deadlock; what it posts waits for the next frame.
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
    if (keyFocus_ && keyFocus_->destroyed()) keyFocus_ = nullptr;
    if (openedField_ && openedField_->gameObject().destroyed()) openedField_ = nullptr;
    std::erase_if(fields_, [](InputField* field) { return field->gameObject().destroyed(); });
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
      if (const RowLayout* row = parent->Get<RowLayout>()) {
        // A hidden child is placed as if it were shown, after those shown before it.
        int index = 0, shown = 0;
        for (auto& sibling : parent->children()) {
          if (sibling.get() == &o) index = shown;
          if (sibling->activeSelf() || sibling.get() == &o) ++shown;
        }
        local.w = (pr.w - float(shown - 1) * row->spacing) / float(shown);
        local.x = pr.x + float(index) * (local.w + row->spacing);
        pivotPoint.x = local.x + local.w * rt.pivot.x;
      }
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
  // Flips y, measuring from the top edge. On a 540 by 960 screen both factors are 0.5, so a canvas
  // rectangle at y 0 with height 200 gets a top of (1920 - 200) * 0.5 = 860 and a height of 100.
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
  // One disabled canvas or one fully transparent group among the ancestors is enough to hide the
  // object.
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
    // The search stops at the outermost canvas; a canvas nested in it is visited as part of its
    // content, and its own sortOrder plays no part.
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
// laid over every screen (the settings gear).
GameObject* Scene::TopPanel() const {
  for (GameObject* canvas : CanvasesTopFirst(*root_)) {
    if (!IsDrawn(*canvas) || canvas->Get<Canvas>()->overlay) continue;
    std::function<bool(GameObject&)> takesTouches = [&](GameObject& o) {
      if (!o.activeSelf() || o.destroyed()) return false;
      if (auto* g = o.Get<OpacityGroup>(); g && g->alpha <= 0) return false;
      if (TakesTouches(o)) return true;
      return std::any_of(o.children().begin(), o.children().end(), [&](auto& c) { return takesTouches(*c); });
    };
    if (takesTouches(*canvas)) return canvas;
  }
  return nullptr;
}

// Its topmost control with the flag (drawn later, or deeper, is higher) answers the key. A
// top panel without one leaves the key to the game.
Button* Scene::TopPanelButton(bool Button::*flag) const {
  GameObject* panel = TopPanel();
  if (!panel) return nullptr;
  std::function<Button*(GameObject&)> visit = [&](GameObject& o) -> Button* {
    if (!o.activeSelf() || o.destroyed()) return nullptr;
    if (auto* g = o.Get<OpacityGroup>(); g && g->alpha <= 0) return nullptr;
    for (auto it = o.children().rbegin(); it != o.children().rend(); ++it)
      if (Button* found = visit(**it)) return found;
    Button* button = o.Get<Button>();
    return button && button->*flag && Answers(*button) ? button : nullptr;
  };
  return visit(*panel);
}

// ---- keys over the controls ----

namespace {
// Canvas units (y up): controls whose centres lie this close in height share a row.
constexpr float kRowUnits = 40;

std::optional<Vec2> ArrowDirection(Key key) {
  switch (key) {
    case Key::Up: return Vec2{0, 1};
    case Key::Down: return Vec2{0, -1};
    case Key::Left: return Vec2{-1, 0};
    case Key::Right: return Vec2{1, 0};
    default: return std::nullopt;
  }
}

// The keys that leave a text field for the next control; the others are typing.
bool LeavesField(Key key) { return key == Key::Tab || key == Key::Up || key == Key::Down; }
}  // namespace

bool Scene::Reaches(const GameObject& control) const {
  if (!control.rect || !IsDrawn(control)) return false;
  const Button* button = control.Get<Button>();
  if (button ? !Answers(*button) : !control.Get<InputField>()) return false;
  const Rect r = ScreenRectOf(control);
  const Hit hit = HitTest({r.x + r.w / 2, r.y + r.h / 2});
  return button ? hit.button == button : hit.interfaceObject == &control;
}

std::vector<GameObject*> Scene::ReachableControls() const {
  std::vector<GameObject*> found;
  std::function<void(GameObject&)> visit = [&](GameObject& o) {
    if (!o.activeSelf() || o.destroyed()) return;
    if (auto* c = o.Get<Canvas>(); c && !c->enabled) return;
    if ((o.Get<Button>() || o.Get<InputField>()) && Reaches(o)) found.push_back(&o);
    for (auto& child : o.children()) visit(*child);
  };
  visit(*root_);
  std::vector<std::pair<Vec2, GameObject*>> placed;
  for (GameObject* o : found) placed.push_back({CanvasRectOf(*o).Center(), o});
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    const long rowA = std::lround(a.first.y / kRowUnits), rowB = std::lround(b.first.y / kRowUnits);
    return rowA != rowB ? rowA > rowB : a.first.x < b.first.x;
  });
  for (size_t i = 0; i < placed.size(); ++i) found[i] = placed[i].second;
  return found;
}

GameObject* Scene::keyFocus() const { return keyboardUsedLast_ && keyFocus_ && Reaches(*keyFocus_) ? keyFocus_ : nullptr; }

bool Scene::Navigate(const KeyPress& press) {
  const GameObject* panel = TopPanel();
  if (!panel || panel->Get<Canvas>()->gameKeys) {
    keyFocus_ = nullptr;
    return false;
  }
  const std::vector<GameObject*> controls = ReachableControls();
  // A choice that went out of reach (its panel closed) is forgotten, not taken up again.
  GameObject* current = keyFocus_ =
      std::find(controls.begin(), controls.end(), keyFocus_) != controls.end() ? keyFocus_ : nullptr;
  if (press.key == Key::Return || press.key == Key::Space) {
    if (!current) return false;  // the panel's main button answers
    if (Button* button = current->Get<Button>()) Click(*button);
    else Focus(current->Get<InputField>());
    return true;
  }
  for (GameObject* control : controls)
    if (Button* button = control->Get<Button>(); button && KeyNamed(button->key) == press.key) {
      Click(*button);
      return true;
    }
  GameObject* next = nullptr;
  if (press.key == Key::Tab) {
    next = Following(controls, current, press.shift);
  } else if (const auto d = ArrowDirection(press.key)) {
    if (!current) {
      Button* main = TopPanelButton(&Button::mainKey);
      next = main && Reaches(main->gameObject()) ? &main->gameObject() : controls.empty() ? nullptr : controls.front();
    } else {
      // The nearest that way, what lies off the line counting double.
      const Vec2 from = CanvasRectOf(*current).Center();
      float best = 0;
      for (GameObject* control : controls) {
        const Vec2 to = CanvasRectOf(*control).Center();
        const float along = (to.x - from.x) * d->x + (to.y - from.y) * d->y;
        const float across = std::abs((to.x - from.x) * d->y) + std::abs((to.y - from.y) * d->x);
        if (along < 1) continue;
        if (const float score = along + 2 * across; !next || score < best) next = control, best = score;
      }
      if (!next) next = current;
    }
  } else {
    return false;
  }
  if (next) {
    keyFocus_ = next;
    Focus(next->Get<InputField>());
  }
  return true;
}

void Scene::FocusOpenedField() {
  InputField* shown = nullptr;
  for (InputField* field : fields_)
    if (Reaches(field->gameObject())) {
      shown = field;
      break;
    }
  if (shown == openedField_) return;
  openedField_ = shown;
  // Opened by a tap, it waits for one: a phone's keyboard would cover half the screen unasked.
  if (!shown || !keyboardUsedLast_) return;
  Focus(shown);
  keyFocus_ = &shown->gameObject();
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
  FocusOpenedField();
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
    if (focusedInput_ && !LeavesField(press.key)) break;  // the field takes the typing
    if (Navigate(press)) continue;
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
        keyFocus_ = nullptr;  // the keys start over from the screen's first control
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
  FocusOpenedField();  // opened by this frame's keys or taps too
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
  // Works on a copy, since a call may change onClick. A failing call is logged and the remaining
  // ones still run.
  for (const std::string& call : std::vector<std::string>(button.onClick)) {
    std::string error;
    if (!operations_.Call(*this, call, &context, error))
      services_.log->Write(LogLevel::Error, "button " + context.Path() + ": " + error);
  }
  // Copied only after the calls above, so a listener added by one of them already runs in this
  // click.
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
