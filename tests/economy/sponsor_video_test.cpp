// The desktop sponsor video: its overlay, countdown and close control, and when it pays.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "economy/sponsor_video.h"
#include "platform/headless_services.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"

namespace tolvar {
namespace {

// Runs a SponsorVideo of three seconds on a nearly empty scene. Each event appends its word to
// log_, so comparing one string checks which events came, how often and in what order.
class SponsorVideoTest : public ::testing::Test {
 protected:
  SponsorVideoTest() {
    scene_.Load(nlohmann::json::parse(R"({"objects": [{"name": "Texts", "components": [{"type": "MultiText"}]}]})"),
                "texts.json");
    RewardedVideoEvents events;
    events.loaded = [this] { log_ += "loaded "; };
    events.opening = [this] { log_ += "opening "; };
    events.earnedReward = [this] { log_ += "earned "; };
    events.closed = [this] { log_ += "closed "; };
    events.failedToShow = [this] { log_ += "failedToShow "; };
    video_.Create("unit", std::move(events));
  }
  // Rounds to whole frames of a thirtieth of a second: 1.1 seconds is 33 steps and 0.1 is 3.
  void Seconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 30 + 0.5f); ++i) scene_.Step(1.f / 30, {});
  }
  std::string Countdown() { return video_.overlay()->Find("Countdown")->Get<TextLabel>()->text; }
  // Runs the button's listeners directly, without a pointer event; the overlay must be open.
  void PressClose() {
    for (auto& action : video_.overlay()->Find("Close")->Get<Button>()->listeners) action();
  }

  // Declaration order matters from here on: the scene is built from the services, types and
  // operations above it, and the video is destroyed before the scene it draws on. The posting
  // function reaches scene_ only when called, so it may be set up before the scene exists.
  HeadlessServices headless_{[this](std::function<void()> f) { scene_.Post(std::move(f)); }};
  Services& services_ = headless_.services();
  BehaviourTypes types_ = [] {
    BehaviourTypes types;
    types.Add<MultiText>();
    return types;
  }();
  Operations operations_;
  Scene scene_{services_, types_, operations_};
  SponsorVideo video_{[this] { return &scene_; }, 3};
  std::string log_;
};

TEST_F(SponsorVideoTest, WatchedToTheEndItEarnsThenClosesWhenThePlayerCloses) {
  EXPECT_FALSE(video_.IsLoaded());
  video_.Load();
  EXPECT_TRUE(video_.IsLoaded());
  video_.Show();
  ASSERT_NE(video_.overlay(), nullptr);
  EXPECT_FALSE(video_.IsLoaded()) << "a video shows once";
  EXPECT_EQ(Countdown(), "3");
  Seconds(1.1f);
  // The countdown rounds up: with 1.9 seconds left it reads 2.
  EXPECT_EQ(Countdown(), "2");
  // At 3.1 seconds the video has run out and the reward is earned, but the overlay stays until the
  // player closes it.
  Seconds(2);
  // Over: it says so, and its close control grows.
  EXPECT_EQ(Countdown(), "Reward earned!\nTap \u2715 to go on");
  EXPECT_GT(video_.overlay()->Find("Close")->localScale.x, 1.f);
  EXPECT_EQ(log_, "loaded opening earned ");
  PressClose();
  Seconds(0.1f);
  EXPECT_EQ(log_, "loaded opening earned closed ");
  EXPECT_EQ(scene_.root().Find("SponsorVideo"), nullptr) << "the overlay goes with the close";
}

TEST_F(SponsorVideoTest, ClosedEarlyItPaysNothing) {
  video_.Load();
  video_.Show();
  Seconds(1);
  PressClose();
  // Runs well past the three-second length, so a countdown still alive after the close would show
  // up as a late reward.
  Seconds(5);
  EXPECT_EQ(log_, "loaded opening closed ");
}

// The player's back key is the sponsor screen's close, as on a phone's video.
TEST_F(SponsorVideoTest, TheBackKeyClosesIt) {
  video_.Load();
  video_.Show();
  InputFrame back;
  back.backKeyDown = true;
  // The key is down for this one step only; the steps in Seconds carry empty input.
  scene_.Step(1.f / 30, back);
  Seconds(0.1f);
  EXPECT_EQ(log_, "loaded opening closed ");
  EXPECT_EQ(video_.overlay(), nullptr);
}

// Without a load there is neither an opening nor a closed event, only the failure, and no overlay
// is left behind.
TEST_F(SponsorVideoTest, ShowingWithoutALoadFails) {
  video_.Show();
  Seconds(0.1f);
  EXPECT_EQ(video_.overlay(), nullptr);
  EXPECT_EQ(log_, "failedToShow ");
}

}  // namespace
}  // namespace tolvar
