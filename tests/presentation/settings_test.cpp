// The settings panel, its two switches, the background notification and the shell, in the
// real scene on the embedded backend; and the desktop's notification schedule on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/game_manager.h"
#include "platform/desktop_notifications.h"
#include "presentation/notify_manager.h"
#include "presentation/store_pages.h"
#include "presentation/toggle_controller.h"
#include "support/game_harness.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// Paths below settingUi, as Switch looks them up.
constexpr const char* kMusicSwitch = "GameObject/Panel/Small bg/ToggleMusic";
constexpr const char* kSoundSwitch = "GameObject/Panel/Small bg/ToggleSound";

class SettingsTest : public testing::GameHarness {
 protected:
  // Opens the game; `preset` writes the settings store before the scene exists.
  void Launch(const std::function<void(SettingsStore&)>& preset = {}, bool googleSignsIn = true) {
    GameOptions options = Options();
    options.deviceId = "device-1";
    Open(options);
    // An ASSERT that fails inside a helper returns from that helper alone, so Launch has to look
    // for the failure itself before it goes on.
    if (HasFatalFailure()) return;
    if (preset) preset(settings());
    // Has to be set before LoadScene, because the game tries to sign in to Google during the
    // launch.
    if (!googleSignsIn) app_->playGames().nextError = "no account on this device";
    LoadScene();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntilMenu());
  }
  ToggleController& Switch(const char* path) {
    GameObject* object = gm().settingUi->Find(path);
    EXPECT_NE(object, nullptr) << path;
    return *object->Get<ToggleController>();
  }
  float PanelHeight() { return gm().settingUi->Find("GameObject/Panel")->rect->sizeDelta.y; }
  float Knob(ToggleController& s) { return s.handle->rect->anchoredPosition.x; }
  float OffAlpha(ToggleController& s) { return s.toggleOffBg->Get<OpacityGroup>()->alpha; }
};

TEST_F(SettingsTest, ThePanelFollowsTheNicknameFlagAndBothSignIns) {
  struct Case {
    int isNkCg;
    bool facebook, google;
    bool nickButton;
    float height;
    const char* facebookCaption;
    const char* googleCaption;
  };
  // The nickname button shows for a flag of 0 or -1 and is hidden for 1 and 3. Hiding it takes the
  // panel from 722 down to 563. The two sign-ins vary separately, so each caption is seen in both
  // states.
  const Case cases[] = {
      {0, false, false, true, 722, "Connect with Facebook", "Login Google"},
      {-1, true, true, true, 722, "Logout", "Logout Google"},
      {1, true, false, false, 563, "Logout", "Login Google"},
      {3, false, true, false, 563, "Connect with Facebook", "Logout Google"},
  };
  for (const Case& c : cases) {
    Launch([&](SettingsStore& s) { s.SetString("facebookUid", c.facebook ? "facebook:ana" : ""); }, c.google);
    // Written after the launch and before the panel opens, since opening is what applies the flag.
    gm().user.isNkCg = c.isNkCg;
    gm().OnSettingUi();
    EXPECT_EQ(gm().nickChangeBtn->activeSelf(), c.nickButton) << c.isNkCg;
    EXPECT_EQ(PanelHeight(), c.height) << c.isNkCg;
    EXPECT_EQ(gm().settingUi->Find("GameObject/Panel")->rect->anchorMin.y, 0.5f) << "anchors kept";
    EXPECT_EQ(Text(gm().facebookLoginLabel), c.facebookCaption);
    EXPECT_EQ(Text(gm().googleLoginLabel), c.googleCaption);
    // This caption lies at another path than facebookLoginLabel and stays the same even when that
    // label says "Logout".
    EXPECT_EQ(Text(gm().settingUi->Find("GameObject/Panel/SignInFaceBook/Text")), "Connect with Facebook");
    EXPECT_TRUE(app_->scene().IsDrawn(*gm().settingUi));
    gm().OffSettingUi();
    EXPECT_FALSE(gm().settingUi->activeSelf());
    // Ends this game before the next case launches its own.
    CloseAndForget();
  }
}

TEST_F(SettingsTest, GoogleSignsInAtLaunchAndTheControlSignsOutAndInAgain) {
  Launch();
  EXPECT_EQ(settings().GetString("googleUid", ""), "playgames:player");
  gm().OnSettingUi();
  gm().GoogleLoginOrLogout();
  // The default "x" tells a stored empty value from a missing key, which would return "x".
  EXPECT_EQ(settings().GetString("googleUid", "x"), "");
  EXPECT_EQ(Text(gm().googleLoginLabel), "Login Google");
  gm().GoogleLoginOrLogout();
  // Signing out showed at once; signing in gets two frames to finish before the caption is read.
  Frames(2);
  EXPECT_EQ(Text(gm().googleLoginLabel), "Logout Google");
}

TEST_F(SettingsTest, OpeningOverARunningStageHoldsItsClock) {
  Launch();
  // An active gameUi together with isReady makes this a running stage as far as the panel is
  // concerned.
  gm().gameUi->SetActive(true);
  gm().isReady = true;
  gm().OnSettingUi();
  EXPECT_FALSE(gm().isReady);
  gm().OffSettingUi();
  EXPECT_TRUE(gm().isReady);

  gm().gameUi->SetActive(false);
  gm().isReady = false;
  gm().OnSettingUi();
  gm().OffSettingUi();
  // Closing the panel must not simply set isReady, or the clock would run in the menu.
  EXPECT_FALSE(gm().isReady) << "no stage, nothing to resume";
}

TEST_F(SettingsTest, AFreshInstallStartsWithBothSwitchesOn) {
  Launch();
  gm().OnSettingUi();
  // The switches take up their positions in a frame after the panel opens, so they are read after
  // this.
  Frames();
  for (const char* path : {kMusicSwitch, kSoundSwitch}) {
    ToggleController& s = Switch(path);
    EXPECT_TRUE(s.isOn) << path;
    // The frame is 300 wide, the knob 70, 6 in from the edge.
    EXPECT_FLOAT_EQ(s.onPosX, 300 * 0.5f - 70 * 0.5f - 6);
    // The two ends mirror each other around the centre: 150 - 35 - 6 gives 109 for on and -109 for
    // off.
    EXPECT_FLOAT_EQ(s.offPosX, -s.onPosX);
    EXPECT_FLOAT_EQ(Knob(s), s.onPosX);
    EXPECT_TRUE(s.toggleOnBg->activeSelf() && s.onIcon->activeSelf());
    EXPECT_FALSE(s.toggleOffBg->activeSelf() || s.offIcon->activeSelf());
  }
}

TEST_F(SettingsTest, ASwitchTappedTwiceWhileMovingChangesOnceWhenTheKnobArrives) {
  Launch();
  gm().OnSettingUi();
  Frames();
  ToggleController& music = Switch(kMusicSwitch);
  music.Switching();
  // Two frames leave the knob on its way, so the checks below see a switch in motion.
  Frames(2);
  EXPECT_TRUE(music.switching);
  // The stored number is a mute flag: 0 means playing and 1 means muted, the reverse of isOn.
  EXPECT_EQ(settings().GetInt("MUSIC", 0), 0) << "nothing changes at the tap";
  EXPECT_FALSE(app_->services().music->mute);
  EXPECT_GT(OffAlpha(music), 0.f);
  EXPECT_LT(Knob(music), music.onPosX);
  // The second tap falls within the movement and must be dropped. If it counted, the switch would
  // not end in the off state checked below.
  music.Switching();
  Frames(10);
  EXPECT_FALSE(music.switching);
  EXPECT_FALSE(music.isOn);
  EXPECT_EQ(ToggleController::t, 0.f);
  EXPECT_EQ(settings().GetInt("MUSIC", 0), 1);
  EXPECT_TRUE(app_->services().music->mute);
  EXPECT_FLOAT_EQ(Knob(music), music.offPosX);
  // The fade takes its last step before the knob's, so it stops one step short of the end.
  EXPECT_NEAR(OffAlpha(music), 1.f, 0.15f);
  EXPECT_EQ(settings().GetInt("SOUND", 0), 0) << "the other switch is untouched";

  music.Switching();
  Frames(10);
  EXPECT_TRUE(music.isOn);
  // The default is 1 here, so the check passes on a 0 that was really written and not on a missing
  // key.
  EXPECT_EQ(settings().GetInt("MUSIC", 1), 0);
  EXPECT_FALSE(app_->services().music->mute);
  EXPECT_FLOAT_EQ(Knob(music), music.onPosX);
  EXPECT_NEAR(OffAlpha(music), 0.f, 0.15f);
}

TEST_F(SettingsTest, AnyStoredNonZeroStartsOffAndSwitchingOnStoresZero) {
  Launch([](SettingsStore& s) { s.SetInt("SOUND", 5); });
  // The stored mute is applied during the launch, before the panel has been opened.
  EXPECT_TRUE(app_->services().sound->mute);
  gm().OnSettingUi();
  Frames();
  ToggleController& sound = Switch(kSoundSwitch);
  EXPECT_FALSE(sound.isOn);
  EXPECT_FLOAT_EQ(Knob(sound), sound.offPosX);
  sound.Switching();
  Frames(10);
  EXPECT_TRUE(sound.isOn);
  // Switching on writes a plain 0, whatever non-zero number was there; the default of 5 would give
  // away a missing key.
  EXPECT_EQ(settings().GetInt("SOUND", 5), 0);
  EXPECT_FALSE(app_->services().sound->mute);
}

TEST_F(SettingsTest, TwoSwitchesMovingTogetherEachApplyTheirOwnChange) {
  Launch();
  gm().OnSettingUi();
  Frames();
  // Both are tapped before the next frame, so their movements run over the same frames. Each must
  // still write its own key and mute its own player.
  Switch(kMusicSwitch).Switching();
  Switch(kSoundSwitch).Switching();
  Frames(10);
  EXPECT_EQ(settings().GetInt("MUSIC", 0), 1);
  EXPECT_EQ(settings().GetInt("SOUND", 0), 1);
  EXPECT_TRUE(app_->services().music->mute);
  EXPECT_TRUE(app_->services().sound->mute);
}

TEST_F(SettingsTest, TheSwitchFollowsTheStoredMuteEvenWhenItChangedMeanwhile) {
  Launch();
  gm().OnSettingUi();
  Frames();
  // The switch still shows on while the store already says muted.
  settings().SetInt("MUSIC", 1);  // written by something else after the switch was made
  ToggleController& music = Switch(kMusicSwitch);
  music.Switching();
  Frames(10);
  EXPECT_FALSE(music.isOn);
  // Flipping the stored value would have given 0 here, with music playing under a switch that
  // shows off. The value has to come from the switch's new state.
  EXPECT_EQ(settings().GetInt("MUSIC", 0), 1);
  EXPECT_TRUE(app_->services().music->mute) << "what plays matches what is stored";
}

TEST_F(SettingsTest, ReturningWithinFourDaysLeavesNoNotificationStayingAwayShowsIt) {
  Launch();
  RecordingNotifications& n = app_->notifications();
  Scene& scene = app_->scene();
  // Going to the background is what schedules the notification.
  scene.BroadcastApplicationPause(true);
  ASSERT_EQ(n.pending().size(), 1u);
  const ScheduledNotification due = n.pending().front();
  EXPECT_EQ(due.title, "Rank change");
  EXPECT_EQ(due.text, "Check out my changed rank");
  // Four days counted from the moment of the pause, 345600 seconds.
  EXPECT_EQ(due.fireAtUnix, app_->manualClock()->NowUnix() + 4 * 24 * 3600);
  EXPECT_EQ(due.smallIcon, "star");
  EXPECT_EQ(due.color, (Color{0.5f, 0.5f, 0.5f, 1}).ToHtml());

  // One minute before the notification is due, so it is still pending when the player returns, and
  // the return has to remove it.
  app_->manualClock()->Advance(4 * 24 * 3600 - 60);
  scene.BroadcastApplicationPause(false);
  EXPECT_TRUE(n.pending().empty());

  scene.BroadcastApplicationPause(true);
  scene.BroadcastApplicationPause(true);  // two in a row still leave one
  ASSERT_EQ(n.pending().size(), 1u);
  app_->manualClock()->Advance(4 * 24 * 3600);
  // The clock now stands exactly at the due time, so the comparison has to allow equality.
  EXPECT_LE(n.pending().front().fireAtUnix, app_->manualClock()->NowUnix()) << "due after four days away";
}

// A phone quits on a second back and opens the maker's store page from both controls that
// name it; a desktop's Escape cancels the prompt, and with no store to open they are not shown.
TEST_F(SettingsTest, TheShellFollowsWhatThePlatformDoes) {
  for (const bool phone : {true, false}) {
    SCOPED_TRACE(phone ? "phone" : "desktop");
    CloseAndForget();
    Launch([&](SettingsStore&) {
      app_->services().backKeyQuitsFromPrompt = phone;
      if (phone) app_->services().opensStorePages = true;  // said by a platform; none does unasked
    });
    struct Link {
      GameObject* panel;
      const char* path;
    };
    for (const Link& link : {Link{gm().settingUi, "GameObject/Panel/Shell/MoreGame"},
                             Link{gm().coinShopUi, "GameObject/Panel/Scroll/Viewport/Contents/More"}}) {
      link.panel == gm().settingUi ? gm().OnSettingUi() : gm().OpenCoinShop();
      Frames();
      GameObject* control = link.panel->Find(link.path);
      ASSERT_NE(control, nullptr) << link.path;
      EXPECT_EQ(scene().IsDrawn(*control), phone) << link.path;
      if (phone) {
        const size_t opened = app_->device().openedLinks.size();
        std::string why;
        EXPECT_TRUE(driver().Tap(control, why)) << why;
        ASSERT_EQ(app_->device().openedLinks.size(), opened + 1) << link.path;
        EXPECT_EQ(app_->device().openedLinks.back(), kMakerStorePage);
      }
      link.panel == gm().settingUi ? gm().OffSettingUi() : gm().CloseCoinShop();
    }

    InputFrame back;
    back.backKeyDown = true;
    app_->Frame(GameDriver::kFrameSeconds, back);
    ASSERT_TRUE(gm().exitPopupUi->activeSelf());
    app_->Frame(GameDriver::kFrameSeconds, back);
    EXPECT_EQ(app_->device().quitRequested(), phone);
    if (!phone) {
      EXPECT_FALSE(gm().exitPopupUi->activeSelf()) << "Escape cancels the prompt";
    }
  }
  gm().QuitGame();
  EXPECT_TRUE(app_->device().quitRequested());
}

// ---- the desktop's schedule ----

class DesktopNotificationsTest : public ::testing::Test {
 protected:
  // Removes the folder after each test, so no schedule file is left for the next one.
  ~DesktopNotificationsTest() override { fs::remove_all(folder_); }
  std::unique_ptr<DesktopNotifications> Open() {
    // Each call makes a new object on the same folder, clock and line list, as a restart of the
    // game would.
    return std::make_unique<DesktopNotifications>(folder_, clock_, [this](const std::string& l) { lines_.push_back(l); });
  }
  // The process id keeps test runs that happen at the same time out of each other's folder.
  const fs::path folder_ = fs::temp_directory_path() / ("tolvar-desktop-notify-" + std::to_string(::getpid()));
  ManualClock clock_{1767225600};
  std::vector<std::string> lines_;
};

TEST_F(DesktopNotificationsTest, AScheduledNotificationSurvivesAndIsReportedOnceWhenDue) {
  fs::create_directories(folder_);
  // The temporary object is gone at the end of this statement, so what a later Open finds must
  // have come from the disk.
  Open()->Schedule({"Rank change", "Check out my changed rank", "star", "#808080", 0}, 4 * 24 * 3600);

  clock_.Advance(3 * 24 * 3600);
  EXPECT_EQ(Open()->pending().size(), 1u) << "not due yet, still kept";
  EXPECT_TRUE(lines_.empty());

  // Three days and one more make exactly the four of the delay, so being due includes the moment
  // itself.
  clock_.Advance(24 * 3600);
  // Opening reports what is due through the callback and drops it from the schedule.
  EXPECT_TRUE(Open()->pending().empty());
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_.front(), "notification: Rank change - Check out my changed rank");
  // Opened for its effect alone: a notification still in the file would add a second line.
  Open();
  EXPECT_EQ(lines_.size(), 1u) << "shown once";
}

TEST_F(DesktopNotificationsTest, CancellingClearsTheFileAndABrokenFileStartsAfresh) {
  fs::create_directories(folder_);
  auto n = Open();
  n->Schedule({"a", "b", "star", "#808080", 0}, 10);
  n->CancelAll();
  // Ten seconds past the due time, so an entry that outlived CancelAll would be reported by the
  // next Open.
  clock_.Advance(20);
  EXPECT_TRUE(Open()->pending().empty());
  EXPECT_TRUE(lines_.empty());

  // The temporary stream closes at the end of the statement, so the text is on disk before Open
  // reads it.
  std::ofstream(folder_ / "notifications.json") << "{not json";
  EXPECT_TRUE(Open()->pending().empty());
  ASSERT_EQ(lines_.size(), 1u);
  // The one line names the file that could not be read, and the schedule goes on empty.
  EXPECT_NE(lines_.front().find("notifications.json"), std::string::npos);
}

}  // namespace
}  // namespace tolvar
