#include "platform/behaviour.h"

#include "platform/scene.h"

namespace tolvar {

Behaviour::~Behaviour() {
  if (!attached()) return;
  if (auto* s = gameObject().scene()) s->routines().DropOwnedBy(this);
}

Scene& Behaviour::scene() const { return *gameObject().scene(); }

Routine& Behaviour::StartRoutine(Task body) { return scene().routines().Spawn(std::move(body), this); }

}  // namespace tolvar
