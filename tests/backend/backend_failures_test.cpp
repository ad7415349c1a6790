// The backend when a store fails in the middle of a call, as Redis does in an outage: a
// failed answer means nothing changed, and what failed inside goes to the log, not to the
// caller.
#include <unistd.h>

#include <gtest/gtest.h>

#include "backend/backend.h"
#include "backend/sqlite_store.h"
#include "records/entity_json.h"
#include "records/func.h"

namespace tolvar {
namespace {

// The SQLite store's rankings, until told to fail.
class FailingRankings : public RankingStore {
 public:
  explicit FailingRankings(RankingStore& rankings) : rankings_(rankings) {}
  // Up() reads this on every call, so a test can switch the outage on and off between two calls to
  // the same backend.
  bool failing = false;

  bool SubmitScore(std::string_view board, std::string_view uid, std::string_view nick, float score) override {
    return Up().SubmitScore(board, uid, nick, score);
  }
  void RenamePlayer(std::string_view uid, std::string_view nick) override { Up().RenamePlayer(uid, nick); }
  std::vector<std::string> BoardsOf(std::string_view uid) override { return Up().BoardsOf(uid); }
  std::int64_t PlayerCount(std::string_view board) override { return Up().PlayerCount(board); }
  std::vector<RankedEntry> Top(std::string_view board, std::size_t count) override { return Up().Top(board, count); }
  std::optional<Standing> StandingOf(std::string_view board, std::string_view uid) override {
    return Up().StandingOf(board, uid);
  }
  std::optional<float> ScoreAtRank(std::string_view board, std::int64_t rank) override {
    return Up().ScoreAtRank(board, rank);
  }
  std::vector<BoardSummary> Summaries(const std::vector<std::string>& boards, std::string_view uid,
                                      std::size_t topCount) override {
    return Up().Summaries(boards, uid, topCount);
  }

 private:
  // Each override asks here first, so while failing is set the throw comes before the real
  // rankings are touched.
  RankingStore& Up() {
    // The test expects this exact text in the answer's cause, so the two must change together.
    if (failing) throw std::runtime_error("redis 10.0.0.7:6379: Connection refused");
    return rankings_;
  }
  RankingStore& rankings_;
};

// The backend gets one SqliteStore twice: directly, and behind FailingRankings as its rankings.
// Only the second path obeys the failing switch, so the store itself keeps working during the
// outage.
class BackendFailures : public ::testing::Test {
 protected:
  BackendFailures() : store_(Folder() / "tolvar.db"), rankings_(store_), backend_(store_, rankings_, signIn_, {}) {}
  ~BackendFailures() override { std::filesystem::remove_all(Folder()); }

  // Process id and test name keep parallel runs apart. Both stay the same throughout one test, so
  // the constructor and the destructor reach the same folder.
  static std::filesystem::path Folder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tolvar-failures-" + std::to_string(::getpid()) + "-" + test->name());
    std::filesystem::create_directories(folder);
    return folder;
  }
  Answer NameChange(const Caller& caller, const std::string& uid, const std::string& nick) {
    const InvokeRequest request = Func::GetUserNameChangeRequest(uid, nick);
    return backend_.Invoke(caller, request.functionName, request.payload);
  }
  // Serves both to bring a player in and to read the same player again later. The parsed value is
  // dereferenced unchecked, so call it only where the answer must hold a user.
  Entity::User Join(const Caller& caller, const std::string& uid) {
    const InvokeRequest request = Func::GetUserRequest(uid, "");
    return *FromJson<Entity::User>(backend_.Invoke(caller, request.functionName, request.payload).body).value;
  }

  const Caller alice_{"device-alice"};
  const Caller bob_{"device-bob"};
  NoSignIn signIn_;
  // Members are built in declaration order: rankings_ keeps a reference to store_, and backend_ is
  // given all three above it, so it must stay last.
  SqliteStore store_;
  FailingRankings rankings_;
  Backend backend_;
};

TEST_F(BackendFailures, ANameChangeTheRankingsFailLeavesTheNameAndTheChangeFree) {
  const Entity::User before = Join(alice_, "A1");
  Join(bob_, "B1");
  rankings_.failing = true;
  const Answer failed = NameChange(alice_, "A1", "Annie");
  EXPECT_EQ(failed.errorType, ERROR_STORE);
  // What failed inside is for the operator: the caller gets no address or reason of it.
  EXPECT_EQ(failed.errorMessage, "The service could not complete this call; try again.");
  EXPECT_EQ(failed.cause, "redis 10.0.0.7:6379: Connection refused");

  rankings_.failing = false;
  const Entity::User after = Join(alice_, "A1");
  EXPECT_EQ(after.nick, before.nick);
  EXPECT_EQ(after.isNkCg, 0);
  // Bob asks for the very name Alice failed to get, which shows that the failed call left no claim
  // on it. Alice then needs a different name, since Annie is now taken.
  const Answer bobTakesIt = NameChange(bob_, "B1", "Annie");
  EXPECT_NE(bobTakesIt.body.find("\"code\":0"), std::string::npos) << bobTakesIt.body;
  const Answer aliceChanges = NameChange(alice_, "A1", "Alicia");
  EXPECT_NE(aliceChanges.body.find("\"code\":0"), std::string::npos) << aliceChanges.body;
}

}  // namespace
}  // namespace tolvar
