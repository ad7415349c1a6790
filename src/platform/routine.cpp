/*
 * Runs coroutines across frames: a body runs until it suspends, and Tick adds frame time to
 * waiting routines and resumes those whose wait has elapsed. Start lists a routine as active and
 * Stop unlists it, while its coroutine keeps its place. BeginFrame must come before Tick in a
 * frame, because routines that suspended under the current frame number are skipped.
 */
#include "platform/routine.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace tolvar {

void Task::promise_type::unhandled_exception() {
  // Game code raises no errors of its own; an escaping one is a programming fault.
  std::fputs("routine: unhandled exception\n", stderr);
  std::terminate();
}

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

Routine::Routine(RoutineScheduler& scheduler, Task body) : scheduler_(&scheduler), body_(std::move(body)) {}

Routine::~Routine() {
  if (scheduler_ && active_) scheduler_->Deactivate(*this);
}

bool Routine::finished() const { return !body_.handle() || body_.handle().done(); }

void Routine::Start() {
  if (!scheduler_ || finished() || active_) return;
  active_ = true;
  scheduler_->Activate(*this);
  // A body that stops and restarts itself is still running, and resuming it here would be
  // undefined behaviour.
  if (!executing_) Resume();
}

void Routine::Stop() {
  if (!active_) return;
  active_ = false;
  scheduler_->Deactivate(*this);
}

void Routine::Resume() {
  waited_ = 0;
  executing_ = true;
  body_.handle().resume();
  executing_ = false;
  suspendedInFrame_ = scheduler_->frame_;
  if (finished() && active_) Stop();
}

RoutineScheduler::~RoutineScheduler() {
  // Routines that outlive the scheduler, and the spawned ones freed below, must not call back into
  // it.
  for (Routine* r : active_) r->active_ = false;
  active_.clear();
  spawned_.clear();
}

Routine& RoutineScheduler::Spawn(Task body, const void* owner) {
  spawned_.push_back({std::make_unique<Routine>(*this, std::move(body)), owner});
  // Bound to the heap object before Start, since the body may spawn others and make the vector
  // reallocate.
  Routine& r = *spawned_.back().routine;
  r.Start();
  return r;
}

void RoutineScheduler::DropOwnedBy(const void* owner) {
  std::erase_if(spawned_, [owner](const Owned& o) { return o.owner == owner && !o.routine->executing_; });
}

void RoutineScheduler::Activate(Routine& r) { active_.push_back(&r); }

void RoutineScheduler::Deactivate(Routine& r) {
  auto it = std::find(active_.begin(), active_.end(), &r);
  if (it != active_.end()) active_.erase(it);
  // A routine stopped while this frame's tick runs must not be resumed by it.
  std::replace(ticking_.begin(), ticking_.end(), &r, static_cast<Routine*>(nullptr));
}

void RoutineScheduler::Tick(double seconds) {
  // Small slack so thirty frames of 1/30 s make one second despite rounding.
  constexpr double kSlack = 1e-5;
  ticking_.assign(active_.begin(), active_.end());
  for (size_t i = 0; i < ticking_.size(); ++i) {
    Routine* r = ticking_[i];
    if (!r || r->executing_ || r->suspendedInFrame_ == frame_) continue;
    r->waited_ += seconds;
    // With ticks of 0.2 s, a 0.5 s wait ends on the third (0.6); Resume zeroes waited_, so the
    // extra 0.1 is dropped.
    if (r->waited_ + kSlack >= r->body_.handle().promise().waitSeconds) r->Resume();
  }
  std::erase_if(spawned_, [](const Owned& o) { return o.routine->finished() && !o.routine->executing_; });
}

}  // namespace tolvar
