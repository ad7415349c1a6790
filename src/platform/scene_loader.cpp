// Building objects from the scene document, and binding behaviour fields.
//
// Document: {"camera": {...}, "objects": [object...], "templates": {"Name": object},
//            "bindings": {"ClassName": {field: value}}}; a scene is one or more documents.
// Object:   {"name", "active", "position", "scale", "rotation", "rect": {"anchorMin",
//            "anchorMax", "pivot", "pos", "size"}, "components": [{"type": ..., props}],
//            "children": [object...]}
// A component whose type is a behaviour class takes its fields as props: object fields are
// paths ("/A/B" from the scene root, "A/B" from the behaviour's own object, "" for none),
// template fields "@Name".
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/scene.h"

namespace tolvar {

using nlohmann::json;

struct Scene::PendingField {
  Behaviour* behaviour;
  const json* fields;
  std::string where;
};

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw SceneError(where + ": " + what); }

// A member by reference, not by value: bound fields keep pointers into the document.
const json kNoItems = json::array();
const json kNoMembers = json::object();
const json& MemberOr(const json& node, const char* key, const json& fallback) {
  auto it = node.find(key);
  return it == node.end() ? fallback : *it;
}

float Num(const json& v, const std::string& where) {
  if (!v.is_number() || std::abs(v.get<double>()) > 1e9) Fail(where, "expected a number (at most a billion either way)");
  return v.get<float>();
}

Vec2 ToVec2(const json& v, const std::string& where) {
  if (!v.is_array() || v.size() != 2) Fail(where, "expected [x, y]");
  return {Num(v[0], where), Num(v[1], where)};
}

Vec3 ToVec3(const json& v, const std::string& where) {
  if (v.is_number()) {
    const float k = v.get<float>();
    return {k, k, k};
  }
  if (!v.is_array() || v.size() < 2 || v.size() > 3) Fail(where, "expected [x, y, z]");
  return {Num(v[0], where), Num(v[1], where), v.size() == 3 ? Num(v[2], where) : 0.f};
}

Color ToColor(const json& v, const std::string& where) {
  if (!v.is_string()) Fail(where, "expected a colour text like \"#ffd000\"");
  auto c = Color::FromHtml(v.get<std::string>());
  if (!c) Fail(where, "bad colour " + v.dump());
  return *c;
}

std::string Str(const json& v, const std::string& where) {
  if (!v.is_string()) Fail(where, "expected a text");
  return v.get<std::string>();
}

bool Bool(const json& v, const std::string& where) {
  if (!v.is_boolean()) Fail(where, "expected true or false");
  return v.get<bool>();
}

template <class E>
E Enum(const json& v, const std::string& where, std::initializer_list<std::pair<const char*, E>> names) {
  const std::string s = Str(v, where);
  for (auto& [name, value] : names)
    if (s == name) return value;
  Fail(where, "unknown value '" + s + "'");
}

// Reads the props of a built-in component; false when `type` is not one.
bool BuildBuiltin(GameObject& o, const std::string& type, const json& props, const std::string& where) {
  auto each = [&](auto&& apply) {
    for (auto& [key, value] : props.items()) {
      if (key == "type") continue;
      const std::string at = where + "." + key;
      if (!apply(key, value, at)) Fail(at, "unknown property of " + type);
    }
  };
  if (type == "Text") {
    auto& c = o.Add<TextLabel>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "text") c.text = Str(v, at);
      else if (k == "fontSize") c.fontSize = Num(v, at);
      else if (k == "color") c.color = ToColor(v, at);
      else if (k == "align") c.align = Enum<TextAlign>(v, at, {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}});
      else if (k == "bold") c.bold = Bool(v, at);
      else if (k == "shadow") c.shadow = true, c.shadowColor = ToColor(v, at);
      else if (k == "outline") c.outline = true, c.outlineColor = ToColor(v, at);
      else if (k == "enabled") c.enabled = Bool(v, at);
      else return false;
      return true;
    });
  } else if (type == "Image") {
    auto& c = o.Add<Image>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "picture") c.picture = Str(v, at);
      else if (k == "color") c.color = ToColor(v, at);
      else if (k == "fill") c.fillAmount = Num(v, at);
      else if (k == "fillMethod") c.fillMethod = Enum<FillMethod>(v, at, {{"none", FillMethod::None}, {"horizontal", FillMethod::Horizontal}, {"vertical", FillMethod::Vertical}, {"radial", FillMethod::Radial}});
      else if (k == "shape") c.shape = Enum<Shape>(v, at, {{"rectangle", Shape::Rectangle}, {"rounded", Shape::Rounded}, {"circle", Shape::Circle}});
      else if (k == "raycastTarget") c.raycastTarget = Bool(v, at);
      else if (k == "enabled") c.enabled = Bool(v, at);
      else return false;
      return true;
    });
  } else if (type == "PictureRenderer") {
    auto& c = o.Add<PictureRenderer>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "picture") c.picture = Str(v, at);
      else if (k == "color") c.color = ToColor(v, at);
      else if (k == "sortingOrder") c.sortingOrder = int(Num(v, at));
      else return false;
      return true;
    });
  } else if (type == "TextMesh") {
    auto& c = o.Add<TextMesh>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "text") c.text = Str(v, at);
      else if (k == "color") c.color = ToColor(v, at);
      else if (k == "characterSize") c.characterSize = Num(v, at);
      else if (k == "sortingOrder") c.sortingOrder = int(Num(v, at));
      else if (k == "enabled") c.enabled = Bool(v, at);
      else return false;
      return true;
    });
  } else if (type == "Button") {
    auto& c = o.Add<Button>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "interactable") c.interactable = Bool(v, at);
      else if (k == "backKey") c.backKey = Bool(v, at);
      else if (k == "mainKey") c.mainKey = Bool(v, at);
      else if (k == "hitMargin") c.hitMargin = ToVec2(v, at);
      else if (k == "onClick") {
        if (!v.is_array()) Fail(at, "expected a list of operations");
        for (auto& call : v) c.onClick.push_back(Str(call, at));
      } else return false;
      return true;
    });
  } else if (type == "Canvas") {
    auto& c = o.Add<Canvas>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "enabled") c.enabled = Bool(v, at);
      else if (k == "sortOrder") c.sortOrder = int(Num(v, at));
      else if (k == "overlay") c.overlay = Bool(v, at);
      else return false;
      return true;
    });
  } else if (type == "OpacityGroup") {
    auto& c = o.Add<OpacityGroup>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "alpha") c.alpha = Num(v, at);
      else if (k == "interactable") c.interactable = Bool(v, at);
      else return false;
      return true;
    });
  } else if (type == "Outline") {
    auto& c = o.Add<Outline>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "color") c.color = ToColor(v, at);
      else if (k == "distance") c.distance = Num(v, at);
      else return false;
      return true;
    });
  } else if (type == "InputField") {
    auto& c = o.Add<InputField>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "text") c.text = Str(v, at);
      else if (k == "characterLimit") c.characterLimit = int(Num(v, at));
      else if (k == "submit") c.submit = Str(v, at);
      else return false;
      return true;
    });
  } else if (type == "GridLayout") {
    auto& c = o.Add<GridLayout>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "cellSize") c.cellSize = ToVec2(v, at);
      else if (k == "spacing") c.spacing = ToVec2(v, at);
      else if (k == "columns") c.columns = int(Num(v, at));
      else if (k == "padding") c.padding = ToVec2(v, at);
      else return false;
      return true;
    });
  } else if (type == "ScrollView") {
    auto& c = o.Add<ScrollView>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "verticalPosition") c.verticalPosition = Num(v, at);
      else return false;
      return true;
    });
  } else if (type == "BoxCollider2D") {
    auto& c = o.Add<BoxCollider2D>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "size") c.size = ToVec2(v, at);
      else if (k == "offset") c.offset = ToVec2(v, at);
      else if (k == "enabled") c.enabled = Bool(v, at);
      else return false;
      return true;
    });
  } else if (type == "Animation") {
    auto& c = o.Add<Animation>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "clip") c.clip = Str(v, at);
      else if (k == "playOnEnable") c.playOnEnable = Str(v, at);
      else if (k == "clips") {
        if (!v.is_object()) Fail(at, "expected clips by name");
        for (auto& [name, clipNode] : v.items()) {
          const std::string cw = at + "." + name;
          if (!clipNode.is_object()) Fail(cw, "expected a clip description");
          AnimationClip clip;
          clip.length = Num(clipNode.value("length", json(0)), cw);
          clip.loop = Bool(clipNode.value("loop", json(false)), cw);
          for (auto& t : clipNode.value("tracks", json::array())) {
            if (!t.is_object()) Fail(cw, "expected a track description");
            AnimationTrack track;
            track.path = Str(t.value("path", json("")), cw);
            track.property = Str(t.value("property", json()), cw);
            for (auto& key : t.value("keys", json::array())) {
              const Vec2 k2 = ToVec2(key, cw);
              track.keys.emplace_back(k2.x, k2.y);
            }
            clip.tracks.push_back(std::move(track));
          }
          c.clips[name] = std::move(clip);
        }
      } else return false;
      return true;
    });
  } else if (type == "ParticleEffect") {
    auto& c = o.Add<ParticleEffect>();
    each([&](const std::string& k, const json& v, const std::string& at) {
      if (k == "duration") c.duration = Num(v, at);
      else if (k == "loop") c.loop = Bool(v, at);
      else if (k == "playOnEnable") c.playOnEnable = Bool(v, at);
      else if (k == "count") c.count = int(Num(v, at));
      else if (k == "color") c.color = ToColor(v, at);
      else if (k == "speed") c.speed = Num(v, at);
      else return false;
      return true;
    });
  } else {
    return false;
  }
  return true;
}

}  // namespace

namespace {

GameObject* ResolvePath(GameObject& root, GameObject& self, const std::string& path) {
  if (path.empty()) return nullptr;
  if (path == ".") return &self;
  if (path[0] == '/') return root.Find(std::string_view(path).substr(1));
  return self.Find(path);
}

void BindOne(GameObject& root, Behaviour& b, const json& fields, const std::string& where) {
  FieldTable table;
  b.Fields(table);
  GameObject& self = b.gameObject();
  for (auto& [key, bound] : fields.items()) {
    const json& value = bound;  // clang 14 cannot capture a structured binding
    if (key == "type") continue;
    const std::string at = where + "." + key;
    const FieldTable::Entry* entry = table.Find(key);
    if (!entry) Fail(at, "no such field of " + std::string(b.className()));
    auto object = [&](const json& v) {
      const std::string path = Str(v, at);
      GameObject* found = ResolvePath(root, self, path);
      if (!found && !path.empty()) Fail(at, "no object at '" + path + "'");
      return found;
    };
    std::visit(
        [&](auto* ref) {
          using T = std::remove_pointer_t<decltype(ref)>;
          if constexpr (std::is_same_v<T, bool>) *ref = Bool(value, at);
          else if constexpr (std::is_same_v<T, int>) *ref = int(Num(value, at));
          else if constexpr (std::is_same_v<T, float>) *ref = Num(value, at);
          else if constexpr (std::is_same_v<T, std::string>) *ref = Str(value, at);
          else if constexpr (std::is_same_v<T, Color>) *ref = ToColor(value, at);
          else if constexpr (std::is_same_v<T, Vec3>) *ref = ToVec3(value, at);
          else if constexpr (std::is_same_v<T, GameObject*>) *ref = object(value);
          else if constexpr (std::is_same_v<T, std::vector<GameObject*>>) {
            if (!value.is_array()) Fail(at, "expected a list of paths");
            ref->clear();
            for (auto& v : value) ref->push_back(object(v));
          } else if constexpr (std::is_same_v<T, Template>) {
            const std::string name = Str(value, at);
            Scene& scene = *root.scene();
            if (name.size() < 2 || name[0] != '@') Fail(at, "expected a template name like \"@Cell\"");
            *ref = scene.FindTemplate(name.substr(1));
            if (!*ref) Fail(at, "no template " + name);
          } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            if (!value.is_array()) Fail(at, "expected a list of texts");
            ref->clear();
            for (auto& v : value) ref->push_back(Str(v, at));
          } else if constexpr (std::is_same_v<T, std::vector<int>>) {
            if (!value.is_array()) Fail(at, "expected a list of numbers");
            ref->clear();
            for (auto& v : value) ref->push_back(int(Num(v, at)));
          }
        },
        entry->ref);
  }
}

// Every child path the code looks up must exist under its field's object. Checked once all
// fields are bound: a later document's bindings may set the field a path starts from.
void CheckChildPaths(Behaviour& b, const std::string& where) {
  for (const Behaviour::ChildPath& cp : b.ChildPaths()) {
    GameObject* base = b.ChildPathBase(cp.field);
    if (!base) Fail(where + "." + cp.field, "is not set, but the code looks up '" + std::string(cp.path) + "' under it");
    if (!base->Find(cp.path))
      Fail(where + "." + cp.field, "missing child '" + std::string(cp.path) + "' under " + base->Path());
  }
}

}  // namespace

std::unique_ptr<GameObject> Scene::Build(const json& node, const std::string& where) {
  if (!node.is_object()) Fail(where, "expected an object description");
  const std::string name = Str(node.value("name", json("")), where + ".name");
  const std::string at = where + "/" + name;
  auto o = std::make_unique<GameObject>(name);
  for (auto& [key, value] : node.items()) {
    if (key == "name" || key == "components" || key == "children") continue;
    if (key == "active") o->active_ = Bool(value, at);
    else if (key == "position") o->localPosition = ToVec3(value, at + ".position");
    else if (key == "scale") o->localScale = ToVec3(value, at + ".scale");
    else if (key == "rotation") o->localRotation = Num(value, at + ".rotation");
    else if (key == "rect") {
      RectTransform rt;
      for (auto& [rk, rv] : value.items()) {
        const std::string rat = at + ".rect." + rk;
        if (rk == "anchorMin") rt.anchorMin = ToVec2(rv, rat);
        else if (rk == "anchorMax") rt.anchorMax = ToVec2(rv, rat);
        else if (rk == "anchor") rt.anchorMin = rt.anchorMax = ToVec2(rv, rat);
        else if (rk == "pivot") rt.pivot = ToVec2(rv, rat);
        else if (rk == "pos") rt.anchoredPosition = ToVec2(rv, rat);
        else if (rk == "size") rt.sizeDelta = ToVec2(rv, rat);
        else if (rk == "stretch" && Bool(rv, rat)) rt.anchorMin = {0, 0}, rt.anchorMax = {1, 1}, rt.sizeDelta = {0, 0};
        else Fail(rat, "unknown rectangle property");
      }
      o->rect = rt;
    } else {
      Fail(at + "." + key, "unknown object property");
    }
  }
  for (const json& comp : MemberOr(node, "components", kNoItems)) {
    if (!comp.is_object()) Fail(at, "expected a component description like {\"type\": \"Image\"}, got " + comp.dump());
    const std::string type = Str(comp.value("type", json("")), at + ".type");
    const std::string cat = at + "[" + type + "]";
    if (BuildBuiltin(*o, type, comp, cat)) {
      // A button naming an operation that cannot run stops the load, not its first click.
      if (const Button* button = o->Get<Button>(); button && type == "Button")
        for (const std::string& call : button->onClick)
          if (const auto why = operations_.Check(call)) Fail(cat + ".onClick", "'" + call + "': " + *why);
      continue;
    }
    auto behaviour = types_.Create(type);
    if (!behaviour) Fail(cat, "unknown component type '" + type + "'");
    Behaviour& b = *behaviour;
    o->AttachComponent(std::move(behaviour));
    pendingFields_->push_back({&b, &comp, at + "[" + type + "]"});
  }
  for (const json& child : MemberOr(node, "children", kNoItems)) o->AddChild(Build(child, at));
  return o;
}

void Scene::Load(const json& document, const std::string& sourceName) {
  Load(std::vector<SceneDocument>{{document, sourceName}});
}

void Scene::Load(const std::vector<SceneDocument>& documents) {
  // Templates of every document first, so any field may name any template.
  document_ = std::make_unique<json>(json{{"templates", json::object()}});
  for (const SceneDocument& d : documents) {
    if (!d.document.is_object()) Fail(d.sourceName, "the scene is not a JSON object");
    for (auto& [name, node] : MemberOr(d.document, "templates", kNoMembers).items()) {
      if ((*document_)["templates"].contains(name)) Fail(d.sourceName, "template @" + name + " is defined twice");
      (*document_)["templates"][name] = node;
      templateSources_[name] = d.sourceName;
    }
  }
  std::vector<PendingField> pending;
  pendingFields_ = &pending;
  for (const SceneDocument& d : documents) {
    sourceName_ = d.sourceName;
    if (auto cam = d.document.find("camera"); cam != d.document.end()) {
      if (!cam->is_object()) Fail(d.sourceName + ": camera", "expected {\"orthographicSize\": …, \"position\": […]}");
      camera.orthographicSize = Num(cam->value("orthographicSize", json(5)), d.sourceName + ": camera");
      if (cam->contains("position")) camera.position = ToVec3((*cam)["position"], d.sourceName + ": camera");
    }
    for (const json& node : MemberOr(d.document, "objects", kNoItems))
      root_->AddChild(Build(node, d.sourceName + ": "));
  }
  // Field values a document gives to a controller that another document holds.
  for (const SceneDocument& d : documents)
    for (auto& [className, fields] : MemberOr(d.document, "bindings", kNoMembers).items()) {
      Behaviour* b = FindBehaviour(className);
      if (!b) Fail(d.sourceName + ": bindings." + className, "no " + className + " in the scene");
      pending.push_back({b, &d.document["bindings"][className], d.sourceName + ": bindings." + className});
    }
  // Templates build and bind too, though nothing is made from them yet: a broken one
  // should stop start-up, not the first stage.
  std::vector<std::unique_ptr<GameObject>> probes;
  for (auto& [name, node] : (*document_)["templates"].items())
    probes.push_back(Build(node, templateSources_[name] + ": template @" + name));
  pendingFields_ = nullptr;
  for (auto& p : pending) BindOne(*root_, *p.behaviour, *p.fields, p.where);
  std::vector<Behaviour*> checked;
  for (auto& p : pending)
    if (std::find(checked.begin(), checked.end(), p.behaviour) == checked.end()) {
      checked.push_back(p.behaviour);
      CheckChildPaths(*p.behaviour, p.where);
    }
  probes.clear();
  WakeSubtree(*root_);
}

Template Scene::FindTemplate(const std::string& name) const {
  if (!document_) return {};
  auto templates = document_->find("templates");
  if (templates == document_->end() || !templates->contains(name)) return {};
  return Template{name, &(*templates)[name]};
}

GameObject& Scene::Instantiate(const Template& t, GameObject& parent) {
  if (!t) throw SceneError("Instantiate: the template '" + t.name + "' is not set in the scene");
  std::vector<PendingField> pending;
  pendingFields_ = &pending;
  auto built = Build(*static_cast<const json*>(t.source), templateSources_[t.name] + ": template @" + t.name);
  pendingFields_ = nullptr;
  GameObject& object = parent.AddChild(std::move(built));
  for (auto& p : pending) {
    BindOne(*root_, *p.behaviour, *p.fields, p.where);
    CheckChildPaths(*p.behaviour, p.where);
  }
  WakeSubtree(object);
  return object;
}

void Scene::WakeSubtree(GameObject& object) {
  for (auto& c : object.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->Awake();
  for (size_t i = 0; i < object.children().size(); ++i) WakeSubtree(*object.children()[i]);
}

}  // namespace tolvar
