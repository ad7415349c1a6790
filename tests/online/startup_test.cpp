// The start-up chain: its three steps in order, where each failure parks it, the update
// dialog and the choice of the uid.
#include "online_game.h"
#include "presentation/store_pages.h"

namespace tolvar::testing {
namespace {

using StartupChain = OnlineGame;

const std::string kOwnVersion{BUILD_VERSION};

TEST_F(StartupChain, WalksVersionThenPlayerThenStageDataWhileTheIntroTargetRises) {
  // Nothing is answered on this cloud until the test calls Reply, so the state between two steps
  // can be looked at. One pending call at a time shows that a step is sent only after the one
  // before it was answered.
  OpenOnManualCloud("device-7");
  Start();
  ASSERT_EQ(cloud_.pending.size(), 1u);
  EXPECT_EQ(cloud_.Next().kind, "GetItem");
  EXPECT_EQ(cloud_.Next().function, "admin/serviceInfo");
  EXPECT_FLOAT_EQ(gm().introLoadingPercentile, 0);

  cloud_.Reply(true, ServiceInfoJson(kOwnVersion));
  EXPECT_FLOAT_EQ(gm().introLoadingPercentile, 0.33f);
  ASSERT_EQ(cloud_.pending.size(), 1u);
  EXPECT_EQ(cloud_.Next().function, "tolvar-user");
  // The second argument is the stored Facebook proof, empty here because nobody has signed in.
  EXPECT_EQ(cloud_.Next().payload, Func::GetUserRequest("device-7", "").payload);

  Entity::User user = NewPlayer("device-7");
  user.nick = "Kim";
  cloud_.Reply(true, ToJson(user));
  EXPECT_FLOAT_EQ(gm().introLoadingPercentile, 0.66f);
  EXPECT_EQ(gm().user, user);
  ASSERT_EQ(cloud_.pending.size(), 1u);
  EXPECT_EQ(cloud_.Next().function, "tolvar-leaderboard");
  // The nickname in this request comes from the player record just received, which is why the
  // stage data cannot be asked for earlier.
  EXPECT_EQ(cloud_.Next().payload, Func::GetLeaderBoardRequest("device-7", "Kim").payload);

  Entity::LeaderBoard board{{Board(1, 2, "0"), Board(2, 3)}};
  cloud_.Reply(true, ToJson(board));
  // The target goes 0, 0.33, 0.66 and then 1.5, past a full bar. The intro still shows at this
  // point and closes only as frames bring the bar up to the target.
  EXPECT_FLOAT_EQ(gm().introLoadingPercentile, 1.5f);
  EXPECT_EQ(gm().leaderBoard, board);
  EXPECT_TRUE(cloud_.pending.empty());

  EXPECT_TRUE(gm().introUi->activeSelf());
  Frames(15);
  EXPECT_TRUE(gm().isIntroLoadingComplete);
  EXPECT_FALSE(gm().introUi->activeSelf());
  EXPECT_EQ(app_->services().music->track(), "main");
  EXPECT_FALSE(gm().networkErrorUi->activeSelf());
}

struct FailedStep {
  const char* name;
  // Also picks the step that fails: 0 is the version, 1 the player, 2 the stage data.
  int answeredBefore;  // steps that succeed first
  bool unreadable;     // the step's answer arrives but is not its record
  const char* message;
  // The target reached by the last step that succeeded; a failing step must not move it.
  float introTarget;
  // Listed and named by this, not as a dump of its bytes.
  friend void PrintTo(const FailedStep& c, std::ostream* out) { *out << c.name; }
};

class StartupFailure : public OnlineGame, public ::testing::WithParamInterface<FailedStep> {};

TEST_P(StartupFailure, ParksTheChainAtTheErrorDialogAndRetryRunsThatStepAgain) {
  const FailedStep step = GetParam();
  OpenOnManualCloud("device-7");
  Start();
  // In the order the chain asks for them, so answers[i] is the good reply to step i. With
  // answeredBefore at 1, only the version is answered and the player request is the one left to
  // fail.
  const std::string answers[] = {ServiceInfoJson(kOwnVersion), ToJson(NewPlayer("device-7")), ToJson(Entity::LeaderBoard{})};
  for (int i = 0; i < step.answeredBefore; ++i) cloud_.Reply(true, answers[i]);
  // A copy, because Reply takes the call off the pending list and the retry is compared with it
  // below.
  const CloudCall failed = cloud_.Next();
  if (step.unreadable) cloud_.Reply(true, "{\"unexpected\": true}");
  else cloud_.Reply(false);

  EXPECT_TRUE(cloud_.pending.empty()) << "the chain must stop at the failed step";
  EXPECT_TRUE(gm().networkErrorUi->activeSelf());
  EXPECT_EQ(TextOf(gm().networkErrorUi, "GameObject/Panel/ErrorMessageBox/Text"),
            std::string(step.message) + "\nPlease check the network status.");
  EXPECT_FLOAT_EQ(gm().introLoadingPercentile, step.introTarget);
  // Far more frames than the intro needs after a full load, so a parked chain that still finished
  // would show here.
  Frames(60);
  EXPECT_FALSE(gm().isIntroLoadingComplete);
  EXPECT_TRUE(gm().introUi->activeSelf());

  Press(gm().networkErrorUi, "GameObject/Panel/Retry");
  EXPECT_FALSE(gm().networkErrorUi->activeSelf());
  ASSERT_EQ(cloud_.pending.size(), 1u);
  // Retry must repeat the same request, not restart the chain from the version.
  EXPECT_EQ(cloud_.Next().kind, failed.kind);
  EXPECT_EQ(cloud_.Next().function, failed.function);
  EXPECT_EQ(cloud_.Next().payload, failed.payload);
}

// PrintToStringParamName builds the test names through PrintTo, so each name has to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EachStep, StartupFailure,
                         ::testing::Values(FailedStep{"VersionFailed", 0, false, "Failed to get the game version.", 0},
                                           FailedStep{"VersionUnreadable", 0, true, "Failed to get the game version.", 0},
                                           FailedStep{"PlayerFailed", 1, false, "Failed to get the user info.", 0.33f},
                                           FailedStep{"PlayerUnreadable", 1, true, "Failed to get the user info.", 0.33f},
                                           FailedStep{"StageDataFailed", 2, false, "Failed to get the stage data.", 0.66f},
                                           FailedStep{"StageDataUnreadable", 2, true, "Failed to get the stage data.",
                                                      0.66f}),
                         ::testing::PrintToStringParamName());

TEST_F(StartupChain, AFailedStageLoadLeavesTheProfileShown) {
  OpenOnManualCloud("device-7");
  Start();
  Entity::User user = NewPlayer("device-7");
  // The labels are shortened forms: 1234 coins read "1.2K", and 7 stars read "7/20".
  user.coin = 1234, user.star = 7, user.life = 3;
  cloud_.Reply(true, ServiceInfoJson(kOwnVersion));
  cloud_.Reply(true, ToJson(user));
  cloud_.Reply(false);
  EXPECT_EQ(gm().coinLabel->Get<TextLabel>()->text, "1.2K");
  EXPECT_EQ(gm().starLabel->Get<TextLabel>()->text, "7/20");
  EXPECT_EQ(gm().lifeLabelList.front()->Get<TextLabel>()->text, "3");
}

TEST_F(StartupChain, ANewerVersionHoldsStartUpAtTheUpdateDialog) {
  OpenOnManualCloud("device-7");
  Start();
  cloud_.Reply(true, ServiceInfoJson("99.001"));
  // No player request goes out while the dialog is open, although the answered version step has
  // already raised the target to 0.33.
  EXPECT_TRUE(cloud_.pending.empty());
  EXPECT_TRUE(gm().updateUi->activeSelf());
  EXPECT_EQ(TextOf(gm().updateUi, "GameObject/Panel/Small bg/CurrentVersionLabel"), kOwnVersion);
  EXPECT_EQ(TextOf(gm().updateUi, "GameObject/Panel/Small bg/LastestVersionLabel"), "99.001");
  EXPECT_EQ(SoundsPlayed().back(), "PlayOpenPopup");
  EXPECT_FLOAT_EQ(gm().introLoadingPercentile, 0.33f);

  gm().GoToPlayStore();
  ASSERT_EQ(app_->device().openedLinks.size(), 1u);
  EXPECT_EQ(app_->device().openedLinks.front(), kGameStorePage);
  // Opening the store does not count as a decision; the dialog stays until the player goes on.
  EXPECT_TRUE(gm().updateUi->activeSelf());

  // Going on without the update enters the chain at the player step, so the version is not asked
  // for a second time.
  gm().LoadUserData();
  EXPECT_FALSE(gm().updateUi->activeSelf());
  ASSERT_EQ(cloud_.pending.size(), 1u);
  EXPECT_EQ(cloud_.Next().function, "tolvar-user");
}

TEST_F(StartupChain, AnEqualOrOlderVersionGoesOnToThePlayerRecord) {
  // The own version with a "0" appended would be the greater one if the texts were compared, yet
  // it must not count as newer.
  for (const std::string& version : {kOwnVersion, kOwnVersion + "0", std::string("0.999")}) {
    SCOPED_TRACE(version);
    OpenOnManualCloud("device-7");
    Start();
    cloud_.Reply(true, ServiceInfoJson(version));
    EXPECT_FALSE(gm().updateUi->activeSelf());
    ASSERT_EQ(cloud_.pending.size(), 1u);
    EXPECT_EQ(cloud_.Next().function, "tolvar-user");
    // The fixture's cloud outlives the app, so the unanswered call is dropped before the app that
    // made it, and the next version starts with an empty list.
    cloud_.pending.clear();
    app_.reset();
  }
}

TEST_F(StartupChain, TheStoredUidComesBeforeTheDeviceIdentifier) {
  OpenOnManualCloud("device-7");
  // Written between opening and Start, since the uid is chosen from the settings during start-up.
  settings().SetString("uid", "linked-account");
  settings().SetString("facebookId", "fb-token");
  Start();
  cloud_.Reply(true, ServiceInfoJson(kOwnVersion));
  EXPECT_EQ(gm().uid, "linked-account");
  // The stored facebookId travels with the request as the proof, next to the stored uid.
  EXPECT_EQ(cloud_.Next().payload, Func::GetUserRequest("linked-account", "fb-token").payload);
}

// Builds before lives stopped at 0 could store -1; the record loads with 0, which the
// backend accepts again on the next save.
TEST_F(StartupChain, ANegativeStoredLifeCountLoadsAsZero) {
  OpenOnManualCloud("device-7");
  Start();
  cloud_.Reply(true, ServiceInfoJson(kOwnVersion));
  Entity::User user = NewPlayer("device-7");
  user.life = -1;
  cloud_.Reply(true, ToJson(user));
  EXPECT_EQ(gm().user.life, 0);
}

TEST_F(StartupChain, WithoutAnyUidTheGameQuitsAndAsksNothing) {
  OpenOnManualCloud("device-7");
  // Swapped in before Start, so start-up finds neither a stored uid nor a device identifier. It
  // then quits before sending even the version request.
  app_->services().device = &deviceWithoutIdentifier_;
  Start();
  EXPECT_TRUE(deviceWithoutIdentifier_.quitRequested());
  EXPECT_TRUE(cloud_.pending.empty());
}

}  // namespace
}  // namespace tolvar::testing
