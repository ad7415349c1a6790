// The network error dialog for each error type, and the lost-data dialog behind the saves.
#include "online_game.h"

namespace tolvar::testing {
namespace {

// Paths are looked up from the dialog's own object. The message and the close button are read on
// both the error dialog and the lost-data dialog, so both panels have to keep this layout.
constexpr const char* kMessage = "GameObject/Panel/ErrorMessageBox/Text";
constexpr const char* kRetry = "GameObject/Panel/Retry";
constexpr const char* kClose = "GameObject/Panel/Close";

// What a press of Close must lead to: a quit request to the device, the lost-data dialog in place
// of the error dialog, or neither dialog left open.
enum class CloseLeads { Quit, LostData, NameChangeClosed };

struct ErrorType {
  const char* type;
  const char* message;
  // Empty when the type's Retry is not pressed here; the test then goes straight to Close.
  const char* retriedKind;      // the call Retry sends
  const char* retriedFunction;  // its function, "uid/ctg", or empty for an item save
  CloseLeads close;
  // Listed and named by this, not as a dump of its bytes.
  friend void PrintTo(const ErrorType& c, std::ostream* out) { *out << c.type; }
};

class NetworkErrorDialog : public OnlineGame, public ::testing::WithParamInterface<ErrorType> {
 protected:
  void SetUp() override {
    BootToMenu(NewPlayer("device-7"));
    // No level is played in these tests, so the record a game result would leave behind is put in
    // by hand.
    gm().myRecord = Entity::Record{"device-7", "lb3", "Kim", 20};
  }
};

TEST_P(NetworkErrorDialog, ShowsItsMessageRetriesItsOperationOnceAndClosesByType) {
  const ErrorType e = GetParam();
  // Opened twice: the second opening replaces the actions of the first.
  gm().OpenNetworkErrorPopup(e.type);
  // Press runs every listener of a button. If this opening added its actions to those of the
  // first, one Retry would put two calls in the queue and the size check below would fail.
  gm().OpenNetworkErrorPopup(e.type);
  EXPECT_TRUE(gm().networkErrorUi->activeSelf());
  EXPECT_FALSE(gm().lostDataUi->activeSelf());
  EXPECT_EQ(TextOf(gm().networkErrorUi, kMessage), std::string(e.message) + "\nPlease check the network status.");
  EXPECT_EQ(SoundsPlayed().back(), "PlayOpenPopup");

  if (e.retriedKind[0]) {
    Press(gm().networkErrorUi, kRetry);
    EXPECT_FALSE(gm().networkErrorUi->activeSelf());
    EXPECT_EQ(SoundsPlayed().back(), "PlayClosePopup");
    ASSERT_EQ(cloud_.pending.size(), 1u) << "Retry runs the operation once per press";
    EXPECT_EQ(cloud_.Next().kind, e.retriedKind);
    EXPECT_EQ(cloud_.Next().function, e.retriedFunction);
    // The retried call is dropped without an answer, so neither its success nor its failure moves
    // the dialogs. Retry has closed the error dialog, so it is opened again for the Close check.
    cloud_.pending.clear();
    gm().OpenNetworkErrorPopup(e.type);
  }

  Press(gm().networkErrorUi, kClose);
  switch (e.close) {
    case CloseLeads::Quit:
      EXPECT_TRUE(app_->device().quitRequested());
      break;
    case CloseLeads::LostData:
      EXPECT_FALSE(app_->device().quitRequested());
      EXPECT_FALSE(gm().networkErrorUi->activeSelf());
      EXPECT_TRUE(gm().lostDataUi->activeSelf());
      break;
    case CloseLeads::NameChangeClosed:
      EXPECT_FALSE(app_->device().quitRequested());
      EXPECT_FALSE(gm().networkErrorUi->activeSelf());
      EXPECT_FALSE(gm().lostDataUi->activeSelf());
      break;
  }
  // The queue was emptied after Retry, so this shows that Close sends nothing by itself.
  EXPECT_TRUE(cloud_.pending.empty());
}

// The fourth value is what ManualCloud notes as the function: the name for an Invoke, uid and ctg
// joined by a slash for a GetItem, and nothing for a PutItem. Both stage loads share one message
// and one call and differ only in their type.
INSTANTIATE_TEST_SUITE_P(
    EveryType, NetworkErrorDialog,
    ::testing::Values(
        ErrorType{"loadAppVersion", "Failed to get the game version.", "GetItem", "admin/serviceInfo", CloseLeads::Quit},
        ErrorType{"loadUserData", "Failed to get the user info.", "Invoke", "tolvar-user", CloseLeads::Quit},
        ErrorType{"loadStageFirst", "Failed to get the stage data.", "Invoke", "tolvar-leaderboard", CloseLeads::Quit},
        ErrorType{"loadStageReload", "Failed to get the stage data.", "Invoke", "tolvar-leaderboard", CloseLeads::Quit},
        ErrorType{"saveMyRecordToDb", "Failed to save my game record to database.", "PutItem", "",
                  CloseLeads::LostData},
        ErrorType{"saveMyRecordToCache", "Failed to save my game record to cache server.", "Invoke",
                  "tolvar-score-to-cache", CloseLeads::LostData},
        ErrorType{"saveUserInfoToDb", "Failed to save user info to database.", "PutItem", "", CloseLeads::LostData},
        // The nickname change belongs to the sign-in flow; only its dialog is checked here.
        ErrorType{"changeUserNick", "Failed to change user nickname.", "", "", CloseLeads::NameChangeClosed}),
    ::testing::PrintToStringParamName());

using LostDataDialog = OnlineGame;

TEST_F(LostDataDialog, AsksBeforeGivingUpAndItsBackButtonReturnsToTheErrorDialog) {
  BootToMenu(NewPlayer("device-7"));
  // From the second round on, the lost-data dialog is already open when the error opens again.
  // Three rounds would leave three sets of actions if openings added up.
  for (int opening = 0; opening < 3; ++opening) {
    gm().OpenNetworkErrorPopup("saveUserInfoToDb");
    Press(gm().networkErrorUi, kClose);
  }
  EXPECT_TRUE(gm().lostDataUi->activeSelf());
  EXPECT_EQ(TextOf(gm().lostDataUi, kMessage), "Then the game result is lost.\nAre you sure?");
  EXPECT_EQ(TextOf(gm().lostDataUi, "GameObject/Panel/Quit/Text"), "GoToMain");

  // The same path as the error dialog's Close, but here it is the way back: the error dialog
  // returns with the message of the type it was opened for.
  Press(gm().lostDataUi, kClose);
  EXPECT_FALSE(gm().lostDataUi->activeSelf());
  EXPECT_TRUE(gm().networkErrorUi->activeSelf());
  EXPECT_EQ(TextOf(gm().networkErrorUi, kMessage),
            "Failed to save user info to database.\nPlease check the network status.");
  Press(gm().networkErrorUi, kRetry);
  // One call after three openings and a trip through the lost-data dialog.
  EXPECT_EQ(cloud_.pending.size(), 1u);
}

TEST_F(LostDataDialog, GoToMainAbandonsTheSaveAndReloadsTheStageDataOnce) {
  BootToMenu(NewPlayer("device-7"));
  gm().OpenNetworkErrorPopup("saveMyRecordToDb");
  Press(gm().networkErrorUi, kClose);
  // One trip back and forth first, so the lost-data dialog is opened twice before its Quit button
  // is pressed.
  Press(gm().lostDataUi, kClose);
  Press(gm().networkErrorUi, kClose);
  Press(gm().lostDataUi, "GameObject/Panel/Quit");
  EXPECT_FALSE(gm().lostDataUi->activeSelf());
  EXPECT_FALSE(gm().networkErrorUi->activeSelf());
  // A single call, and it is the leaderboard request: the abandoned record is not sent again, and
  // the second opening did not double the reload.
  ASSERT_EQ(cloud_.pending.size(), 1u);
  EXPECT_EQ(cloud_.Next().function, "tolvar-leaderboard");
}

}  // namespace
}  // namespace tolvar::testing
