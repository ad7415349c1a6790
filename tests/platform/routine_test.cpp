#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/routine.h"
#include "scene_harness.h"

namespace tolvar {
namespace {

using testing::Record;
using testing::EventLog;
using ::testing::ElementsAre;

constexpr double kFrame = 1.0 / 30;

// Marks each step it reaches: 1, wait a second, 2, next frame, 3.
Task ThreeSteps(std::vector<int>& marks) {
  marks.push_back(1);
  co_await WaitSeconds{1.0f};
  marks.push_back(2);
  co_await NextFrame{};
  marks.push_back(3);
}

// A start between two frames (a playtest call, a callback after the routine phase) belongs
// to the frame just ended, as a start in its update would: its waits count from the coming
// tick.
void Ticks(RoutineScheduler& scheduler, int count) {
  for (int i = 0; i < count; ++i) {
    scheduler.BeginFrame();
    scheduler.Tick(kFrame);
  }
}

TEST(RoutineTest, RunsToItsFirstWaitWhenStarted) {
  RoutineScheduler scheduler;
  std::vector<int> marks;
  Routine routine(scheduler, ThreeSteps(marks));
  EXPECT_TRUE(marks.empty()) << "made, not started";
  routine.Start();
  EXPECT_THAT(marks, ElementsAre(1));
  EXPECT_TRUE(routine.running());
}

TEST(RoutineTest, StoppedRoutineStaysAtItsWaitAndContinuesAtOnceWhenStartedAgain) {
  RoutineScheduler scheduler;
  std::vector<int> marks;
  Routine routine(scheduler, ThreeSteps(marks));
  routine.Start();
  routine.Stop();
  Ticks(scheduler, 90);
  EXPECT_THAT(marks, ElementsAre(1)) << "a stopped routine must not resume by itself";
  routine.Start();  // the second it waited for has not been waited, yet it continues now
  EXPECT_THAT(marks, ElementsAre(1, 2));
  Ticks(scheduler, 1);
  EXPECT_THAT(marks, ElementsAre(1, 2, 3)) << "the next frame is the coming one";
  EXPECT_TRUE(routine.finished());
  EXPECT_FALSE(routine.running());
  routine.Start();  // a finished routine has nothing left to run
  EXPECT_EQ(scheduler.activeCount(), 0u);
}

TEST(RoutineTest, StopFromInsideTakesEffectAtTheNextWait) {
  RoutineScheduler scheduler;
  std::vector<int> marks;
  Routine* self = nullptr;
  auto body = [&]() -> Task {
    marks.push_back(1);
    self->Stop();
    marks.push_back(2);  // still runs: the stop waits for the next wait
    co_await NextFrame{};
    marks.push_back(3);
  };
  Routine routine(scheduler, body());
  self = &routine;
  routine.Start();
  Ticks(scheduler, 10);
  EXPECT_THAT(marks, ElementsAre(1, 2));
  routine.Start();
  EXPECT_THAT(marks, ElementsAre(1, 2, 3));
}

TEST(RoutineTest, StartingARunningRoutineChangesNothing) {
  RoutineScheduler scheduler;
  std::vector<int> marks;
  Routine routine(scheduler, ThreeSteps(marks));
  routine.Start();
  routine.Start();
  EXPECT_THAT(marks, ElementsAre(1));
  EXPECT_EQ(scheduler.activeCount(), 1u);
  Ticks(scheduler, 29);
  EXPECT_THAT(marks, ElementsAre(1));
  Ticks(scheduler, 1);
  EXPECT_THAT(marks, ElementsAre(1, 2)) << "one second counted once, over the thirty coming frames";
}

TEST(RoutineTest, OneOffRoutinesStartFreshEachTimeAndGoWhenDone) {
  RoutineScheduler scheduler;
  std::vector<int> first, second;
  scheduler.Spawn(ThreeSteps(first));
  Ticks(scheduler, 15);
  scheduler.Spawn(ThreeSteps(second));
  EXPECT_THAT(second, ElementsAre(1)) << "a new use begins at the top, not where the last one is";
  Ticks(scheduler, 17);
  EXPECT_THAT(first, ElementsAre(1, 2, 3));
  EXPECT_THAT(second, ElementsAre(1));
  Ticks(scheduler, 17);
  EXPECT_THAT(second, ElementsAre(1, 2, 3));
  EXPECT_EQ(scheduler.activeCount(), 0u);
}

TEST(RoutineTest, DroppingAnOwnerEndsItsOneOffRoutinesOnly) {
  RoutineScheduler scheduler;
  std::vector<int> mine, theirs;
  int owner = 0, other = 0;
  scheduler.Spawn(ThreeSteps(mine), &owner);
  scheduler.Spawn(ThreeSteps(theirs), &other);
  scheduler.DropOwnedBy(&owner);
  Ticks(scheduler, 32);
  EXPECT_THAT(mine, ElementsAre(1));
  EXPECT_THAT(theirs, ElementsAre(1, 2, 3));
}

TEST(RoutineTest, ARoutineStoppedByAnotherInTheSameFrameIsNotResumedThere) {
  RoutineScheduler scheduler;
  std::vector<int> marks;
  Routine victim(scheduler, ThreeSteps(marks));
  auto stopper = [&]() -> Task {
    co_await WaitSeconds{1.0f};
    victim.Stop();
  };
  Routine killer(scheduler, stopper());
  killer.Start();  // activated first, so it runs first in the frame both are due
  victim.Start();
  Ticks(scheduler, 40);
  EXPECT_THAT(marks, ElementsAre(1));
}

// Frame counting through the scene: the behaviour starts its waits in the update of frame 5.
struct Waiter : BehaviourOf<Waiter> {
  static constexpr std::string_view kClassName = "Waiter";
  void Update(float) override {
    if (scene().time.frameCount != 5) return;
    StartRoutine(Wait(WaitSeconds{1.0f}, "second"));
    StartRoutine(Wait(WaitSeconds{0.5f}, "half"));
    StartRoutine(Wait(NextFrame{}, "next"));
  }
  template <class Awaitable>
  Task Wait(Awaitable wait, const char* what) {
    co_await wait;
    Record(std::string(what) + " " + std::to_string(scene().time.frameCount));
  }
};

class RoutineFrameTest : public testing::SceneTest {};

TEST_F(RoutineFrameTest, WaitsCountFramesOfOneThirtiethSecond) {
  types_.Add<Waiter>();
  Load(R"({"objects": [{"name": "W", "components": [{"type": "Waiter"}]}]})");
  Frames(40);
  EXPECT_THAT(EventLog(), ElementsAre("next 6", "half 20", "second 35"));
}

TEST_F(RoutineFrameTest, TimeScaleStretchesWaits) {
  types_.Add<Waiter>();
  Load(R"({"objects": [{"name": "W", "components": [{"type": "Waiter"}]}]})");
  scene_->time.timeScale = 0.5f;
  Frames(70);
  EXPECT_THAT(EventLog(), ElementsAre("next 6", "half 35", "second 65"));
}

}  // namespace
}  // namespace tolvar
