/*
 * Pins down the order in which a frame does its work and when objects made or destroyed during it
 * take effect. Small scenes are loaded from JSON whose behaviours write to a shared event log; the
 * tests run frames and compare the log as a whole, so an extra or misplaced call fails too.
 * Loading happens at frame count 0, and the first frame run counts as 1. The log keeps growing
 * within a test unless it is cleared, which is done where only the next frame matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "scene_harness.h"

namespace tolvar {
namespace {

using testing::EventLog;
using testing::Record;
using ::testing::ElementsAre;

// Logs every call with the frame it came in.
struct Probe : BehaviourOf<Probe> {
  // The name by which the scene JSON refers to this type, so it has to match the "type" texts in
  // the tests.
  static constexpr std::string_view kClassName = "Probe";
  void Awake() override { Log("awake"); }
  void Start() override { Log("start"); }
  void Update(float) override { Log("update"); }
  void OnDestroy() override { Log("destroy"); }
  // Writes the call, the object's name and the frame, as in "update A 2".
  void Log(const char* what) const {
    Record(std::string(what) + " " + gameObject().name() + " " + std::to_string(scene().time.frameCount));
  }
};

// In frame 1 makes a Probe from a template; in frame 2 destroys the object named by `victim`.
struct Director : BehaviourOf<Director> {
  static constexpr std::string_view kClassName = "Director";
  Template probe;
  GameObject* victim = nullptr;
  // Binds JSON keys to the members. A scene may leave either one out, which is why Update checks
  // both before using them.
  void Fields(FieldTable& f) override {
    f("probe", probe);
    f("victim", victim);
  }
  void Update(float) override {
    // Awake runs inside Instantiate, before SetName, so the log shows "awake P 1" but later "start
    // Made 2".
    if (scene().time.frameCount == 1 && probe) scene().Instantiate(probe, gameObject()).SetName("Made");
    if (scene().time.frameCount == 2 && victim) {
      scene().Destroy(*victim);
      // Asks right after Destroy: the victim can no longer be found by name, though its OnDestroy
      // has yet to run.
      Record(std::string("destroyed ") + (gameObject().Find("Victim") ? "still found" : "no longer found"));
    }
  }
};

// Frame 2, in order: a touch, its update (posting a callback and destroying itself), a routine.
struct Phases : BehaviourOf<Phases> {
  static constexpr std::string_view kClassName = "Phases";
  void Start() override {
    Record("start");
    // Started in frame 1, but the loop waits for the next frame before it records, so the first
    // "routine" appears in frame 2.
    StartRoutine(Tick());
  }
  Task Tick() {
    for (;;) {
      co_await NextFrame{};
      Record("routine");
    }
  }
  void OnTouchDown(Vec3) override { Record("input"); }
  void Update(float) override {
    Record("update");
    if (scene().time.frameCount != 2) return;
    scene().Post([] { Record("posted"); });
    // The object is marked during its update, yet its routine and the posted callback still run in
    // this frame, before OnDestroy.
    scene().Destroy(gameObject());
  }
  void OnDestroy() override { Record("destroy"); }
};

class FrameOrderTest : public testing::SceneTest {
 protected:
  // The types must be known before a test calls Load, which creates the components by name.
  FrameOrderTest() {
    types_.Add<Probe>();
    types_.Add<Director>();
    types_.Add<Phases>();
  }
};

TEST_F(FrameOrderTest, EachFrameRunsInputStartsUpdatesRoutinesCallbacksThenDestroys) {
  // The collider gives the touch something to hit; without it OnTouchDown would not be called.
  Load(R"({"objects": [{"name": "P", "components": [{"type": "BoxCollider2D"}, {"type": "Phases"}]}]})");
  Frame();
  EXPECT_THAT(EventLog(), ElementsAre("start", "update"));
  EventLog().clear();
  // Pointer runs a frame of its own with the touch in it, so this is frame 2, the one in which
  // Phases destroys itself.
  Pointer(PointerPhase::Down, {270, 480});
  EXPECT_THAT(EventLog(), ElementsAre("input", "update", "routine", "posted", "destroy"));
  EventLog().clear();
  Frames(2);
  EXPECT_THAT(EventLog(), ElementsAre()) << "a destroyed behaviour and its routines are gone";
  EXPECT_EQ(scene_->root().children().size(), 0u);
}

TEST_F(FrameOrderTest, StartComesBeforeTheFirstUpdateAndOnlyOnce) {
  Load(R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})");
  EXPECT_THAT(EventLog(), ElementsAre("awake A 0"));
  Frames(2);
  EXPECT_THAT(EventLog(), ElementsAre("awake A 0", "start A 1", "update A 1", "update A 2"));
}

TEST_F(FrameOrderTest, ABehaviourOnAHiddenObjectStartsWhenShown) {
  Load(R"({"objects": [{"name": "A", "active": false, "components": [{"type": "Probe"}]}]})");
  Frames(2);
  // Awake already ran at load although the object was hidden. Start waited, and comes in frame 3,
  // ahead of that frame's update.
  Object("A").SetActive(true);
  Frame();
  EXPECT_THAT(EventLog(), ElementsAre("awake A 0", "start A 3", "update A 3"));
}

TEST_F(FrameOrderTest, MadeDuringAnUpdateItWakesAtOnceAndStartsInTheNextFrame) {
  Load(R"({"objects": [{"name": "D", "components": [{"type": "Director", "probe": "@P"}]}],
           "templates": {"P": {"name": "P", "components": [{"type": "Probe"}]}}})");
  Frames(2);
  // The copy is made in the middle of frame 1 and gets no update in that frame; its Start and
  // first update both fall in frame 2.
  EXPECT_THAT(EventLog(), ElementsAre("awake P 1", "start Made 2", "update Made 2"));
}

TEST_F(FrameOrderTest, DestroyIsDeferredToTheEndOfTheFrameAndReachesTheWholeSubtree) {
  Load(R"({"objects": [{"name": "D", "components": [{"type": "Director", "victim": "Victim"}], "children": [
             {"name": "Victim", "components": [{"type": "Probe"}], "children": [
               {"name": "Inner", "components": [{"type": "Probe"}]}]},
             {"name": "Later", "components": [{"type": "Probe"}]}]}]})");
  // Frame 1 passes without effect for the Director, since this scene gives it no template, and its
  // log entries are cleared.
  Frame();
  EventLog().clear();
  GameObject& director = Object("D");
  Frame();
  // The victims skip their update in the frame they were destroyed, the sibling after them
  // does not, and OnDestroy comes after every update.
  EXPECT_THAT(EventLog(), ElementsAre("destroyed no longer found", "update Later 2", "destroy Victim 2", "destroy Inner 2"));
  ASSERT_EQ(director.children().size(), 1u);
  EXPECT_EQ(director.children()[0]->name(), "Later");
  // The search by type must skip the destroyed probes, leaving the one on Later.
  EXPECT_EQ(scene_->FindBehaviour("Probe"), director.children()[0]->Get<Probe>());
}

}  // namespace
}  // namespace tolvar
