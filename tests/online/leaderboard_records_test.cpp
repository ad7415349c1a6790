// The leaderboard's local copy with the grades last shown, and the saving chain of a clear.
#include "board/all_levels.h"
#include "board/block.h"
#include "board/level.h"
#include "game/play_mode.h"
#include "online_game.h"
#include "records/play_proof.h"

namespace tolvar::testing {
namespace {

using LeaderBoardCopy = OnlineGame;

// Keeps the order of stageList, so comparing with a plain list also checks the number and the
// order of the boards.
std::vector<int> PreGrades(const Entity::LeaderBoard& board) {
  std::vector<int> grades;
  for (const Entity::Stage& stage : board.stageList) grades.push_back(stage.my.preGrade);
  return grades;
}

TEST_F(LeaderBoardCopy, AFreshInstallShowsEveryBoardAtItsCurrentGrade) {
  Entity::LeaderBoard sent{{Board(1, 0, "3"), Board(2, 2, "9"), Board(3, 3)}};
  // Board() makes preGrade equal to grade. Setting it to 1, which none of the three grades is,
  // means the expected 0, 2 and 3 can only come from the grades.
  for (auto& stage : sent.stageList) stage.my.preGrade = 1;  // what the backend says is not used here
  BootToMenu(NewPlayer("device-7"), sent);
  EXPECT_EQ(PreGrades(gm().leaderBoard), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(PreGrades(gm().GetPreLeaderBoard()), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(gm().GetPreLeaderBoard(), gm().leaderBoard);
}

TEST_F(LeaderBoardCopy, ALaterLoadCarriesTheRememberedGradesAndANewBoardKeepsWhatTheBackendSent) {
  BootToMenu(NewPlayer("device-7"), Entity::LeaderBoard{{Board(5, 1, "2"), Board(6, 2, "4")}});
  // The level index is one below the stage number, so 4 is stage 5.
  AllLevels::_instance->CreateNewLevel(4);
  gm().nowGrade = 0;
  gm().RefreshPreGrade();  // stage 5 cleared with grade 0
  EXPECT_EQ(gm().leaderBoard.stageList[0].my.preGrade, 1) << "only the copy changes at a clear";

  Entity::LeaderBoard later{{Board(5, 1, "2"), Board(6, 3, "7"), Board(7, 2, "0")}};
  // Its grade is 2, so a 1 in the result shows that preGrade was kept as sent and not taken from
  // the grade.
  later.stageList[2].my.preGrade = 1;  // a board the copy does not hold yet
  gm().LoadStageDataReload();
  cloud_.Reply(true, ToJson(later));
  // Stage 5 carries the 0 remembered at the clear, stage 6 its old 2 although its grade is now 3,
  // and stage 7 the 1 that was sent.
  EXPECT_EQ(PreGrades(gm().leaderBoard), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(gm().leaderBoard.stageList[0].my.grade, 1) << "the backend's grade stays: a lost star shows";
  // The load also writes the merged board back, so the copy now holds stage 7 too.
  EXPECT_EQ(gm().GetPreLeaderBoard(), gm().leaderBoard);
}

TEST_F(LeaderBoardCopy, AClearOfABoardTheCopyDoesNotHoldChangesNothing) {
  BootToMenu(NewPlayer("device-7"), Entity::LeaderBoard{{Board(1, 1)}});
  const std::string before = settings().GetString("leaderBoard", "");
  // Index 8 is stage 9, while the copy holds stage 1 only. Comparing the stored text would also
  // reveal a board added for it.
  AllLevels::_instance->CreateNewLevel(8);
  gm().nowGrade = 0;
  gm().RefreshPreGrade();
  EXPECT_EQ(settings().GetString("leaderBoard", ""), before);
}

TEST_F(LeaderBoardCopy, AnUnreadableCopyCountsAsNone) {
  BootToMenu(NewPlayer("device-7"), Entity::LeaderBoard{{Board(1, 1)}});
  // Broken after the load, so the empty board below shows that the copy is read from the settings
  // at each request and not from memory.
  settings().SetString("leaderBoard", "{not json");
  EXPECT_EQ(gm().GetPreLeaderBoard(), Entity::LeaderBoard{});
}

struct ResultCase {
  const char* name;
  // Empty means no earlier result, and then best is not a time to beat.
  const char* rank;    // the player's standing before this clear
  float best;          // and their best time
  float gameTime;
  bool inBonus;
  bool newBest;
  // Read only when newBest is set; the other cases send no record.
  float savedTime;
  int coinsGained;
  // Listed and named by this, not as a dump of its bytes.
  friend void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }
};

class SaveGameResultCases : public OnlineGame, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(SaveGameResultCases, SavesRecordThenCacheThenProfileOnlyForANewBest) {
  const ResultCase c = GetParam();
  Entity::User player = NewPlayer("device-7");
  player.nick = "Kim";
  BootToMenu(player);
  AllLevels::_instance->CreateNewLevel(6);  // stage 7
  gm().nowStage = Board(7, 1, c.rank);
  gm().nowStage.my.score = c.best;
  gm().gameTime = c.gameTime;
  // The flags are set as opposites: a clear outside the bonus phase counts as one after its end.
  gm().isBonusTime = c.inBonus, gm().isBonusTimeEnd = !c.inBonus;
  // The reward is paid for a first result only: a player with 100 coins is saved with 140 when
  // rank is empty, and with 100 otherwise.
  gm().clearRewardCoin = 40;
  gm().nowGrade = 1;
  gm().SaveGameResult();

  // Each step is sent only after the one before is answered, so one call at a time is open.
  // Without a new best the chain starts at the profile.
  if (c.newBest) {
    ASSERT_EQ(cloud_.pending.size(), 1u);
    EXPECT_EQ(cloud_.Next().kind, "PutItem");
    const auto record = FromJson<Entity::Record>(cloud_.Next().payload);
    ASSERT_TRUE(record) << record.error;
    EXPECT_EQ(*record.value, (Entity::Record{"device-7", "lb7", "Kim", c.savedTime}));
    cloud_.Reply(true);
    ASSERT_EQ(cloud_.pending.size(), 1u);
    EXPECT_EQ(cloud_.Next().payload,
              Func::GetScoreToCache_Record("device-7", "lb7", "Kim", Func::ScoreText(c.savedTime)).payload);
    cloud_.Reply(true);
  }
  ASSERT_EQ(cloud_.pending.size(), 1u);
  const auto info = FromJson<Entity::Info>(cloud_.Next().payload);
  ASSERT_TRUE(info) << info.error;
  EXPECT_EQ(info.value->coin, 100 + c.coinsGained);
  // Progress reaches stage 7 in every case, also when the time was no new best.
  EXPECT_EQ(info.value->pgs, 7);
  cloud_.Reply(true);
  EXPECT_TRUE(cloud_.pending.empty());
}

// An equal time is no new best; 39.99 against 40 is. A solve in the bonus phase is saved as 0
// whatever the clock says, so it beats 40, but earns no coins as the player already has a rank. A
// clock of -0.5 is saved as 0 as well.
INSTANTIATE_TEST_SUITE_P(
    Results, SaveGameResultCases,
    ::testing::Values(ResultCase{"FirstResult", "", 0, 95.5f, false, true, 95.5f, 40},
                      ResultCase{"EqualToTheBest", "3", 40, 40, false, false, 0, 0},
                      ResultCase{"SlowerThanTheBest", "3", 40, 41, false, false, 0, 0},
                      ResultCase{"FasterThanTheBest", "3", 40, 39.99f, false, true, 39.99f, 0},
                      ResultCase{"SolvedInTheBonusPhase", "3", 40, 8, true, true, 0, 0},
                      ResultCase{"NegativeClock", "", 0, -0.5f, false, true, 0, 40}),
    ::testing::PrintToStringParamName());

TEST_F(OnlineGame, ARetriedCacheReportSendsTheSameRecord) {
  BootToMenu(NewPlayer("device-7"));
  AllLevels::_instance->CreateNewLevel(0);
  gm().gameTime = 12.5f;
  gm().SaveGameResult();
  // Copied, because Reply takes the call out of the queue and a reference to it would not outlive
  // that.
  const std::string recordItem = cloud_.Next().payload;
  cloud_.Reply(true);
  const std::string report = cloud_.Next().payload;
  cloud_.Reply(false);
  EXPECT_EQ(TextOf(gm().networkErrorUi, "GameObject/Panel/ErrorMessageBox/Text"),
            "Failed to save my game record to cache server.\nPlease check the network status.");
  gm().gameTime = 30;  // the clock moving on changes nothing of the result
  Press(gm().networkErrorUi, "GameObject/Panel/Retry");
  ASSERT_EQ(cloud_.pending.size(), 1u);
  EXPECT_EQ(cloud_.Next().payload, report);
  // The second failure takes the longer way, through the lost-data dialog and back, and Retry must
  // still send the same report.
  cloud_.Reply(false);
  Press(gm().networkErrorUi, "GameObject/Panel/Close");
  Press(gm().lostDataUi, "GameObject/Panel/Close");  // back to the error dialog
  Press(gm().networkErrorUi, "GameObject/Panel/Retry");
  EXPECT_EQ(cloud_.Next().payload, report);
  // The record in memory still matches the item saved first, so neither the later clock nor the
  // retries rebuilt it.
  EXPECT_EQ(ToJson(gm().myRecord), recordItem);
}

// A play of a board the backend does not keep (a shared stage's, kept on the device).
class DeviceBoardPlay : public PlayMode {
 public:
  std::string Title() const override { return "shared"; }
  const Entity::Stage& Board() const override { return board_; }
  void CreateBoard() override {}
  void SaveResult(float, bool, std::function<void()> filed) override { filed(); }
  bool IsSaving() const override { return false; }
  void GiveUpSaving() override {}

 private:
  Entity::Stage board_{"stage:ABC123", 0, {}, {}, {}};
};

// The game proves its times as it can: a play's start goes to the backend as it begins
// (a lost one is only logged; none for a board the backend does not keep), and its new
// best carries the drags it was played with.
TEST_F(OnlineGame, APlaysStartAndItsDragsGoWithItsRecord) {
  BootToMenu(NewPlayer("device-7"));
  DeviceBoardPlay shared;
  gm().playMode = &shared;
  gm().GameReady(-1);
  EXPECT_TRUE(cloud_.pending.empty());
  gm().playMode = nullptr;

  gm().GameReady(0);
  ASSERT_EQ(cloud_.pending.size(), 1u);
  EXPECT_EQ(cloud_.Next().function, FUNCTION_PLAY_START);
  EXPECT_EQ(cloud_.Next().payload, PlayStartRequest("device-7", "lb1").payload);
  cloud_.Reply(false);
  EXPECT_FALSE(gm().networkErrorUi->activeSelf());

  AllLevels::_instance->CreateNewLevel(0);
  Level& board = *AllLevels::_instance->currentLevel;
  for (const char letter : {'3', '2'}) {  // stage 1's solution: 3 up, 2 up
    ASSERT_TRUE(RunUntil([&] { return !board.letters.empty() && board.IsAtRest(); }));
    const auto block = std::find_if(board.letters.begin(), board.letters.end(),
                                    [&](const Block* b) { return TileGrid(board).Current(b->x, b->y) == letter; });
    ASSERT_NE(block, board.letters.end());
    (*block)->Slide(Dir::Up);
  }
  ASSERT_TRUE(RunUntil([&] { return !cloud_.pending.empty(); }));  // the clear's record item
  EXPECT_EQ(cloud_.Next().kind, "PutItem");
  cloud_.Reply(true);
  InvokeRequest report = Func::GetScoreToCache_Record("device-7", "lb1", "Kim", Func::ScoreText(gm().myRecord.scr));
  AddDrags(report, "3U 2U");
  ASSERT_EQ(cloud_.pending.size(), 1u);
  EXPECT_EQ(cloud_.Next().payload, report.payload);
}

}  // namespace
}  // namespace tolvar::testing
