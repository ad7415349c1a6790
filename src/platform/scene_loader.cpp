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

// One behaviour's props, held back until the whole tree stands, because a path or template name
// may point at something built later. Both pointers are borrowed: the behaviour belongs to its
// object and `fields` lies inside a JSON document, so both must outlive the binding pass.
struct Scene::PendingField {
  Behaviour* behaviour;
  const json* fields;
  // Prefix for error messages. An object "Menu" from source "main" with a behaviour "Shop" gives
  // "main: /Menu[Shop]", to which BindOne adds "." and the field name.
  std::string where;
};

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw SceneError(where + ": " + what); }

// A member by reference, not by value: bound fields keep pointers into the document.
const json kNoItems = json::array();
const json kNoMembers = json::object();
// The fallback also comes back by reference, so it must outlive the use. That is why callers pass
// the two constants above and not a temporary.
const json& MemberOr(const json& node, const char* key, const json& fallback) {
  auto it = node.find(key);
  return it == node.end() ? fallback : *it;
}

// The limit of a billion also keeps the int(Num(...)) conversions in this code within a 32-bit
// int: 3000000000 is refused here instead of overflowing there.
float Num(const json& v, const std::string& where) {
  if (!v.is_number() || std::abs(v.get<double>()) > 1e9) Fail(where, "expected a number (at most a billion either way)");
  return v.get<float>();
}

Vec2 ToVec2(const json& v, const std::string& where) {
  if (!v.is_array() || v.size() != 2) Fail(where, "expected [x, y]");
  return {Num(v[0], where), Num(v[1], where)};
}

// A single number fills all three axes, so "scale": 2 becomes {2, 2, 2}. An array may leave out z,
// which is then 0: [3, 4] becomes {3, 4, 0}.
Vec3 ToVec3(const json& v, const std::string& where) {
  if (v.is_number()) {
    const float k = v.get<float>();
    return {k, k, k};
  }
  if (!v.is_array() || v.size() < 2 || v.size() > 3) Fail(where, "expected [x, y, z]");
  return {Num(v[0], where), Num(v[1], where), v.size() == 3 ? Num(v[2], where) : 0.f};
}

// Both a value that is not text and a text FromHtml cannot read stop the load; no default colour
// is put in their place.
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

// Null means either "deliberately none" (an empty path) or "not found"; the caller tells them
// apart by looking at the path. "/A/B" searches the root for "A/B", "A/B" searches the behaviour's
// own object, and "." is that object itself.
GameObject* ResolvePath(GameObject& root, GameObject& self, const std::string& path) {
  if (path.empty()) return nullptr;
  if (path == ".") return &self;
  if (path[0] == '/') return root.Find(std::string_view(path).substr(1));
  return self.Find(path);
}

AnimationClip ToClip(const json& v, const std::string& where) {
  if (!v.is_object()) Fail(where, "expected a clip description");
  AnimationClip clip;
  clip.length = Num(v.value("length", json(0)), where);
  clip.loop = Bool(v.value("loop", json(false)), where);
  for (auto& t : v.value("tracks", json::array())) {
    if (!t.is_object()) Fail(where, "expected a track description");
    AnimationTrack track;
    track.path = Str(t.value("path", json("")), where);
    track.property = Str(t.value("property", json()), where);
    for (auto& key : t.value("keys", json::array())) {
      const Vec2 k2 = ToVec2(key, where);
      track.keys.emplace_back(k2.x, k2.y);
    }
    clip.tracks.push_back(std::move(track));
  }
  return clip;
}

// Sets each field `fields` gives from the table of its holder (a controller or a built-in
// component on `self`); `unknown` says what a name missing from the table is.
void BindFields(GameObject& root, GameObject& self, const FieldTable& table, const json& fields, const std::string& where,
                const std::string& unknown) {
  for (auto& [key, bound] : fields.items()) {
    const json& value = bound;  // clang 14 cannot capture a structured binding
    if (key == "type") continue;
    const std::string at = where + "." + key;
    const FieldTable::Entry* entry = table.Find(key);
    if (!entry) Fail(at, unknown);
    auto object = [&](const json& v) {
      const std::string path = Str(v, at);
      GameObject* found = ResolvePath(root, self, path);
      if (!found && !path.empty()) Fail(at, "no object at '" + path + "'");
      return found;
    };
    std::visit(
        [&](auto ref) {
          using R = decltype(ref);
          if constexpr (std::is_same_v<R, Choice>) {
            const std::string name = Str(value, at);
            const auto it = std::find(ref.names.begin(), ref.names.end(), name);
            if (it == ref.names.end()) Fail(at, "unknown value '" + name + "'");
            ref.set(static_cast<int>(it - ref.names.begin()));
          } else if constexpr (std::is_same_v<R, SwitchedColor>) {
            *ref.color = ToColor(value, at);
            *ref.on = true;
          } else {
            using T = std::remove_pointer_t<R>;
            if constexpr (std::is_same_v<T, bool>) *ref = Bool(value, at);
            else if constexpr (std::is_same_v<T, int>) *ref = int(Num(value, at));
            else if constexpr (std::is_same_v<T, float>) *ref = Num(value, at);
            else if constexpr (std::is_same_v<T, std::string>) *ref = Str(value, at);
            else if constexpr (std::is_same_v<T, Color>) *ref = ToColor(value, at);
            else if constexpr (std::is_same_v<T, Vec2>) *ref = ToVec2(value, at);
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
            } else if constexpr (std::is_same_v<T, std::map<std::string, AnimationClip>>) {
              if (!value.is_object()) Fail(at, "expected clips by name");
              for (auto& [name, clip] : value.items()) (*ref)[name] = ToClip(clip, at + "." + name);
            }
          }
        },
        entry->ref);
  }
}

void BindOne(GameObject& root, Behaviour& b, const json& fields, const std::string& where) {
  FieldTable table;
  b.Fields(table);
  BindFields(root, b.gameObject(), table, fields, where, "no such field of " + std::string(b.className()));
}

// Adds the built-in component `type` names, its fields bound; false when it names none.
template <class... C>
bool BuildBuiltin(GameObject& root, GameObject& o, const std::string& type, const json& props, const std::string& where,
                  ComponentList<C...>) {
  auto build = [&]<class T>(std::type_identity<T>) {
    if (type != T::kType) return false;
    FieldTable table;
    o.Add<T>().Fields(table);
    BindFields(root, o, table, props, where, "unknown property of " + type);
    return true;
  };
  return (build(std::type_identity<C>{}) || ...);
}

// Every child path the code looks up must exist under its field's object. Checked once all
// fields are bound: a later document's bindings may set the field a path starts from.
void CheckChildPaths(Behaviour& b, const std::string& where) {
  // The behaviour lists the paths its code will look up and the field each one starts from.
  // Checking them here turns a null found in the middle of play into a load error that names the
  // field.
  for (const Behaviour::ChildPath& cp : b.ChildPaths()) {
    GameObject* base = b.ChildPathBase(cp.field);
    // An unset base field is an error only for fields that appear in ChildPaths; other object
    // fields may stay null.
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
    if (BuildBuiltin(*root_, *o, type, comp, cat, BuiltinComponents{})) {
      // A button naming an operation that cannot run stops the load, not its first click.
      if (const Button* button = o->Get<Button>(); button && type == "Button") {
        for (const std::string& call : button->onClick)
          if (const auto why = operations_.Check(call)) Fail(cat + ".onClick", "'" + call + "': " + *why);
        if (!button->key.empty() && !KeyNamed(button->key)) Fail(cat + ".key", "no key is named '" + button->key + "'");
      }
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
  // The temporary list lives until the inner Load returns. Binding is finished by then, so
  // pointers into the list do not outlast it.
  Load(std::vector<SceneDocument>{{document, sourceName}});
}

void Scene::Load(const std::vector<SceneDocument>& documents) {
  // Templates of every document first, so any field may name any template.
  document_ = std::make_unique<json>(json{{"templates", json::object()}});
  for (const SceneDocument& d : documents) {
    if (!d.document.is_object()) Fail(d.sourceName, "the scene is not a JSON object");
    for (auto& [name, node] : MemberOr(d.document, "templates", kNoMembers).items()) {
      // Templates of all documents share one set of names, so a second definition is an error and
      // cannot quietly replace the first.
      if ((*document_)["templates"].contains(name)) Fail(d.sourceName, "template @" + name + " is defined twice");
      (*document_)["templates"][name] = node;
      // Kept for error messages, both for the trial builds below and for each later Instantiate.
      templateSources_[name] = d.sourceName;
    }
  }
  // Build adds to this list through pendingFields_. The pointer has to stay set until the last
  // Build call, which is for the templates, and is cleared before the list goes out of scope.
  std::vector<PendingField> pending;
  pendingFields_ = &pending;
  for (const SceneDocument& d : documents) {
    sourceName_ = d.sourceName;
    // When several documents have a camera, the last one wins. A camera without a size sets it to
    // 5, even if an earlier document gave 8, while a camera without a position leaves the position
    // alone.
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
      // Looked up only after the objects of all documents are built, so the controller may sit in
      // a later document than its bindings.
      Behaviour* b = FindBehaviour(className);
      if (!b) Fail(d.sourceName + ": bindings." + className, "no " + className + " in the scene");
      // Points into the caller's document, which outlives this function. The indexing is on a
      // const object and needs the keys to exist, as they do here because the loop is walking
      // them. Queued after the components' own props, these values overwrite them.
      pending.push_back({b, &d.document["bindings"][className], d.sourceName + ": bindings." + className});
    }
  // Templates build and bind too, though nothing is made from them yet: a broken one
  // should stop start-up, not the first stage.
  std::vector<std::unique_ptr<GameObject>> probes;
  // The trial objects are kept in `probes` because the pending list holds bare pointers to their
  // behaviours. They are never attached to the root, so waking the scene does not reach them.
  for (auto& [name, node] : (*document_)["templates"].items())
    probes.push_back(Build(node, templateSources_[name] + ": template @" + name));
  pendingFields_ = nullptr;
  // Only now does every object and template exist, so paths may point forward in a document or
  // across documents.
  for (auto& p : pending) BindOne(*root_, *p.behaviour, *p.fields, p.where);
  std::vector<Behaviour*> checked;
  for (auto& p : pending)
    if (std::find(checked.begin(), checked.end(), p.behaviour) == checked.end()) {
      checked.push_back(p.behaviour);
      CheckChildPaths(*p.behaviour, p.where);
    }
  // The entries in `pending` for template behaviours point to nothing from here on, so no later
  // step may walk the list again.
  probes.clear();
  // Last, so that an Awake finds its fields bound and the whole scene in place.
  WakeSubtree(*root_);
}

// Gives an empty Template, which tests as false, both before the first Load and for an unknown
// name. BindOne turns that into an error.
Template Scene::FindTemplate(const std::string& name) const {
  if (!document_) return {};
  auto templates = document_->find("templates");
  if (templates == document_->end() || !templates->contains(name)) return {};
  // The source points into document_, not at a copy. A later Load replaces that document, so a
  // Template must not be kept across it.
  return Template{name, &(*templates)[name]};
}

// The single-object form of Load: build, attach, bind, check, wake. The parent owns the result,
// and the returned reference is valid as long as the parent keeps it.
GameObject& Scene::Instantiate(const Template& t, GameObject& parent) {
  if (!t) throw SceneError("Instantiate: the template '" + t.name + "' is not set in the scene");
  std::vector<PendingField> pending;
  pendingFields_ = &pending;
  auto built = Build(*static_cast<const json*>(t.source), templateSources_[t.name] + ": template @" + t.name);
  pendingFields_ = nullptr;
  GameObject& object = parent.AddChild(std::move(built));
  // The object is already under its parent, so "/A/B" paths can reach into it too. No document
  // bindings apply to a copy, so each behaviour is listed once and can be checked straight after
  // its own binding.
  for (auto& p : pending) {
    BindOne(*root_, *p.behaviour, *p.fields, p.where);
    CheckChildPaths(*p.behaviour, p.where);
  }
  // pendingFields_ is clear and the local list is done with by now, so an Awake may itself call
  // Instantiate.
  WakeSubtree(object);
  return object;
}

void Scene::WakeSubtree(GameObject& object) {
  if (auto* field = object.Get<InputField>()) fields_.push_back(field);
  for (auto& c : object.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->Awake();
  for (size_t i = 0; i < object.children().size(); ++i) WakeSubtree(*object.children()[i]);
}

}  // namespace tolvar
