// Saving the profile: a clear applied to progress, grades and stars; the profile display;
// one save in flight at a time.
#include "online_game.h"

namespace tolvar::testing {
namespace {

using ProfileSync = OnlineGame;

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. A
// payload that cannot be read gives an empty Info, so the caller goes on and fails in its own
// comparison.
Entity::Info SavedInfo(const CloudCall& call) {
  EXPECT_EQ(call.kind, "PutItem");
  auto info = FromJson<Entity::Info>(call.payload);
  EXPECT_TRUE(info) << info.error;
  return info ? *info.value : Entity::Info{};
}

// The grades are one text, separated by commas, in stage order from stage 1; pgs is the last stage
// cleared. A lower grade is better: 0 is worth three stars, 3 is worth none.
struct ClearCase {
  const char* name;
  const char* grdBefore;
  int pgsBefore;
  int levelNum;
  int grade;
  const char* grdAfter;
  int pgsAfter;
  int starsGained;
  // Listed and named by this, not as a dump of its bytes.
  friend void PrintTo(const ClearCase& c, std::ostream* out) { *out << c.name; }
};

class SaveUserInfoCases : public OnlineGame, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(SaveUserInfoCases, AppliesTheClearAndSavesTheWholeProfile) {
  const ClearCase c = GetParam();
  Entity::User user = NewPlayer("device-7");
  // Starting from 4 stars tells a gain added to the total from one that replaces it.
  user.grd = c.grdBefore, user.pgs = c.pgsBefore, user.star = 4;
  BootToMenu(user);
  gm().nowGrade = c.grade;
  gm().SaveUserInfo(c.levelNum);

  EXPECT_EQ(gm().user.grd, c.grdAfter);
  EXPECT_EQ(gm().user.pgs, c.pgsAfter);
  EXPECT_EQ(gm().user.star, 4 + c.starsGained);
  ASSERT_EQ(cloud_.pending.size(), 1u);
  // The whole record is compared, so a field the clear did not touch must also be saved as it is
  // in memory.
  EXPECT_EQ(SavedInfo(cloud_.Next()), Entity::UserToInfo(gm().user));
}

// Only an improvement pays stars, and only the difference: going from grade 2 to 0 gives 2, the
// same as a first clear with grade 1. A first clear with grade 3 gives none but still adds its
// grade and moves progress from 2 to 3. For level 0 the grade in nowGrade is ignored.
INSTANTIATE_TEST_SUITE_P(
    Clears, SaveUserInfoCases,
    ::testing::Values(ClearCase{"FirstClearOfStage1", "", 0, 1, 1, "1", 1, 2},
                      ClearCase{"BetterGradeOnAClearedStage", "1,2", 2, 2, 0, "1,0", 2, 2},
                      ClearCase{"WorseGradeChangesNothing", "1,2", 2, 2, 3, "1,2", 2, 0},
                      ClearCase{"EqualGradeChangesNothing", "1,2", 2, 2, 2, "1,2", 2, 0},
                      ClearCase{"FirstClearWithNoStar", "0,0", 2, 3, 3, "0,0,3", 3, 0},
                      ClearCase{"LevelZeroSavesTheCountersOnly", "0,1,3", 3, 0, 0, "0,1,3", 3, 0}),
    ::testing::PrintToStringParamName());

// Another save landing during a clear's chain (a life granted, a purchase) holds a record
// without the clear: only the clear's own save unlocks the popups.
TEST_F(ProfileSync, OnlyTheClearsOwnSaveUnlocksTheClearPopupsButtons) {
  BootToMenu(NewPlayer("device-7"));
  std::vector<Button*> buttons;
  for (const char* path : {"Image/BackToMenuBtn", "Image/Container/NextButton", "Image/Container/NextWithADButton"})
    buttons.push_back(&EnsureButton(*gm().winPanel, path));
  buttons.push_back(&EnsureButton(*gm().themeClear, "Image/NextButton"));
  for (Button* button : buttons) button->interactable = false;
  // Level 0 carries no clear, so its successful answer must leave the four buttons locked.
  gm().SaveUserInfo(0);
  cloud_.Reply(true);
  for (Button* button : buttons) EXPECT_FALSE(button->interactable);
  gm().SaveUserInfo(1);
  // Asking for the save is not enough; the buttons wait for its answer.
  for (Button* button : buttons) EXPECT_FALSE(button->interactable);
  cloud_.Reply(true);
  for (Button* button : buttons) EXPECT_TRUE(button->interactable);
}

// Two saves in flight may reach the table in either order, so an older snapshot could
// overwrite a newer one: the second waits and goes out with the newest record.
TEST_F(ProfileSync, ASaveAskedForDuringAnotherSendsTheNewestRecordAfterIt) {
  BootToMenu(NewPlayer("device-7"));
  Button& next = EnsureButton(*gm().winPanel, "Image/Container/NextButton");
  next.interactable = false;

  gm().user.coin = 150;
  // Goes out at once with 150 coins. The next two requests find it in flight, so they wait and are
  // merged into one later save.
  gm().SaveUserInfo(0);
  gm().user.coin = 160;
  gm().SaveUserInfo(0);
  gm().nowGrade = 1;
  gm().SaveUserInfo(1);
  ASSERT_EQ(cloud_.pending.size(), 1u);
  // Still 150 although the player now has 160: the record was written out when the call was sent.
  EXPECT_EQ(SavedInfo(cloud_.Next()).coin, 150);

  cloud_.Reply(true);
  EXPECT_FALSE(next.interactable) << "the newest record is not saved yet";
  ASSERT_EQ(cloud_.pending.size(), 1u);
  // One call covers both waiting requests: the 160 coins of the second and the clear of the third.
  const Entity::Info newest = SavedInfo(cloud_.Next());
  EXPECT_EQ(newest.coin, 160);
  EXPECT_EQ(newest.pgs, 1);
  EXPECT_EQ(newest.grd, "1");

  cloud_.Reply(true);
  EXPECT_TRUE(cloud_.pending.empty());
  // This record held the clear, so its answer is the one that unlocks the button.
  EXPECT_TRUE(next.interactable);
}

TEST_F(ProfileSync, AFailedSaveWithAnotherWaitingOpensTheDialogWhoseRetrySendsTheNewest) {
  BootToMenu(NewPlayer("device-7"));
  gm().user.coin = 150;
  gm().SaveUserInfo(0);
  gm().user.coin = 160;
  gm().SaveUserInfo(0);
  cloud_.Reply(false);
  // The waiting save is not sent by itself after a failure; it is left to Retry.
  EXPECT_TRUE(cloud_.pending.empty());
  EXPECT_TRUE(gm().networkErrorUi->activeSelf());
  EXPECT_EQ(TextOf(gm().networkErrorUi, "GameObject/Panel/ErrorMessageBox/Text"),
            "Failed to save user info to database.\nPlease check the network status.");
  EXPECT_EQ(gm().user.coin, 160) << "a failed save keeps the changes in memory";

  Press(gm().networkErrorUi, "GameObject/Panel/Retry");
  ASSERT_EQ(cloud_.pending.size(), 1u);
  // Retry builds the record anew from the profile in memory, so the one save carries the 160 coins
  // and the failed 150 is never sent again.
  EXPECT_EQ(SavedInfo(cloud_.Next()).coin, 160);
}

struct DisplayCase {
  const char* name;
  int coin;
  int star;
  const char* coinText;
  const char* starText;
  // The filled part of the gauge, stars divided by 20 and held at 1 above that.
  float gauge;
  // Listed and named by this, not as a dump of its bytes.
  friend void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }
};

class ProfileDisplay : public OnlineGame, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(ProfileDisplay, ShowsLivesCoinsAndStars) {
  const DisplayCase c = GetParam();
  Entity::User user = NewPlayer("device-7");
  // Differs from the 5 lives of NewPlayer, so the labels must take their number from the loaded
  // profile.
  user.coin = c.coin, user.star = c.star, user.life = 2;
  BootToMenu(user);
  EXPECT_EQ(gm().coinLabel->Get<TextLabel>()->text, c.coinText);
  EXPECT_EQ(gm().starLabel->Get<TextLabel>()->text, c.starText);
  EXPECT_FLOAT_EQ(gm().starGauge->Get<Image>()->fillAmount, c.gauge);
  for (GameObject* label : gm().lifeLabelList) EXPECT_EQ(label->Get<TextLabel>()->text, "2");
}

// Coins below 1000 are shown as they are; from there on in thousands with one decimal, rounded:
// 1234 gives 1.2K, 1250 gives 1.3K and 99999 rounds up to 100.0K. Thousands are never turned into
// millions, they only get a comma. From 20 stars on the text is MAX and the gauge is full; below
// that 7 stars fill 7 / 20 = 0.35.
INSTANTIATE_TEST_SUITE_P(Values, ProfileDisplay,
                         ::testing::Values(DisplayCase{"Nothing", 0, 0, "0", "0/20", 0},
                                           DisplayCase{"UnderAThousand", 999, 7, "999", "7/20", 0.35f},
                                           DisplayCase{"AThousand", 1000, 19, "1.0K", "19/20", 0.95f},
                                           DisplayCase{"EveryStar", 1234, 20, "1.2K", "MAX", 1},
                                           DisplayCase{"MoreStarsThanTheGauge", 1250, 25, "1.3K", "MAX", 1},
                                           DisplayCase{"AHundredThousand", 99999, 3, "100.0K", "3/20", 0.15f},
                                           DisplayCase{"OverAMillion", 1234567, 3, "1,234.6K", "3/20", 0.15f}),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace tolvar::testing
