/*
 * Ties a behaviour to its scene: routines it starts are owned by it and dropped when it is
 * destroyed, and ChildAt finds children only by paths the class has declared.
 */
#include "platform/behaviour.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/scene.h"

namespace tolvar {

Behaviour::~Behaviour() {
  if (!attached()) return;
  if (auto* s = gameObject().scene()) s->routines().DropOwnedBy(this);
}

// Needs an attached object that is in a scene; the pointer is not checked here.
Scene& Behaviour::scene() const { return *gameObject().scene(); }

Routine& Behaviour::StartRoutine(Task body) { return scene().routines().Spawn(std::move(body), this); }

GameObject* Behaviour::ChildPathBase(const char* field) {
  FieldTable table;
  Fields(table);
  // An unknown or non-object field falls back to the own object, while an unset object field gives
  // null, which ChildAt reports by throwing.
  if (const FieldTable::Entry* entry = table.Find(field))
    if (auto* object = std::get_if<GameObject**>(&entry->ref)) return **object;
  return &gameObject();
}

GameObject& Behaviour::ChildAt(const ChildPath& child) {
  const std::string_view field = child.field, path = child.path;
  const std::vector<ChildPath> listed = ChildPaths();
  // Compared as string views, so equal text matches whatever constant it comes from.
  if (std::none_of(listed.begin(), listed.end(), [&](const ChildPath& c) { return c.field == field && c.path == path; }))
    throw std::logic_error(std::string(className()) + " looks up '" + child.path + "' under '" + child.field +
                           "', which its ChildPaths do not list");
  GameObject* base = ChildPathBase(child.field);
  GameObject* found = base ? base->Find(path) : nullptr;
  if (!found) throw std::logic_error(std::string(className()) + ": '" + child.path + "' is gone from '" + child.field + "'");
  return *found;
}

}  // namespace tolvar
