// The one-time nickname change: the checks on the device, each answer of the backend, and
// what the accepted name reaches (the cache, the next leaderboard request, the next save).
#include "online_game.h"
#include "presentation/message_handler.h"
#include "presentation/multi_text.h"

namespace tolvar::testing {
namespace {

class NicknameChange : public OnlineGame {
 protected:
  // isNkCg is 0 while the change is still open to the player and 1 once it is used. The settings
  // are opened first because they are what must be showing when the name changer closes.
  void Boot(int isNkCg = 0) {
    Entity::User user = NewPlayer("device-7");
    user.isNkCg = isNkCg;
    BootToMenu(user);
    gm().OnSettingUi();
    gm().OpenNameChanger();
  }
  // Calls ChangeNick directly instead of pressing the button, so the locked state of the button
  // plays no part here.
  void Enter(const std::string& nick) {
    Child(gm().nameChangeUi, "GameObject/Panel/InputField").Get<InputField>()->text = nick;
    gm().ChangeNick();
  }
  std::string Message() { return MessageHandler::_instance->prevText; }
  // Lets the message on screen fade out, so the next one shows.
  void ClearMessage() {
    Frames(200);
    ASSERT_EQ(Message(), "");
  }
  // Not the opposite of ButtonsLocked: with only one of the two buttons locked, both functions
  // return false, so a half-locked panel fails either check.
  bool ButtonsClickable() {
    return Child(gm().nameChangeUi, "GameObject/Panel/ChangeName").Get<Button>()->interactable &&
           Child(gm().nameChangeUi, "GameObject/Panel/Close").Get<Button>()->interactable;
  }
  bool ButtonsLocked() {
    return !Child(gm().nameChangeUi, "GameObject/Panel/ChangeName").Get<Button>()->interactable &&
           !Child(gm().nameChangeUi, "GameObject/Panel/Close").Get<Button>()->interactable;
  }
  // Code 0 accepts the name and 1 refuses it; data lists the boards that the cache is told about
  // after an acceptance.
  static std::string ResultJson(int code, const std::string& msg, std::vector<std::string> data = {}) {
    return ToJson(Entity::Result{code, msg, std::move(data)});
  }
};

// The length is counted in 16-bit units, from 4 to 12 inclusive. "Kim" has 3 and is refused,
// "Kimberly-Ann" has 12 and is sent, and one more character makes 13. Three emoji pass with 6
// units though they are only three characters, while a letter and six emoji make 1 + 6 * 2 = 13.
TEST_F(NicknameChange, OnlyFourToTwelveCharactersAreSent) {
  Boot();
  struct Case {
    std::string nick;
    bool sent;
  };
  const Case cases[] = {
      {"Kim", false}, {"Kimberly-Ann1", false}, {"", false},    {"Kimi", true},
      {"Kimberly-Ann", true},
      {"\xC3\x89lodie", true},                              // six characters in eight bytes
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", true},  // three emoji: six 16-bit units
      {"a\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
       false},  // seven characters, but thirteen 16-bit units
  };
  for (const Case& c : cases) {
    // A message still on screen would hold back the next one, and the check would then read the
    // old text.
    ClearMessage();
    Enter(c.nick);
    if (!c.sent) {
      EXPECT_TRUE(cloud_.pending.empty()) << c.nick;
      EXPECT_EQ(Message(), MultiText::lm->NickLength()) << c.nick;
      EXPECT_TRUE(ButtonsClickable());
      continue;
    }
    ASSERT_EQ(cloud_.pending.size(), 1u) << c.nick;
    EXPECT_EQ(cloud_.Next().function, "tolvar-user-name-change");
    EXPECT_EQ(cloud_.Next().payload, Func::GetUserNameChangeRequest("device-7", c.nick).payload);
    EXPECT_EQ(Message(), "Please wait..");
    EXPECT_TRUE(ButtonsLocked());
    // Refused on purpose: an accepted name would use up the one change, and the remaining cases
    // could not be sent.
    cloud_.Reply(true, ResultJson(1, "Taken"));
  }
}

TEST_F(NicknameChange, AChangedNicknameIsNotChangedAgain) {
  Boot(1);
  Enter("ValidName");
  // The check is made on the device, so not even a request goes out.
  EXPECT_TRUE(cloud_.pending.empty());
  EXPECT_EQ(Message(), "You have already changed your name");
}

TEST_F(NicknameChange, ARefusalShowsTheBackendsMessageAndAllowsAnotherTry) {
  Boot();
  Enter("Kimberly");
  cloud_.Reply(true, ResultJson(1, "That nickname is already taken."));
  EXPECT_EQ(Message(), "That nickname is already taken.");
  // A refusal leaves the profile untouched and the panel open, and it starts none of the calls
  // that follow an accepted name.
  EXPECT_EQ(gm().user.nick, "Kim");
  EXPECT_EQ(gm().user.isNkCg, 0);
  EXPECT_TRUE(ButtonsClickable());
  EXPECT_TRUE(gm().nameChangeUi->activeSelf());
  EXPECT_TRUE(cloud_.pending.empty());
}

TEST_F(NicknameChange, AnAcceptedNameReachesTheCacheTheLeaderboardAndTheNextSave) {
  Boot();
  Enter("Kimberly");
  // An acceptance starts a chain in which each call waits for the answer to the one before: first
  // the cache, then the leaderboard.
  cloud_.Reply(true, ResultJson(0, "Your nickname is now Kimberly.", {"lb1", "lb7"}));
  EXPECT_EQ(gm().user.nick, "Kimberly");
  EXPECT_EQ(gm().user.isNkCg, 1);
  ASSERT_EQ(cloud_.pending.size(), 1u);
  // The cache gets both the old and the new name, with the boards joined by a comma.
  EXPECT_EQ(cloud_.Next().payload, Func::GetScoreToCache_NameChange("device-7", "Kim", "Kimberly", "lb1,lb7").payload);
  cloud_.Reply(false);  // the cache failing is only logged
  ASSERT_EQ(cloud_.pending.size(), 1u);
  EXPECT_EQ(cloud_.Next().payload, Func::GetLeaderBoardRequest("device-7", "Kimberly").payload);
  Entity::LeaderBoard board{{Board(1, 0, "0")}};
  cloud_.Reply(true, ToJson(board));
  EXPECT_EQ(gm().leaderBoard, board);
  EXPECT_EQ(Message(), "Your nickname is now Kimberly.");
  EXPECT_FALSE(gm().nameChangeUi->activeSelf());
  EXPECT_TRUE(gm().settingUi->activeSelf());
  EXPECT_FALSE(gm().nickChangeBtn->activeSelf()) << "the change control is gone";
  EXPECT_TRUE(cloud_.pending.empty()) << "no save right after the change";

  // Level 0 saves the profile without a clear, which is enough to see that the new name and the
  // used-up change go out with the next save.
  gm().SaveUserInfo(0);
  ASSERT_EQ(cloud_.pending.size(), 1u);
  const Decoded<Entity::Info> saved = FromJson<Entity::Info>(cloud_.Next().payload);
  ASSERT_TRUE(saved) << saved.error;
  EXPECT_EQ(saved.value->nick, "Kimberly");
  EXPECT_EQ(saved.value->isNkCg, 1);
}

TEST_F(NicknameChange, AFailedLeaderboardAfterTheChangeKeepsTheNameAndTheOldBoard) {
  Entity::LeaderBoard before{{Board(3, 2)}};
  // Boot() would load an empty leaderboard, and then a board that was kept could not be told from
  // one that was lost.
  BootToMenu(NewPlayer("device-7"), before);
  gm().OnSettingUi();
  gm().OpenNameChanger();
  Enter("Kimberly");
  cloud_.Reply(true, ResultJson(0, "Done.", {}));
  // With no boards in the answer the cache is still called, with an empty list.
  EXPECT_EQ(cloud_.Next().payload, Func::GetScoreToCache_NameChange("device-7", "Kim", "Kimberly", "").payload);
  cloud_.Reply(true);
  // This answers the leaderboard request. Its failure still ends the change: the backend's message
  // shows and the panel closes.
  cloud_.Reply(false);
  EXPECT_EQ(gm().user.nick, "Kimberly");
  EXPECT_EQ(gm().leaderBoard, before);
  EXPECT_EQ(Message(), "Done.");
  EXPECT_FALSE(gm().nameChangeUi->activeSelf());
}

TEST_F(NicknameChange, AFailedCallLocksTheButtonsUntilRetryOrClose) {
  Boot();
  Enter("Kimberly");
  cloud_.Reply(false);
  EXPECT_TRUE(gm().networkErrorUi->activeSelf());
  EXPECT_EQ(TextOf(gm().networkErrorUi, "GameObject/Panel/ErrorMessageBox/Text"),
            "Failed to change user nickname.\nPlease check the network status.");
  // The buttons stay locked behind the error dialog, so a second change cannot be started while
  // the first is undecided.
  EXPECT_TRUE(ButtonsLocked());

  Press(gm().networkErrorUi, "GameObject/Panel/Retry");
  ASSERT_EQ(cloud_.pending.size(), 1u);
  EXPECT_EQ(cloud_.Next().payload, Func::GetUserNameChangeRequest("device-7", "Kimberly").payload)
      << "the retry sends the name that was checked";
  EXPECT_TRUE(ButtonsLocked());
  cloud_.Reply(false);

  // Close gives the change up: the buttons are freed, the field is emptied and the old name stays,
  // so the panel can be opened for a new try.
  Press(gm().networkErrorUi, "GameObject/Panel/Close");
  EXPECT_FALSE(gm().networkErrorUi->activeSelf());
  EXPECT_FALSE(gm().nameChangeUi->activeSelf());
  EXPECT_TRUE(gm().settingUi->activeSelf());
  EXPECT_TRUE(gm().nickChangeBtn->activeSelf()) << "the change is still offered";
  EXPECT_TRUE(ButtonsClickable());
  EXPECT_EQ(Child(gm().nameChangeUi, "GameObject/Panel/InputField").Get<InputField>()->text, "");
  EXPECT_EQ(gm().user.nick, "Kim");
}

}  // namespace
}  // namespace tolvar::testing
