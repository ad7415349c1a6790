#pragma once
// Routines: C++20 coroutines that wait between frames.
//
//   Task Blink() { for (;;) { Toggle(); co_await WaitSeconds{0.5f}; } }
//
// A long-running routine is one Routine object made at start-up and started again for
// every use: stopping it takes effect at its next wait, and starting it again continues
// right after that wait, at once. A one-off routine is handed to RoutineScheduler::Spawn.
#include <coroutine>
#include <memory>
#include <vector>

namespace tolvar {

class Routine;

class Task {
 public:
  struct promise_type {
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    double waitSeconds = 0;  // what the routine waits for; 0 means the next frame
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Task& operator=(Task&& o) noexcept;
  ~Task();
  Handle handle() const { return handle_; }

 private:
  Handle handle_{};
};

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept { h.promise().waitSeconds = seconds; }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept { h.promise().waitSeconds = 0; }
  void await_resume() const noexcept {}
};

class RoutineScheduler;

class Routine {
 public:
  Routine() = default;
  Routine(RoutineScheduler& scheduler, Task body);
  Routine(Routine&&) = delete;
  ~Routine();

  // First start: runs the body up to its first wait. Later starts: continues right after the
  // wait it was stopped at, at once. Starting a running routine does nothing.
  void Start();
  // Takes effect at the routine's next wait; it stays there until started again.
  void Stop();
  bool running() const { return active_ && !finished(); }
  bool finished() const;

 private:
  friend class RoutineScheduler;
  void Resume();

  RoutineScheduler* scheduler_ = nullptr;
  Task body_;
  bool active_ = false;
  bool executing_ = false;
  double waited_ = 0;
  long suspendedInFrame_ = -1;  // a wait begins counting in the frame after it started
};

class RoutineScheduler {
 public:
  ~RoutineScheduler();
  // Starts a one-off routine that is dropped when it ends (or when the owner goes).
  Routine& Spawn(Task body, const void* owner = nullptr);
  // Drops every one-off routine of that owner.
  void DropOwnedBy(const void* owner);
  // A new frame begins: waits started from now on count from the next frame's tick.
  void BeginFrame() { ++frame_; }
  // Resumes every running routine whose wait is over; `seconds` is the frame's scaled time.
  void Tick(double seconds);
  size_t activeCount() const { return active_.size(); }

 private:
  friend class Routine;
  void Activate(Routine& r);
  void Deactivate(Routine& r);

  long frame_ = 0;
  std::vector<Routine*> active_;
  std::vector<Routine*> ticking_;  // reused each frame, so a frame allocates nothing
  struct Owned {
    std::unique_ptr<Routine> routine;
    const void* owner;
  };
  std::vector<Owned> spawned_;
};

}  // namespace tolvar
