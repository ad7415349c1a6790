#pragma once
// Controller fields by name: the scene file fills them at load, playtests read them.
#include <string>
#include <variant>
#include <vector>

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

using FieldRef = std::variant<bool*, int*, float*, std::string*, Color*, Vec3*, GameObject**,
                              std::vector<GameObject*>*, Template*, std::vector<std::string>*,
                              std::vector<int>*>;

class FieldTable {
 public:
  template <class T>
  void operator()(const char* name, T& value) {
    entries_.push_back({name, FieldRef(&value)});
  }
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
