// The backend the game wires up believes a time by the game's own rules: a griefing run of
// forged times moves nothing that honest players see.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/backend_config.h"
#include "backend/sqlite_store.h"
#include "board/stage_optima.h"
#include "platform/temporary_folder.h"
#include "records/daily.h"
#include "records/entity_json.h"
#include "records/play_proof.h"
#include "records/stages.h"
#include "solver/daily_stage.h"

namespace tolvar {
namespace {

using nlohmann::json;

class NoSignIn : public SignInVerifier {
 public:
  std::optional<std::string> Verify(std::string_view) const override { return std::nullopt; }
};

constexpr std::int64_t JAN_3_2027 = 1799020800;  // 00:00 UTC
const std::string TODAY = "2027-01-03";

const char* SolutionOf(int stage) { return StageOptima()[static_cast<std::size_t>(stage - 1)].solution; }

TEST(GamePlayRules, ReplayTheDragsAStageIsClearedBy) {
  const BackendConfig config = GameBackendConfig("1", [] { return JAN_3_2027; });
  const PlayRules& rules = *config.rules;
  struct Case {
    int stage;
    const char* drags;
    int expected;  // drags replayed; 0: not a clear
  };
  const Case cases[] = {
      {1, "3U 2U", 2},
      {220, SolutionOf(220), 24},
      {1, "3U", 0},             // not yet
      {1, "3U 2U 1R", 0},       // the play ended at the clear
      {1, "1L 3U 2U", 0},       // a drag that moves nothing is none of the game's
      {1, "9U", 0},             // no such block
      {11, "1L 1D", 2},
      {11, "2R 2L 1L 1D", 0},   // its 2 stands fixed
      {221, "3U 2U", 0},
  };
  for (const Case& c : cases) {
    const auto play = rules.Replay({c.stage}, c.drags);
    EXPECT_EQ(play ? play->drags : 0, c.expected) << c.stage << ": " << c.drags;
  }
  const auto fewest = rules.Fewest({1});
  ASSERT_TRUE(fewest);
  EXPECT_EQ(fewest->drags, 2);
  EXPECT_GT(fewest->slideSeconds, 0.0f);
  const Entity::Daily daily = *solver::MakeDailyStage(TODAY);
  EXPECT_EQ(rules.Fewest({0, &daily})->drags, daily.drags);
}

// Honest players' boards before and after griefing runs: whole answers, equal.
class Griefing : public ::testing::Test {
 protected:
  void SetUp() override {
    BackendConfig config = GameBackendConfig("1", [this] { return now_.load(); });
    stages_ = config.rules;
    store_ = std::make_unique<SqliteStore>(folder_.path() / "tolvar.db");
    backend_ = std::make_unique<Backend>(*store_, *store_, signIn_, std::move(config));
    daily_ = *solver::MakeDailyStage(TODAY);
  }

  json Ok(const Caller& caller, const InvokeRequest& request) {
    const Answer answer = backend_->Invoke(caller, request.functionName, request.payload);
    EXPECT_TRUE(answer.ok()) << answer.errorType << ": " << answer.errorMessage;
    return answer.ok() ? json::parse(answer.body) : json();
  }
  // A player who has cleared every stage but the last (or says so).
  void Join(const Caller& caller, const std::string& uid, int progress) {
    Entity::User user = *FromJson<Entity::User>(Ok(caller, Func::GetUserRequest(uid, "")).dump()).value;
    user.pgs = progress;
    ASSERT_TRUE(backend_->PutItem(caller, ToJson(Entity::UserToInfo(user))).ok());
  }
  // A play reported as the game reports it: its start, then after `playedFor` seconds its
  // time (and drags, unless empty).
  json Play(const Caller& caller, const std::string& uid, const std::string& board, float seconds,
            const std::string& drags, std::int64_t playedFor) {
    const bool daily = board.starts_with("daily:");
    Ok(caller, PlayStartRequest(uid, board));
    now_ += playedFor;
    if (daily) return Ok(caller, DailyRecordRequest(uid, TODAY, Func::ScoreText(seconds), drags));
    InvokeRequest report = Func::GetScoreToCache_Record(uid, board, "x", Func::ScoreText(seconds));
    if (!drags.empty()) AddDrags(report, drags);
    return Ok(caller, report);
  }
  std::string Solution(const std::string& board) {
    return board.starts_with("daily:") ? daily_.solution : SolutionOf(*LevelNumOfBoard(board));
  }
  float Floor(const std::string& board) {
    const auto fewest = board.starts_with("daily:") ? stages_->Fewest({0, &daily_})
                                                    : stages_->Fewest({*LevelNumOfBoard(board)});
    return LeastSeconds(*fewest);
  }
  // What each honest player is shown: every stage board and the day's.
  std::vector<json> HonestViews() {
    std::vector<json> views;
    for (int i = 0; i < HONEST; ++i) {
      const Caller caller{"honest-" + std::to_string(i)};
      const std::string uid = "H" + std::to_string(i);
      views.push_back(Ok(caller, Func::GetLeaderBoardRequest(uid, "x")));
      views.push_back(Ok(caller, DailyStageRequest(uid, TODAY))["board"]);
    }
    return views;
  }

  static constexpr int HONEST = 25;
  static constexpr int GRIEFERS = 20;
  std::atomic<std::int64_t> now_ = JAN_3_2027 + 3600;
  TemporaryFolder folder_{"tolvar-griefing"};
  NoSignIn signIn_;
  std::shared_ptr<const PlayRules> stages_;
  std::unique_ptr<SqliteStore> store_;
  std::unique_ptr<Backend> backend_;
  Entity::Daily daily_;
};

TEST_F(Griefing, ForgedTimesFromOneAddressMoveNoHonestPlayersBoard) {
  const std::vector<std::string> honestBoards = {"lb1", "lb220", DailyBoardName(TODAY)};
  for (int i = 0; i < HONEST; ++i) {
    const Caller caller{"honest-" + std::to_string(i)};
    const std::string uid = "H" + std::to_string(i);
    Join(caller, uid, STAGE_COUNT - 1);
    for (const std::string& board : honestBoards) {
      const float seconds = 20.0f + static_cast<float>(i) * 2.5f;
      ASSERT_EQ(Play(caller, uid, board, seconds, Solution(board), static_cast<std::int64_t>(seconds) + 3)["believed"],
                true) << board;
    }
  }
  const std::vector<json> before = HonestViews();
  ASSERT_EQ(before[0]["stageList"][219]["std"].size(), 4u);  // the players' own thresholds
  const float lb220Timeout = before[0]["stageList"][219]["std"][3].get<float>();
  EXPECT_GE(lb220Timeout, 52.0f);  // 24 drags at the expert's pace

  struct Run {
    const char* what;
    int progress;  // the progress the griefers' profiles claim
    std::function<float(const std::string& board)> seconds;
    bool drags;
    std::int64_t playedFor;
  };
  const Run runs[] = {
      {"0 s on every board, the requests of old", 0, [](const std::string&) { return 0.0f; }, false, 0},
      {"just below the physical floor, real solutions", STAGE_COUNT - 1,
       [&](const std::string& board) { return Floor(board) - 0.01f; }, true, 5},
      {"real solutions posted sooner than they can be played", STAGE_COUNT - 1,
       [&](const std::string& board) { return Floor(board) + 5.0f; }, true, 0},
  };
  std::vector<std::string> everyBoard = BoardNames();
  everyBoard.push_back(DailyBoardName(TODAY));
  for (const Run& run : runs) {
    for (int g = 0; g < GRIEFERS; ++g) {
      const Caller griefer{std::string(run.what).substr(0, 4) + "-griefer-" + std::to_string(g), "198.51.100.7"};
      const std::string uid = griefer.identity;
      Join(griefer, uid, run.progress);
      for (const std::string& board : everyBoard) {
        EXPECT_EQ(Play(griefer, uid, board, run.seconds(board), run.drags ? Solution(board) : "", run.playedFor)["believed"],
                  false) << run.what << ": " << board;
      }
    }
    EXPECT_EQ(HonestViews(), before) << run.what;
  }
}

TEST_F(Griefing, ImpossibleTimesAndUnreachedStagesCarryNoWeight) {
  Join(Caller{"honest-0"}, "H0", 0);
  ASSERT_EQ(Play(Caller{"honest-0"}, "H0", "lb1", 12.5f, Solution("lb1"), 13)["believed"], true);
  for (const float seconds : {0.01f, 0.0f, 1e-45f}) {
    const Caller forger{"forger-" + std::to_string(seconds)};
    Join(forger, forger.identity, 0);
    EXPECT_EQ(Play(forger, forger.identity, "lb1", seconds, Solution("lb1"), 60)["believed"], false) << seconds;
  }
  const Caller newcomer{"newcomer"};
  Join(newcomer, "N1", 0);
  EXPECT_EQ(Play(newcomer, "N1", "lb220", 80.0f, Solution("lb220"), 81)["believed"], false);
  const json board = Ok(Caller{"honest-0"}, Func::GetLeaderBoardRequest("H0", "x"));
  EXPECT_EQ(board["stageList"][0]["count"], 1);
  EXPECT_EQ(board["stageList"][0]["top"][0]["score"], 12.5);
  EXPECT_EQ(board["stageList"][219]["count"], 0);
}

}  // namespace
}  // namespace tolvar
