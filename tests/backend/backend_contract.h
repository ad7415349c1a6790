#pragma once
// The backend's contract: the four functions and the item access, the same cases for every
// store and every way in (in-process, or through tolvar-server with signed calls). A test
// program includes this from one of its files and instantiates it with its own ways:
//   INSTANTIATE_TEST_SUITE_P(Ways, BackendContract, ::testing::ValuesIn(MY_WAYS),
//                            ::testing::PrintToStringParamName());
#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <latch>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/backend.h"
#include "records/daily.h"
#include "records/entity_json.h"
#include "records/func.h"
#include "records/play_proof.h"
#include "records/stages.h"

namespace tolvar {

// Accepts tokens "valid:<account id>" and nothing else.
class FakeSignIn : public SignInVerifier {
 public:
  // "valid:fb-7" gives "fb-7", while a bare "fb-7" gives nothing. Taking the first six characters
  // of a shorter token yields the whole token, so it compares unequal and does not throw.
  std::optional<std::string> Verify(std::string_view token) const override {
    constexpr std::string_view prefix = "valid:";
    if (token.substr(0, prefix.size()) != prefix) return std::nullopt;
    return std::string(token.substr(prefix.size()));
  }
};

// Rules of a make-believe game: a play is its words, the last of them "win", each a drag
// but that one, with slides that take no time; stage 1's fewest drags are five, a day's
// stage's its own, the others' unknown.
class FakeRules : public PlayRules {
 public:
  static constexpr const char* WIN = "win";
  std::optional<ReplayedPlay> Replay(const PlayedBoard&, std::string_view drags) const override {
    if (!drags.ends_with(WIN)) return std::nullopt;
    return ReplayedPlay{static_cast<int>(std::count(drags.begin(), drags.end(), ' ')), 0.0f};
  }
  std::optional<ReplayedPlay> Fewest(const PlayedBoard& board) const override {
    if (board.daily) return ReplayedPlay{board.daily->drags, 0.0f};
    if (board.stage == 1) return ReplayedPlay{5, 0.0f};
    return std::nullopt;
  }
};

// A backend over one store, reached in one way.
class BackendUnderTest {
 public:
  virtual ~BackendUnderTest() = default;
  virtual Answer Invoke(const Caller& caller, const InvokeRequest& request) = 0;
  virtual Answer GetItem(const Caller& caller, const std::string& uid, const std::string& ctg) = 0;
  virtual Answer PutItem(const Caller& caller, const std::string& itemJson) = 0;
  // As the operator does it; the next answers use them.
  virtual void SetThresholds(int stage, const std::vector<float>& thresholds) = 0;
  // Closes everything and opens it again on the same data.
  virtual void Reopen() = 0;
  // Another backend over the same store, to be called from another thread.
  virtual std::unique_ptr<BackendUnderTest> Twin() = 0;
};

struct BackendSetup {
  std::filesystem::path folder;  // the test's own, empty at first
  std::string prefix;            // names the test's data in shared services
  // Not owned: the verifier must outlive every backend opened with this setup, twins included.
  const SignInVerifier* signIn = nullptr;
  BackendConfig config;
};

struct BackendWay {
  const char* name;
  // May be left unset, which the fixture treats like an empty answer: the way can run.
  std::function<std::string()> missing;  // why this way cannot run here, or empty
  std::function<std::unique_ptr<BackendUnderTest>(const BackendSetup&)> open;
  // Set it for a way that cannot take calls from two threads at once; both racing cases are then
  // skipped.
  bool oneCallerAtATime = false;  // the racing cases do not apply
  // Listed and named by this, not as a dump of its bytes.
  friend void PrintTo(const BackendWay& c, std::ostream* out) { *out << c.name; }
};


// A table and rankings, kept open by `owner`.
struct OpenedStores {
  // The two pointers below are valid as long as some copy of this owner is held. Its type is
  // hidden, so one struct serves any kind of store, whether table and rankings are one object or
  // two.
  std::shared_ptr<void> owner;
  TableStore* table = nullptr;
  RankingStore* rankings = nullptr;
};

// The backend called in-process over stores that `open` makes (again on Reopen).
class DirectBackend : public BackendUnderTest {
 public:
  using OpenStore = std::function<OpenedStores(const BackendSetup&)>;
  // Reopen does the first opening too. It needs open_ and setup_, which are initialised before the
  // body runs.
  DirectBackend(OpenStore open, BackendSetup setup) : open_(std::move(open)), setup_(std::move(setup)) { Reopen(); }

  Answer Invoke(const Caller& caller, const InvokeRequest& request) override {
    return backend_->Invoke(caller, request.functionName, request.payload);
  }
  Answer GetItem(const Caller& caller, const std::string& uid, const std::string& ctg) override {
    return backend_->GetItem(caller, uid, ctg);
  }
  Answer PutItem(const Caller& caller, const std::string& itemJson) override { return backend_->PutItem(caller, itemJson); }
  void SetThresholds(int stage, const std::vector<float>& thresholds) override { backend_->SetThresholds(stage, thresholds); }
  void Reopen() override {
    // The backend was built on the stores, so it goes before them.
    backend_.reset();
    // Lets go of the old stores before new ones are made. Assigning the result of open_ directly
    // would open the data a second time while the old stores still held it. A living twin shares
    // the owner and would keep them open all the same.
    stores_ = {};
    stores_ = open_(setup_);
    backend_ = std::make_unique<Backend>(*stores_.table, *stores_.rankings, *setup_.signIn, setup_.config);
  }
  // Copies the stores, not the data: both backends work on the same table and rankings, and the
  // shared owner keeps these open until the last of the two is gone.
  std::unique_ptr<BackendUnderTest> Twin() override { return std::make_unique<DirectBackend>(*this, stores_); }

  // Builds a backend on stores that are open already, so it does not call Reopen. The parameter
  // has been moved from by the time backend_ is built; that is why the members are used, and it
  // relies on stores_ being declared before backend_.
  DirectBackend(const DirectBackend& other, OpenedStores stores)
      : open_(other.open_), setup_(other.setup_), stores_(std::move(stores)),
        backend_(std::make_unique<Backend>(*stores_.table, *stores_.rankings, *setup_.signIn, setup_.config)) {}

 private:
  OpenStore open_;
  BackendSetup setup_;
  OpenedStores stores_;
  std::unique_ptr<Backend> backend_;
};

// Spelled out: GCC 12 warns falsely on "literal" + std::to_string(...) in optimised builds.
inline std::string Numbered(std::string_view prefix, std::uint64_t number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

inline const Caller ALICE{"device-alice"};
inline const Caller BOB{"device-bob"};

class BackendContract : public ::testing::TestWithParam<BackendWay> {
 protected:
  using json = nlohmann::json;

  void SetUp() override {
    if (const std::string missing = GetParam().missing ? GetParam().missing() : ""; !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test->name();
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    BackendSetup setup;
    std::random_device random;
    setup.prefix = Numbered("t", random()) + "-";
    setup.folder = std::filesystem::temp_directory_path() / ("tolvar-contract-" + setup.prefix + name);
    std::filesystem::create_directories(setup.folder);
    setup.signIn = &signIn_;
    setup.config.optimalMoves = {5, 0};  // stage 1: five moves; stage 2 unknown; the rest missing
    clock = 1700000000;  // 2023-11-14, 22:13 UTC
    setup.config.now = [] { return clock.load(); };
    setup.config.rules = std::make_shared<FakeRules>();
    dailyStagesMade = 0;
    setup.config.makeDaily = [](const std::string& date) -> std::optional<Entity::Daily> {
      ++dailyStagesMade;
      Entity::Daily stage;
      stage.date = date;
      stage.word = "123";
      stage.rows = {"xxxxx", "x1..x", "x.2.x", "x..3x", "xxxxx"};
      stage.drags = 6;
      stage.solution = "1R 1D";
      stage.generator = 1;
      return stage;
    };
    folder_ = setup.folder;
    backend_ = GetParam().open(setup);
  }
  void TearDown() override {
    backend_.reset();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  Answer Call(const Caller& caller, const InvokeRequest& request) { return backend_->Invoke(caller, request); }
  json Ok(const Caller& caller, const InvokeRequest& request) {
    const Answer answer = Call(caller, request);
    EXPECT_TRUE(answer.ok()) << answer.errorType << ": " << answer.errorMessage;
    return answer.ok() ? json::parse(answer.body) : json();
  }
  Entity::User Join(const Caller& caller, const std::string& uid, const std::string& token = "") {
    return *FromJson<Entity::User>(Ok(caller, Func::GetUserRequest(uid, token)).dump()).value;
  }
  json Stage(const Caller& caller, const std::string& uid, int stage) {
    return Ok(caller, Func::GetLeaderBoardRequest(uid, "x"))["stageList"][stage - 1];
  }
  // A time as the game reports a play it can prove: the stage within reach (progress
  // raised when not), the play's start, the time passing, the report with the drags.
  json Record(const Caller& caller, const std::string& uid, const std::string& board, float seconds) {
    Entity::Info info = *FromJson<Entity::Info>(backend_->GetItem(caller, uid, "info").body).value;
    if (const int stage = *LevelNumOfBoard(board); info.pgs < stage - 1) {
      info.pgs = stage - 1;
      EXPECT_TRUE(backend_->PutItem(Caller{caller.identity}, ToJson(info)).ok());
    }
    Ok(caller, PlayStartRequest(uid, board));
    clock += static_cast<std::int64_t>(std::ceil(seconds));
    InvokeRequest report = Func::GetScoreToCache_Record(uid, board, "ignored", Func::ScoreText(seconds));
    AddDrags(report, FakeRules::WIN);
    return Ok(caller, report);
  }
  json DailyRecord(const Caller& caller, const std::string& uid, const std::string& date, float seconds) {
    Ok(caller, PlayStartRequest(uid, DailyBoardName(date)));
    clock += static_cast<std::int64_t>(std::ceil(seconds));
    return Ok(caller, DailyRecordRequest(uid, date, Func::ScoreText(seconds), FakeRules::WIN));
  }

  json Daily(const Caller& caller, const std::string& uid, const std::string& date) {
    return Ok(caller, DailyStageRequest(uid, date));
  }

  // Every backend of a test makes its daily stages in this process, and reads this clock.
  static inline std::atomic<int> dailyStagesMade = 0;
  static inline std::atomic<std::int64_t> clock = 0;
  // Declared before backend_, so it is destroyed after the backend that refers to it.
  FakeSignIn signIn_;
  std::filesystem::path folder_;
  std::unique_ptr<BackendUnderTest> backend_;
};

TEST_P(BackendContract, NewUidGetsAFreshProfileOnce) {
  const Entity::User user = Join(ALICE, "A1");
  EXPECT_EQ(user.uid, "A1");
  EXPECT_EQ(user.ctg, "info");
  EXPECT_EQ(user.life, 5);
  EXPECT_GT(user.coin, 0);
  EXPECT_GT(user.ham, 0);
  EXPECT_EQ(user.ham, user.mix);
  EXPECT_EQ(user.pgs, 0);
  EXPECT_EQ(user.grd, "");
  EXPECT_EQ(user.isNkCg, 0);
  // The fixed clock of the setup, which shows that the backend takes its time from the
  // configuration.
  EXPECT_EQ(user.hdt, 1700000000);
  EXPECT_EQ(user.nick.rfind("Player", 0), 0u);
  // Joining again returns the equal profile, generated nickname included, so nothing is created a
  // second time.
  EXPECT_EQ(Join(ALICE, "A1"), user);
  EXPECT_NE(Join(BOB, "B1").nick, user.nick);
}

TEST_P(BackendContract, AUidCannotBeTakenOverByAnotherIdentity) {
  Join(ALICE, "A1");
  const Answer answer = Call(BOB, Func::GetUserRequest("A1", ""));
  EXPECT_EQ(answer.errorType, ERROR_ACCESS_DENIED);
  EXPECT_EQ(answer.errorMessage, "uid: this account belongs to another player");
  // A caller without an identity is refused even for a uid that nobody owns.
  EXPECT_EQ(Call(Caller{""}, Func::GetUserRequest("Z1", "")).errorType, ERROR_ACCESS_DENIED);
}

// Backends answer side by side, so "link this new uid unless it is owned" must be one step.
TEST_P(BackendContract, BackendsRacingForANewUidLinkItToExactlyOnePlayer) {
  if (GetParam().oneCallerAtATime) GTEST_SKIP() << "one caller at a time";
  const std::unique_ptr<BackendUnderTest> twin = backend_->Twin();
  ASSERT_TRUE(backend_->GetItem(ALICE, "admin", "serviceInfo").ok());  // both players have their identities
  ASSERT_TRUE(twin->GetItem(BOB, "admin", "serviceInfo").ok());
  constexpr int ROUNDS = 20;
  for (int round = 0; round < ROUNDS; ++round) {
    const std::string uid = Numbered("R", round);
    // Holds both threads until each has arrived, so that the two calls overlap as far as possible.
    // A latch works once, hence a new one for each round.
    std::latch start(2);
    Answer bobs;
    std::thread bob([&] {
      start.arrive_and_wait();
      bobs = twin->Invoke(BOB, Func::GetUserRequest(uid, ""));
    });
    start.arrive_and_wait();
    const Answer alices = backend_->Invoke(ALICE, Func::GetUserRequest(uid, ""));
    // Bob's answer is written by the other thread and may be read only after this join.
    bob.join();
    // The two results must differ: both succeeding would mean two owners, both failing would leave
    // the uid with none.
    ASSERT_NE(alices.ok(), bobs.ok()) << uid << ": " << alices.errorMessage << " / " << bobs.errorMessage;
    EXPECT_EQ((alices.ok() ? bobs : alices).errorType, ERROR_ACCESS_DENIED);
    // The loser is tried again with another function, because a link left behind by the lost
    // attempt would open the account to it later.
    const Caller& loser = alices.ok() ? BOB : ALICE;
    EXPECT_EQ(Call(loser, Func::GetLeaderBoardRequest(uid, "x")).errorType, ERROR_ACCESS_DENIED) << uid;
    EXPECT_TRUE(Call(alices.ok() ? ALICE : BOB, Func::GetLeaderBoardRequest(uid, "x")).ok()) << uid;
  }
}

// Two devices of one account change its nickname at once: one change stands, and the
// name the other claimed is free again.
TEST_P(BackendContract, RacingNicknameChangesLeaveTheLosersNameFree) {
  if (GetParam().oneCallerAtATime) GTEST_SKIP() << "one caller at a time";
  const std::unique_ptr<BackendUnderTest> twin = backend_->Twin();
  constexpr int ROUNDS = 8;
  for (int round = 0; round < ROUNDS; ++round) {
    const std::string uid = Numbered("N", round);
    Join(ALICE, uid, Numbered("valid:fb-n", round));
    // Bob's device signs in with the account: it is handed Alice's uid.
    ASSERT_EQ(twin->Invoke(BOB, Func::GetUserRequest(Numbered("NB", round), Numbered("valid:fb-n", round))).errorType, "");
    const std::string names[] = {Numbered("Left", round), Numbered("Right", round)};
    std::latch start(2);
    Answer bobs;
    std::thread bob([&] {
      start.arrive_and_wait();
      bobs = twin->Invoke(BOB, Func::GetUserNameChangeRequest(uid, names[1]));
    });
    start.arrive_and_wait();
    const Answer alices = Call(ALICE, Func::GetUserNameChangeRequest(uid, names[0]));
    bob.join();
    ASSERT_TRUE(alices.ok() && bobs.ok()) << alices.errorMessage << " / " << bobs.errorMessage;
    // Code 0 is the change that stood, and code 4 says the one allowed change is used up. The
    // lowest being 0 and the highest 4 means one of each, in either order.
    const int aliceCode = json::parse(alices.body)["code"];
    const int bobCode = json::parse(bobs.body)["code"];
    ASSERT_EQ(std::min(aliceCode, bobCode), 0) << uid;
    ASSERT_EQ(std::max(aliceCode, bobCode), 4) << uid;
    // Alice asked for names[0] and Bob for names[1], so the lost name is the one whose asker did
    // not get code 0.
    const std::string& lost = names[aliceCode == 0 ? 1 : 0];
    EXPECT_EQ(Join(ALICE, uid).nick, names[aliceCode == 0 ? 0 : 1]);
    // Neither Alice nor Bob can change this name again, so a new player claims the lost one to
    // prove it is free.
    const Caller other{Numbered("device-other", round)};
    Join(other, Numbered("O", round));
    EXPECT_EQ(Ok(other, Func::GetUserNameChangeRequest(Numbered("O", round), lost))["code"], 0) << lost;
  }
}

TEST_P(BackendContract, VerifiedSignInLinksTheAccountAcrossDevices) {
  const Entity::User alice = Join(ALICE, "A1", "valid:fb-7");
  Join(BOB, "B1");
  // Bob's device signs in with the same account: it gets Alice's profile and may write it.
  const Entity::User adopted = Join(BOB, "B1", "valid:fb-7");
  EXPECT_EQ(adopted, alice);
  EXPECT_TRUE(backend_->PutItem(BOB, ToJson(Entity::UserToInfo(adopted))).ok());
  // A sign-in id new to the backend links to the caller's own account.
  EXPECT_EQ(Join(BOB, "B1", "valid:fb-8").uid, "B1");
  // "fb-8" was linked to Bob's B1 just above, so Alice's device asking for A2 with that sign-in is
  // given B1 and not a new account.
  EXPECT_EQ(Join(ALICE, "A2", "valid:fb-8").uid, "B1");
}

TEST_P(BackendContract, UnverifiedSignInIsRefusedAndLinksNothing) {
  Join(ALICE, "A1", "valid:fb-7");
  // The token lacks the "valid:" prefix, so it is refused although it names the very account Alice
  // linked. The two calls after it show that Bob gained no way into A1.
  const Answer answer = Call(BOB, Func::GetUserRequest("B1", "fb-7"));
  EXPECT_EQ(answer.errorType, ERROR_SIGN_IN_REFUSED);
  EXPECT_EQ(Call(BOB, Func::GetLeaderBoardRequest("A1", "x")).errorType, ERROR_ACCESS_DENIED);
  EXPECT_EQ(Call(BOB, Func::GetUserRequest("A1", "")).errorType, ERROR_ACCESS_DENIED);
}

TEST_P(BackendContract, RanksCountsAndTopFollowBestTimes) {
  const Caller carol{"device-carol"};
  Join(ALICE, "A1");
  Join(BOB, "B1");
  Join(carol, "C1");
  Record(ALICE, "A1", "lb1", 30.0f);
  Record(BOB, "B1", "lb1", 20.0f);
  Record(carol, "C1", "lb1", 30.0f);  // ties rank by who reached the time first
  Record(ALICE, "A1", "lb1", 35.0f);  // slower: the best stays
  Record(BOB, "B1", "lb3", 12.5f);

  const json stage = Stage(carol, "C1", 1);
  EXPECT_EQ(stage["boardName"], "lb1");
  EXPECT_EQ(stage["count"], 3);
  ASSERT_EQ(stage["top"].size(), 3u);
  EXPECT_EQ(stage["top"][0]["nick"], Join(BOB, "B1").nick);
  EXPECT_EQ(stage["top"][0]["score"], 20.0);
  EXPECT_EQ(stage["top"][1]["nick"], Join(ALICE, "A1").nick);
  EXPECT_EQ(stage["top"][2]["nick"], Join(carol, "C1").nick);
  // Ranks are text and start at "0": Bob with 20 seconds is "0", Alice "1" and Carol "2", as Alice
  // reached their shared 30 seconds first.
  EXPECT_EQ(stage["my"]["rank"], "2");
  EXPECT_EQ(stage["my"]["score"], 30.0);
  EXPECT_EQ(Stage(ALICE, "A1", 1)["my"]["rank"], "1");
  EXPECT_EQ(Stage(BOB, "B1", 1)["my"]["rank"], "0");

  const json board = Ok(ALICE, Func::GetLeaderBoardRequest("A1", "x"));
  ASSERT_EQ(board["stageList"].size(), 220u);
  EXPECT_EQ(board["stageList"][219]["boardName"], "lb220");
  // This is lb3, where Bob alone has a time: the count is 1, but Alice's own entry has an empty
  // rank, a score of 0 and the lowest grade, 3.
  const json untouched = board["stageList"][2];
  EXPECT_EQ(untouched["count"], 1);
  EXPECT_EQ(untouched["my"], json::parse(R"({"rank":"","score":0.0,"grade":3,"preGrade":3})"));
  EXPECT_TRUE(FromJson<Entity::LeaderBoard>(board.dump()));
}

// The answer is written as text; it must be exactly what the records' JSON gives.
TEST_P(BackendContract, LeaderBoardTextIsTheRecordsOwnJson) {
  const char* const nicks[] = {"Quote\"Me", "Back\\slash", "\xce\x94\xce\xb5\xce\xbb\xcf\x84\xce\xb1", "Tab\\tNot"};
  const float times[] = {0.0f, 12.3f, 0.00001f, 99999.9f, 1.0f / 3.0f, 65.5f, 100000.0f, 7.25e-3f};
  for (int i = 0; i < 24; ++i) {
    const std::string uid = Numbered("Q", i);
    const Caller player{Numbered("device-q", i)};
    Join(player, uid);
    if (i < 4) {
      ASSERT_EQ(Ok(player, Func::GetUserNameChangeRequest(uid, nicks[i]))["code"], 0) << nicks[i];
    }
    for (int board = 2; board <= 4; ++board) {  // boards whose fewest drags are unknown: any time counts
      Record(player, uid, BoardName(board), times[(i + board) % 8] + static_cast<float>(i % 3));
    }
  }
  const Answer answer = Call(Caller{"device-q5"}, Func::GetLeaderBoardRequest("Q5", "x"));
  ASSERT_TRUE(answer.ok()) << answer.errorMessage;
  const auto decoded = FromJson<Entity::LeaderBoard>(answer.body);
  ASSERT_TRUE(decoded) << decoded.error;
  EXPECT_EQ(decoded.value->stageList[1].count, 24);
  EXPECT_EQ(decoded.value->stageList[1].std.size(), 4u);  // player thresholds
  EXPECT_EQ(answer.body, ToJson(*decoded.value));
}

TEST_P(BackendContract, FewPlayersGetModelThresholdsManyGetTheirOwn) {
  Join(ALICE, "A1");
  // One player is too few for thresholds of their own, so the model's values stand, and 13 seconds
  // is under the first of them, 14.
  Record(ALICE, "A1", "lb1", 13.0f);
  const json few = Stage(ALICE, "A1", 1);
  EXPECT_EQ(few["std"], json::parse("[14.0,28.0,49.0]"));  // five optimal moves
  EXPECT_EQ(few["my"]["grade"], 0);
  EXPECT_EQ(few["my"]["preGrade"], 0);
  EXPECT_EQ(Stage(ALICE, "A1", 2)["std"], json::array());  // optimum unknown

  // Times from 20 to 59 seconds, one a second, behind Alice's 13. Rank 4, counted from 0, is thus
  // the player with 23 seconds, and ranks 14, 28 and 38 have 33, 47 and 57.
  for (int i = 0; i < 40; ++i) {
    const std::string uid = std::to_string(i).append("P");
    const Caller player{uid + "-device"};
    Join(player, uid);
    Record(player, uid, "lb1", 20.0f + static_cast<float>(i));
  }
  const json many = Stage(ALICE, "A1", 1);
  EXPECT_EQ(many["count"], 41);
  // Ranks 4, 14, 28 and 38 of 41; the fourth threshold makes the stage time out.
  EXPECT_EQ(many["std"], json::parse("[23.0,33.0,47.0,57.0]"));
  EXPECT_EQ(many["my"]["grade"], 0);
  EXPECT_EQ(many["top"].size(), 10u);
  // This player's time is exactly 23, the first threshold, and gets grade 1: equalling a threshold
  // is not enough for the better grade.
  EXPECT_EQ(Stage(Caller{"3P-device"}, "3P", 1)["my"]["grade"], 1);
}

// A time the backend cannot believe is kept for its player, who sees it as their own result
// (after every believed one), and moves nothing others see: no count, top, rank or threshold.
TEST_P(BackendContract, UnbelievedTimesAreTheirPlayersAloneAndMoveNothingOthersSee) {
  Join(ALICE, "A1");
  Record(ALICE, "A1", "lb1", 30.0f);
  const json before = Stage(ALICE, "A1", 1);
  const auto report = [](const std::string& uid, const char* board, float seconds, const char* drags) {
    InvokeRequest request = Func::GetScoreToCache_Record(uid, board, "x", Func::ScoreText(seconds));
    if (drags) AddDrags(request, drags);
    return request;
  };
  struct Doubt {
    const char* why;
    const char* board;
    float seconds;
    const char* drags;  // none: not sent
    std::int64_t sinceStart;  // -1: no start reported
  };
  const Doubt doubts[] = {
      {"no drags", "lb1", 20.0f, nullptr, 20},
      {"drags that clear nothing", "lb1", 20.0f, "a b c", 20},
      {"below what the fewest drags take", "lb1", 0.4f, FakeRules::WIN, 20},
      {"below what its own drags take", "lb1", 0.6f, "a b c d e f g win", 20},
      {"sooner after its start than its time", "lb1", 20.0f, FakeRules::WIN, 2},
      {"no start", "lb1", 20.0f, FakeRules::WIN, -1},
      {"a stage past the player's reach", "lb5", 20.0f, FakeRules::WIN, 20},
  };
  for (std::size_t i = 0; i < std::size(doubts); ++i) {
    const Doubt& doubt = doubts[i];
    const std::string uid = Numbered("D", i);
    const Caller player{uid + "-device"};
    Join(player, uid);
    if (doubt.sinceStart >= 0) Ok(player, PlayStartRequest(uid, doubt.board));
    clock += doubt.sinceStart >= 0 ? doubt.sinceStart : 100;
    const json answer = Ok(player, report(uid, doubt.board, doubt.seconds, doubt.drags));
    EXPECT_EQ(answer["believed"], false) << doubt.why;
    EXPECT_EQ(answer["updated"], true) << doubt.why;
    const json own = Stage(player, uid, *LevelNumOfBoard(doubt.board))["my"];
    EXPECT_EQ(own["rank"], doubt.board == std::string("lb1") ? "1" : "0") << doubt.why;
    EXPECT_FLOAT_EQ(own["score"].get<float>(), doubt.seconds) << doubt.why;
    EXPECT_EQ(Ok(player, report(uid, doubt.board, doubt.seconds + 0.05f, doubt.drags))["updated"], false) << doubt.why;
  }
  EXPECT_EQ(Stage(ALICE, "A1", 1), before);
  EXPECT_EQ(Stage(ALICE, "A1", 5)["count"], 0);
  // Once a time of theirs is believed, the player sees that one, to better.
  EXPECT_EQ(Record(Caller{"D0-device"}, "D0", "lb1", 25.0f)["believed"], true);
  EXPECT_EQ(Stage(Caller{"D0-device"}, "D0", 1)["my"], json::parse(R"({"rank":"0","score":25.0,"grade":1,"preGrade":1})"));

  // A date whose day is over everywhere on Earth (it is 22:13 UTC on the 14th).
  Join(BOB, "B1");
  EXPECT_EQ(DailyRecord(BOB, "B1", "2023-11-13", 20.0f)["believed"], false);
  EXPECT_EQ(Daily(BOB, "B1", "2023-11-13")["board"]["my"]["rank"], "0");
  EXPECT_EQ(Daily(ALICE, "A1", "2023-11-13")["board"]["count"], 0);
  EXPECT_EQ(DailyRecord(BOB, "B1", "2023-11-14", 20.0f)["believed"], true);
}

TEST_P(BackendContract, FixedThresholdsReplaceTheModelAcrossAReopenUntilCleared) {
  Join(ALICE, "A1");
  backend_->SetThresholds(1, {30, 45, 60, 80});
  EXPECT_EQ(Stage(ALICE, "A1", 1)["std"], json::parse("[30.0,45.0,60.0,80.0]"));
  backend_->Reopen();
  EXPECT_EQ(Stage(ALICE, "A1", 1)["std"], json::parse("[30.0,45.0,60.0,80.0]"));
  // An empty list clears the fixed values. Reopening afterwards shows that the clearing was stored
  // as well, and the model's thresholds come back.
  backend_->SetThresholds(1, {});
  backend_->Reopen();
  EXPECT_EQ(Stage(ALICE, "A1", 1)["std"], json::parse("[14.0,28.0,49.0]"));
}

struct NickCase {
  const char* nick;
  int code;
  const char* msg;
};

TEST_P(BackendContract, NicknameRulesAnswerWithTheirMessages) {
  Join(ALICE, "A1");
  Join(BOB, "B1");
  ASSERT_EQ(Ok(BOB, Func::GetUserNameChangeRequest("B1", "TakenName"))["code"], 0);
  const NickCase refused[] = {
      {"abc", 1, "A nickname has 4 to 12 characters."},
      {"abcdefghijklm", 1, "A nickname has 4 to 12 characters."},
      {"\xea\xb9\x80\xeb\xaf\xbc", 1, "A nickname has 4 to 12 characters."},  // two characters, six bytes
      {"ab\ncd", 2, "A nickname cannot contain control characters."},
      {"ab\x7f" "cd", 2, "A nickname cannot contain control characters."},
      {"takenNAME", 3, "That nickname is already taken."},
      {"Kim\xe2\x80\xaeLee", 5, "A nickname cannot contain invisible characters."},  // U+202E
      {"    ", 6, "A nickname needs a letter or sign that shows."},
      {"\xd0\x90" "dmin", 7, "That nickname is reserved."},  // Cyrillic А
      {"Player0001", 7, "That nickname is reserved."},
  };
  for (const NickCase& c : refused) {
    const json result = Ok(ALICE, Func::GetUserNameChangeRequest("A1", c.nick));
    EXPECT_EQ(result["code"], c.code) << c.nick;
    EXPECT_EQ(result["msg"], c.msg) << c.nick;
  }
  EXPECT_EQ(Join(ALICE, "A1").isNkCg, 0);
  // The name the service generated reads as its pattern, and is its player's alone.
  const Caller carol{"device-carol"};
  const std::string generated = Join(carol, "C1").nick;
  EXPECT_EQ(Ok(ALICE, Func::GetUserNameChangeRequest("A1", generated))["code"], 7);
  EXPECT_EQ(Ok(carol, Func::GetUserNameChangeRequest("C1", generated))["code"], 0);

  Record(ALICE, "A1", "lb4", 9.0f);
  Record(ALICE, "A1", "lb2", 9.0f);
  const std::string korean = "\xea\xb9\x80\xeb\xaf\xbc\xec\x88\x98\xea\xb9\x80\xeb\xaf\xbc\xec\x88\x98";  // 6 characters
  const json accepted = Ok(ALICE, Func::GetUserNameChangeRequest("A1", korean));
  EXPECT_EQ(accepted["code"], 0);
  EXPECT_EQ(accepted["data"], json::parse(R"(["lb2","lb4"])"));
  const Entity::User renamed = Join(ALICE, "A1");
  EXPECT_EQ(renamed.nick, korean);
  EXPECT_EQ(renamed.isNkCg, 1);
  EXPECT_EQ(Stage(BOB, "B1", 4)["top"][0]["nick"], korean);
  const json again = Ok(ALICE, Func::GetUserNameChangeRequest("A1", "Another1"));
  EXPECT_EQ(again["code"], 4);
  EXPECT_EQ(again["msg"], "The nickname can be changed only once.");
  EXPECT_EQ(Call(BOB, Func::GetUserNameChangeRequest("A1", "Stolen1")).errorType, ERROR_ACCESS_DENIED);
}

TEST_P(BackendContract, ItemsOfAnotherAccountAreRefused) {
  const Entity::User alice = Join(ALICE, "A1");
  Join(BOB, "B1");
  // Bob sends a complete and valid profile of Alice's with a new coin count, so ownership is the
  // reason for the refusal, and her profile must come back unchanged at the end.
  Entity::Info stolen = Entity::UserToInfo(alice);
  stolen.coin = 999999;
  const Answer write = backend_->PutItem(BOB, ToJson(stolen));
  EXPECT_EQ(write.errorType, ERROR_ACCESS_DENIED);
  EXPECT_EQ(backend_->PutItem(BOB, ToJson(Entity::Record{"A1", "lb1", "x", 1.0f})).errorType, ERROR_ACCESS_DENIED);
  EXPECT_EQ(backend_->GetItem(BOB, "A1", "info").errorType, ERROR_ACCESS_DENIED);
  EXPECT_EQ(backend_->GetItem(BOB, "A1", "lb9").errorType, ERROR_ACCESS_DENIED);
  EXPECT_EQ(Call(BOB, Func::GetScoreToCache_Record("A1", "lb1", "x", "1")).errorType, ERROR_ACCESS_DENIED);
  // The service's version item can be read by any of the players here but not written by them.
  EXPECT_EQ(backend_->PutItem(ALICE, ToJson(Entity::ServiceInfo{"admin", "serviceInfo", "9.9"})).errorType,
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(Join(ALICE, "A1"), alice);

  const Answer version = backend_->GetItem(BOB, "admin", "serviceInfo");
  ASSERT_TRUE(version.ok());
  EXPECT_EQ(FromJson<Entity::ServiceInfo>(version.body).value->version, BUILD_VERSION);
}

TEST_P(BackendContract, ProfileSavesKeepTheNicknameTheirs) {
  Entity::Info info = Entity::UserToInfo(Join(ALICE, "A1"));
  const std::string nick = info.nick;
  info.coin = 250;
  info.grd = "0,1,3";
  info.pgs = 3;
  // The save is accepted as a whole, yet this field is passed over and the stored nickname stays.
  // A check that merely refused the save would lose the coins as well.
  info.nick = "Forged";
  ASSERT_TRUE(backend_->PutItem(ALICE, ToJson(info)).ok());
  const Entity::User saved = Join(ALICE, "A1");
  EXPECT_EQ(saved.coin, 250);
  EXPECT_EQ(saved.grd, "0,1,3");
  EXPECT_EQ(saved.nick, nick);
  const Answer item = backend_->GetItem(ALICE, "A1", "info");
  EXPECT_EQ(FromJson<Entity::Info>(item.body).value->coin, 250);
  // An item that does not exist gives an empty body.
  EXPECT_EQ(backend_->GetItem(ALICE, "A1", "lb9").body, "");

  // After a change, a save made from an older copy neither renames nor lowers the flag.
  ASSERT_EQ(Ok(ALICE, Func::GetUserNameChangeRequest("A1", "Annie"))["code"], 0);
  // This copy still says "Forged" and has the change flag at 0, as it was filled before the
  // rename. Its coins are saved, but neither of those two fields is.
  info.coin = 260;
  ASSERT_TRUE(backend_->PutItem(ALICE, ToJson(info)).ok());
  const auto after = FromJson<Entity::Info>(backend_->GetItem(ALICE, "A1", "info").body);
  EXPECT_EQ(after.value->coin, 260);
  EXPECT_EQ(after.value->nick, "Annie");
  EXPECT_EQ(after.value->isNkCg, 1);
}

// A save that arrives after a newer one (a late retry, a replayed signed request) must not
// put the profile back; a record item keeps the best time, as the ranking does.
TEST_P(BackendContract, OlderSavesAndSlowerRecordsReplaceNothingNewer) {
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  // The last field is the time of the call. The save made later is sent first, so the earlier one
  // arrives as a stale copy.
  const Caller earlier{ALICE.identity, "", now - 200};
  const Caller later{ALICE.identity, "", now - 100};
  const Entity::Info start = Entity::UserToInfo(Join(ALICE, "A1"));
  Entity::Info older = start, newer = start;
  // The older copy has more coins and the newer one more progress, so keeping the larger of each
  // number would not pass: the time of the save decides for the profile as a whole.
  older.coin = 500, older.pgs = 10;
  newer.coin = 20, newer.pgs = 40;
  ASSERT_TRUE(backend_->PutItem(later, ToJson(newer)).ok());
  EXPECT_EQ(backend_->PutItem(earlier, ToJson(older)).errorType, ERROR_STALE);
  const auto kept = FromJson<Entity::Info>(backend_->GetItem(ALICE, "A1", "info").body);
  EXPECT_EQ(kept.value->coin, 20);
  EXPECT_EQ(kept.value->pgs, 40);

  const auto recordOf = [&] { return FromJson<Entity::Record>(backend_->GetItem(ALICE, "A1", "lb7").body).value->scr; };
  // The slower 99 seconds is answered as a success but leaves the 10 in place. The 8.5 after it is
  // faster and does replace the stored time.
  for (const float seconds : {10.0f, 99.0f}) ASSERT_TRUE(backend_->PutItem(ALICE, ToJson(Entity::Record{"A1", "lb7", "x", seconds})).ok());
  EXPECT_EQ(recordOf(), 10.0f);
  ASSERT_TRUE(backend_->PutItem(ALICE, ToJson(Entity::Record{"A1", "lb7", "x", 8.5f})).ok());
  EXPECT_EQ(recordOf(), 8.5f);
}

// "admin" holds the service's own items: no player may own it or act as it.
TEST_P(BackendContract, TheServicesUidIsNoPlayers) {
  Join(ALICE, "A1");
  const InvokeRequest asAdmin[] = {Func::GetUserRequest("admin", ""), Func::GetUserNameChangeRequest("admin", "Hacker"),
                                   Func::GetScoreToCache_Record("admin", "lb1", "x", "10"),
                                   Func::GetLeaderBoardRequest("admin", "x")};
  for (const InvokeRequest& request : asAdmin) {
    EXPECT_EQ(Call(ALICE, request).errorType, ERROR_ACCESS_DENIED) << request.payload;
  }
  // Reading is refused too for the service's other items; the version item below remains open to
  // players.
  EXPECT_EQ(backend_->GetItem(ALICE, "admin", "std:lb1").errorType, ERROR_ACCESS_DENIED);
  EXPECT_EQ(backend_->PutItem(ALICE, ToJson(Entity::Record{"admin", "lb1", "x", 1.0f})).errorType, ERROR_ACCESS_DENIED);
  EXPECT_TRUE(backend_->GetItem(ALICE, "admin", "serviceInfo").ok());
}

struct OutOfPlay {
  const char* message;
  std::function<void(Entity::Info&)> change;
};

TEST_P(BackendContract, ProfileNumbersNoPlayMakesAreRefused) {
  const Entity::Info start = Entity::UserToInfo(Join(ALICE, "A1"));
  const OutOfPlay cases[] = {
      {"coin: expected 0 or more", [](Entity::Info& i) { i.coin = -5; }},
      {"ham: expected 0 or more", [](Entity::Info& i) { i.ham = -1; }},
      {"star: expected 0 or more", [](Entity::Info& i) { i.star = -1; }},
      {"life: expected 0 to 5", [](Entity::Info& i) { i.life = 1000; }},
      {"life: expected 0 to 5", [](Entity::Info& i) { i.life = -1; }},
      {"pgs: expected 0 to 220", [](Entity::Info& i) { i.pgs = 221; }},
      {"isNkCg: expected 0 or 1", [](Entity::Info& i) { i.isNkCg = 3; }},
      {"grd: expected no more grades than stages cleared", [](Entity::Info& i) { i.pgs = 1, i.grd = "0,0,0"; }},
      {"grd: expected grades 0 to 3 joined by \",\"", [](Entity::Info& i) { i.pgs = 2, i.grd = "0,7"; }},
  };
  // Each case spoils a new copy of a valid profile, so its own change is what the message must
  // name.
  for (const OutOfPlay& bad : cases) {
    Entity::Info info = start;
    bad.change(info);
    const Answer answer = backend_->PutItem(ALICE, ToJson(info));
    EXPECT_EQ(answer.errorType, ERROR_INVALID_REQUEST) << bad.message;
    EXPECT_EQ(answer.errorMessage, bad.message);
  }
  // Puts the fields on their permitted limits. Two grades with 220 stages cleared are accepted,
  // since there may be fewer grades than stages but not more.
  Entity::Info edge = start;
  edge.life = 0, edge.coin = 0, edge.pgs = 220, edge.grd = "0,1", edge.isNkCg = 1;
  EXPECT_TRUE(backend_->PutItem(ALICE, ToJson(edge)).ok());
  EXPECT_EQ(Join(ALICE, "A1").life, 0);
}

struct BadCall {
  const char* function;
  std::string payload;
  std::string_view errorType;
  const char* message;
};

TEST_P(BackendContract, BadInputGetsAnErrorAndChangesNothing) {
  const Entity::User before = Join(ALICE, "A1");
  Record(ALICE, "A1", "lb1", 30.0f);
  // This fills the limit by itself, and the JSON around it takes the payload over. The answer
  // names the payload's size and not the overlong uid, so size is checked before the fields.
  const std::string huge(MAX_PAYLOAD_BYTES, 'x');
  // The calls go from the outside in: function name, JSON syntax, shape, then single fields.
  // Boards lb0 and lb221 lie just outside the range. The text "-0" is refused as a time although
  // it equals zero as a number.
  const BadCall calls[] = {
      {"tolvar-nothing", "{}", ERROR_UNKNOWN_FUNCTION, "function: no function named \"tolvar-nothing\""},
      {"tolvar-user", "{\"uid\" : \"A1\"", ERROR_INVALID_REQUEST, "payload: not valid JSON"},
      {"tolvar-user", "[1]", ERROR_INVALID_REQUEST, "payload: expected a JSON object"},
      {"tolvar-user", R"({"uid":"A1"})", ERROR_INVALID_REQUEST, "facebookId: missing key"},
      {"tolvar-user", R"({"uid":7,"facebookId":""})", ERROR_INVALID_REQUEST, "uid: expected a string"},
      {"tolvar-user", R"({"uid":"","facebookId":""})", ERROR_INVALID_REQUEST, "uid: empty"},
      {"tolvar-user", R"({"uid":")" + std::string(300, 'a') + R"(","facebookId":""})", ERROR_INVALID_REQUEST,
       "uid: longer than 256 bytes"},
      {"tolvar-user", R"({"uid":")" + huge + R"(","facebookId":""})", ERROR_INVALID_REQUEST,
       "payload: larger than 16384 bytes"},
      {"tolvar-leaderboard", R"({"myKey":"A1"})", ERROR_INVALID_REQUEST, "myKey: expected uid:nickname"},
      {"tolvar-score-to-cache", R"({"action":"wipe","uid":"A1"})", ERROR_INVALID_REQUEST,
       "action: expected \"record\" or \"nameChange\""},
      {"tolvar-score-to-cache", Func::GetScoreToCache_Record("A1", "lb0", "n", "1").payload, ERROR_INVALID_REQUEST,
       "ctg: not a board name lb1 to lb220"},
      {"tolvar-score-to-cache", Func::GetScoreToCache_Record("A1", "lb221", "n", "1").payload,
       ERROR_INVALID_REQUEST, "ctg: not a board name lb1 to lb220"},
      {"tolvar-score-to-cache", Func::GetScoreToCache_Record("A1", "lb1", "n", "-1").payload, ERROR_INVALID_REQUEST,
       "scr: not a time in seconds"},
      {"tolvar-score-to-cache", Func::GetScoreToCache_Record("A1", "lb1", "n", "fast").payload,
       ERROR_INVALID_REQUEST, "scr: not a time in seconds"},
      {"tolvar-score-to-cache", Func::GetScoreToCache_Record("A1", "lb1", "n", "-0").payload, ERROR_INVALID_REQUEST,
       "scr: not a time in seconds"},
      {"tolvar-score-to-cache", Func::GetScoreToCache_NameChange("A1", "a", "Someone", "lb1").payload,
       ERROR_INVALID_REQUEST, "newNick: not the player's nickname; tolvar-user-name-change sets it"},
      {"tolvar-user-name-change", R"({"uid":"A1","nick":["Kim"]})", ERROR_INVALID_REQUEST, "nick: expected a string"},
  };
  for (const BadCall& call : calls) {
    const Answer answer = Call(ALICE, {call.function, call.payload});
    EXPECT_EQ(answer.errorType, call.errorType) << call.payload.substr(0, 80);
    EXPECT_EQ(answer.errorMessage, call.message) << call.payload.substr(0, 80);
    EXPECT_TRUE(answer.body.empty());
  }
  Entity::Info badGrades = Entity::UserToInfo(before);
  badGrades.grd = "0,7";
  EXPECT_EQ(backend_->PutItem(ALICE, ToJson(badGrades)).errorType, ERROR_INVALID_REQUEST);
  Entity::Info negativeLives = Entity::UserToInfo(before);
  negativeLives.life = -1;
  EXPECT_EQ(backend_->PutItem(ALICE, ToJson(negativeLives)).errorMessage, "life: expected 0 to 5");
  EXPECT_EQ(backend_->PutItem(ALICE, R"({"uid":"A1","ctg":"info","nick":"x"})").errorMessage, "item: ham: missing key");
  EXPECT_EQ(backend_->PutItem(ALICE, R"({"uid":"A1","ctg":"secret"})").errorType, ERROR_INVALID_REQUEST);
  EXPECT_EQ(backend_->PutItem(ALICE, R"({"uid":"A1","ctg":"lb1","nick":"x","scr":-0.0})").errorMessage,
            "scr: not a time in seconds");

  // After all these refusals the profile and the one recorded time must be as they were, so no
  // call may store a part of its input before it is refused.
  EXPECT_EQ(Join(ALICE, "A1"), before);
  const json stage = Stage(ALICE, "A1", 1);
  EXPECT_EQ(stage["count"], 1);
  EXPECT_EQ(stage["my"]["score"], 30.0);
}

TEST_P(BackendContract, EverythingSurvivesAReopen) {
  Join(ALICE, "A1", "valid:fb-1");
  Join(BOB, "B1");
  Record(ALICE, "A1", "lb1", 30.0f);
  Record(BOB, "B1", "lb1", 25.0f);
  ASSERT_EQ(Ok(ALICE, Func::GetUserNameChangeRequest("A1", "Alice"))["code"], 0);
  const Entity::User alice = Join(ALICE, "A1");
  const json board = Ok(ALICE, Func::GetLeaderBoardRequest("A1", "Alice"));

  backend_->Reopen();
  EXPECT_EQ(Join(ALICE, "A1"), alice);
  EXPECT_EQ(Ok(ALICE, Func::GetLeaderBoardRequest("A1", "Alice")), board);
  EXPECT_EQ(Call(BOB, Func::GetUserRequest("A1", "")).errorType, ERROR_ACCESS_DENIED);
  // The claim on Alice's name outlasts the reopening and still ignores letter case.
  EXPECT_EQ(Ok(BOB, Func::GetUserNameChangeRequest("B1", "ALICE"))["code"], 3);
  // So does the sign-in link: an unknown device asking for N1 is given A1.
  EXPECT_EQ(Join(Caller{"device-new"}, "N1", "valid:fb-1").uid, "A1");
}

// The day's stage is made once, stored, and served with its own board to every player, by
// every backend over the store; the board ranks its times and grades from the stage's optimum.
TEST_P(BackendContract, TheDailyStageIsMadeOnceAndServedWithItsBoard) {
  Join(ALICE, "A1");
  const Entity::User bob = Join(BOB, "B1");
  const json first = Daily(ALICE, "A1", "2023-11-14");
  EXPECT_EQ(first["rows"], json::parse(R"(["xxxxx","x1..x","x.2.x","x..3x","xxxxx"])"));
  EXPECT_EQ(first["drags"], 6);
  EXPECT_EQ(first["board"]["boardName"], "daily:2023-11-14");
  EXPECT_EQ(first["board"]["count"], 0);
  EXPECT_EQ(first["board"]["my"]["rank"], "");
  EXPECT_EQ(first["board"]["std"], json::parse("[16.0,32.0,56.0]"));  // six optimal drags

  EXPECT_EQ(DailyRecord(BOB, "B1", "2023-11-14", 20.5f)["updated"], true);
  EXPECT_EQ(DailyRecord(BOB, "B1", "2023-11-14", 30.0f)["updated"], false);
  const json bobs = Daily(BOB, "B1", "2023-11-14");
  EXPECT_EQ(bobs["board"]["count"], 1);
  EXPECT_EQ(bobs["board"]["my"]["rank"], "0");
  EXPECT_EQ(bobs["board"]["my"]["grade"], 1);
  EXPECT_EQ(bobs["board"]["top"], json::parse(R"([{"nick":")" + bob.nick + R"(","score":20.5}])"));
  EXPECT_EQ(Daily(ALICE, "A1", "2023-11-14")["board"]["my"]["rank"], "");
  // The stage boards know nothing of it.
  EXPECT_EQ(Stage(BOB, "B1", 1)["count"], 0);

  {
    const std::unique_ptr<BackendUnderTest> twin = backend_->Twin();
    const Answer twins = twin->Invoke(ALICE, DailyStageRequest("A1", "2023-11-14"));
    ASSERT_TRUE(twins.ok()) << twins.errorMessage;
    EXPECT_EQ(json::parse(twins.body)["rows"], first["rows"]);
  }
  backend_->Reopen();
  EXPECT_EQ(Daily(ALICE, "A1", "2023-11-14")["rows"], first["rows"]);
  EXPECT_EQ(dailyStagesMade, 1);
  Daily(ALICE, "A1", "2023-11-15");
  EXPECT_EQ(dailyStagesMade, 2);
}

TEST_P(BackendContract, DailyCallsServeTheDaysAroundTodayAndTheCallersOwnAccount) {
  Join(ALICE, "A1");
  Join(BOB, "B1");
  for (const char* date : {"2023-11-13", "2023-11-15"}) EXPECT_TRUE(Call(ALICE, DailyStageRequest("A1", date)).ok()) << date;
  for (const char* date : {"2023-11-12", "2023-11-16", "2023-11-31", "14.11.2023", ""}) {
    const Answer answer = Call(ALICE, DailyStageRequest("A1", date));
    EXPECT_EQ(answer.errorType, ERROR_INVALID_REQUEST) << date;
  }
  EXPECT_EQ(Call(BOB, DailyStageRequest("A1", "2023-11-14")).errorType, ERROR_ACCESS_DENIED);
  EXPECT_EQ(Call(BOB, DailyRecordRequest("A1", "2023-11-14", "5", "")).errorType, ERROR_ACCESS_DENIED);
  EXPECT_EQ(Call(BOB, PlayStartRequest("A1", "daily:2023-11-14")).errorType, ERROR_ACCESS_DENIED);
  EXPECT_EQ(Call(BOB, PlayStartRequest("A1", "lb1")).errorType, ERROR_ACCESS_DENIED);
  for (const char* board : {"lb0", "lb221", "daily:2023-11-16", "daily:", "info"}) {
    EXPECT_EQ(Call(ALICE, PlayStartRequest("A1", board)).errorType, ERROR_INVALID_REQUEST) << board;
  }
  EXPECT_EQ(Call(ALICE, DailyRecordRequest("A1", "2023-11-14", "-0", "")).errorType, ERROR_INVALID_REQUEST);
  InvokeRequest unknown = DailyStageRequest("A1", "2023-11-14");
  unknown.payload = R"({"action":"peek","uid":"A1","date":"2023-11-14"})";
  EXPECT_EQ(Call(ALICE, unknown).errorType, ERROR_INVALID_REQUEST);
}

// The rename report names the stage boards only: the daily boards are renamed all the same.
TEST_P(BackendContract, ANameChangeListsTheStageBoardsAndRenamesTheDailyOnes) {
  Join(ALICE, "A1");
  Record(ALICE, "A1", "lb1", 12);
  DailyRecord(ALICE, "A1", "2023-11-14", 9.0f);
  const json changed = Ok(ALICE, Func::GetUserNameChangeRequest("A1", "Alicia"));
  EXPECT_EQ(changed["code"], 0);
  EXPECT_EQ(changed["data"], json::parse(R"(["lb1"])"));
  EXPECT_EQ(Daily(ALICE, "A1", "2023-11-14")["board"]["top"][0]["nick"], "Alicia");
}

}  // namespace tolvar
