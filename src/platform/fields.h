#pragma once
// Fields by name, of controllers and built-in components: the scene file fills them at
// load, playtests read them.
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/animation_clip.h"
#include "platform/color.h"
#include "platform/math.h"

namespace tolvar {

class GameObject;

// A template of the scene ("@Cell" in the scene file), instantiated by Scene::Instantiate.
struct Template {
  std::string name;
  const void* source = nullptr;  // the scene's description of it
  explicit operator bool() const { return source != nullptr; }
};

// One of a few values by name (an enum's, named in its order).
struct Choice {
  std::vector<std::string_view> names;
  std::function<void(int)> set;
};

// A colour that, once given, also turns its effect on (a text's shadow).
struct SwitchedColor {
  Color* color;
  bool* on;
};

using FieldRef = std::variant<bool*, int*, float*, std::string*, Color*, Vec2*, Vec3*, GameObject**,
                              std::vector<GameObject*>*, Template*, std::vector<std::string>*,
                              std::vector<int>*, Choice, SwitchedColor, std::map<std::string, AnimationClip>*>;

class FieldTable {
 public:
  template <class T>
  void operator()(const char* name, T& value) {
    entries_.push_back({name, FieldRef(&value)});
  }
  template <class E>
    requires std::is_enum_v<E>
  void operator()(const char* name, E& value, std::initializer_list<std::string_view> names) {
    entries_.push_back({name, Choice{names, [&value](int index) { value = static_cast<E>(index); }}});
  }
  void operator()(const char* name, Color& color, bool& on) { entries_.push_back({name, SwitchedColor{&color, &on}}); }
  struct Entry {
    const char* name;
    FieldRef ref;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  const Entry* Find(std::string_view name) const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace tolvar
