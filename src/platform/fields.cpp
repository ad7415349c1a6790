/*
 * Finds a field by linear scan; of two equal names the first added wins.
 */
#include "platform/fields.h"

namespace tolvar {

const FieldTable::Entry* FieldTable::Find(std::string_view name) const {
  for (const Entry& e : entries_)
    if (name == e.name) return &e;
  return nullptr;
}

}  // namespace tolvar
