// The stores' contract, the same cases for each kind of store: SQLite alone, SQLite with
// Redis rankings, DynamoDB with Redis rankings.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server_harness.h"

namespace tolvar {
namespace {

using nlohmann::json;

// Each test runs once per store kind, on a folder and prefix of its own. The prefix is made once
// with the fixture, so Reopen finds the same data again.
class StoreContract : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and the test body is then not run, so the unopened stores_ is
    // not used.
    if (const std::string missing = GetParam().Missing(); !missing.empty()) GTEST_SKIP() << missing;
    Reopen();
  }
  void Reopen() {
    // The old stores are released before the new ones open; a single assignment would have both
    // open on the same data for a moment. References taken from table() and rankings() end here.
    stores_ = ServerStores();
    stores_ = GetParam().Open(folder_.path(), prefix_);
  }
  TableStore& table() { return *stores_.table; }
  RankingStore& rankings() { return *stores_.rankings; }

  TestFolder folder_;
  std::string prefix_ = FreshPrefix();
  ServerStores stores_;
};

TEST_P(StoreContract, ItemWritesFollowTheirExpectedRevision) {
  EXPECT_EQ(table().GetItem("A1", "info"), std::nullopt);
  // PutItem takes the revision the caller expects and returns the new one, or nullopt if it wrote
  // nothing. An expected 0 means no row yet, 1 means the first revision, and nullopt writes over
  // whatever is there.
  EXPECT_EQ(table().PutItem("A1", "info", R"({"coin":1,"nick":"Kim"})", 0), 1);
  EXPECT_EQ(table().PutItem("A1", "info", R"({"coin":2})", 0), std::nullopt);  // exists already
  EXPECT_EQ(table().PutItem("A1", "info", R"({"coin":3,"nick":"Kim"})", 1), 2);
  EXPECT_EQ(table().PutItem("A1", "info", R"({"coin":4})", 1), std::nullopt);  // a stale save
  const auto item = table().GetItem("A1", "info");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->revision, 2);
  // Compared as parsed JSON, so key order and spacing are left to the store.
  EXPECT_EQ(json::parse(item->attributes), json::parse(R"({"coin":3,"nick":"Kim"})"));
  // This write is unconditional and takes revision 2 to 3. The quote and backslash check escaping,
  // and 12.3 must come back as the same float.
  EXPECT_EQ(table().PutItem("A1", "info", R"({"coin":5,"nick":"K\"i\\m","scr":12.3})", std::nullopt), 3);
  const json written = json::parse(table().GetItem("A1", "info")->attributes);
  EXPECT_EQ(written["nick"], "K\"i\\m");
  EXPECT_EQ(written["scr"].get<float>(), 12.3f);
  // Revisions count per row, so lb1 starts at 1 although info under the same uid is at 3.
  EXPECT_EQ(table().PutItem("A1", "lb1", R"({"scr":1})", std::nullopt), 1);
  EXPECT_EQ(table().GetItem("A1", "lb2"), std::nullopt);
}

TEST_P(StoreContract, LinksSignInsAndNicknamesBelongToTheirFirstOwner) {
  EXPECT_FALSE(table().IsLinked("id-a", "A1"));
  // The first identity to claim an account gets it, and repeating its claim succeeds again.
  EXPECT_TRUE(table().ClaimAccount("id-a", "A1"));
  EXPECT_TRUE(table().ClaimAccount("id-a", "A1"));
  EXPECT_FALSE(table().ClaimAccount("id-b", "A1"));
  EXPECT_TRUE(table().IsLinked("id-a", "A1"));
  EXPECT_FALSE(table().IsLinked("id-b", "A1"));
  EXPECT_FALSE(table().IsLinked("id-a", "A2"));
  // Link adds id-b and leaves id-a linked, so both of their claims below succeed while id-c is
  // still refused.
  table().Link("id-b", "A1");  // a verified sign-in hands the account over
  table().Link("id-b", "A1");
  EXPECT_TRUE(table().IsLinked("id-b", "A1"));
  EXPECT_TRUE(table().ClaimAccount("id-b", "A1"));
  EXPECT_TRUE(table().ClaimAccount("id-a", "A1"));
  EXPECT_FALSE(table().ClaimAccount("id-c", "A1"));

  EXPECT_EQ(table().AccountOfSignIn("facebook:7"), std::nullopt);
  EXPECT_TRUE(table().LinkSignIn("facebook:7", "A1"));
  // A sign-in keeps its first account; the failed second link does not move it.
  EXPECT_FALSE(table().LinkSignIn("facebook:7", "B1"));
  EXPECT_EQ(table().AccountOfSignIn("facebook:7"), "A1");

  EXPECT_TRUE(table().ClaimNick("kim", "A1"));
  EXPECT_TRUE(table().ClaimNick("kim", "A1"));
  EXPECT_FALSE(table().ClaimNick("kim", "B1"));
  table().ReleaseNick("kim", "B1");  // not B1's to release
  EXPECT_FALSE(table().ClaimNick("kim", "B1"));
  table().ReleaseNick("kim", "A1");
  EXPECT_TRUE(table().ClaimNick("kim", "B1"));
}

TEST_P(StoreContract, RankingsKeepBestTimesAndRankTiesByArrival) {
  EXPECT_EQ(rankings().PlayerCount("lb1"), 0);
  EXPECT_EQ(rankings().StandingOf("lb1", "A1"), std::nullopt);
  EXPECT_TRUE(rankings().SubmitScore("lb1", "A1", "Ann", 30.0f));
  EXPECT_TRUE(rankings().SubmitScore("lb1", "B1", "Bob", 12.3f));
  EXPECT_TRUE(rankings().SubmitScore("lb1", "C1", "Cid", 30.0f));  // ties rank by who came first
  EXPECT_FALSE(rankings().SubmitScore("lb1", "A1", "Ann", 30.0f));  // equal is no improvement
  EXPECT_FALSE(rankings().SubmitScore("lb1", "C1", "Cid", 31.0f));
  EXPECT_TRUE(rankings().SubmitScore("lb1", "D1", "Dee", 0.0f));
  EXPECT_TRUE(rankings().SubmitScore("lb3", "A1", "Ann", 9.5f));

  // Six submissions to lb1 made four entries, one per player. The order is D1 at 0, B1 at 12.3,
  // then A1 before C1 at 30.
  EXPECT_EQ(rankings().PlayerCount("lb1"), 4);
  const auto top = rankings().Top("lb1", 3);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].uid, "D1");
  EXPECT_EQ(top[1].nick, "Bob");
  EXPECT_EQ(top[1].score, 12.3f);
  EXPECT_EQ(top[2].uid, "A1");
  EXPECT_EQ(rankings().Top("lb1", 10).size(), 4u);
  // Ranks count from 0, so the fourth player has rank 3, and rank 4 is past the end.
  EXPECT_EQ(rankings().StandingOf("lb1", "C1")->rank, 3);
  EXPECT_EQ(rankings().StandingOf("lb1", "C1")->score, 30.0f);
  EXPECT_EQ(rankings().ScoreAtRank("lb1", 1), 12.3f);
  EXPECT_EQ(rankings().ScoreAtRank("lb1", 4), std::nullopt);

  // Later, A1 improves past B1; C1 now stands alone at 30.
  EXPECT_TRUE(rankings().SubmitScore("lb1", "A1", "Ann", 5.0f));
  // The order is now D1 at 0, A1 at 5, B1 at 12.3 and C1 at 30, so A1 moves from rank 2 to 1 and
  // C1 stays at 3.
  EXPECT_EQ(rankings().StandingOf("lb1", "A1")->rank, 1);
  EXPECT_EQ(rankings().StandingOf("lb1", "C1")->rank, 3);
  EXPECT_EQ(rankings().BoardsOf("A1"), (std::vector<std::string>{"lb1", "lb3"}));
  EXPECT_EQ(rankings().BoardsOf("Z1"), std::vector<std::string>{});
  // One rename must reach both boards that A1 is on.
  rankings().RenamePlayer("A1", "Annie");
  EXPECT_EQ(rankings().Top("lb3", 1)[0].nick, "Annie");
  EXPECT_EQ(rankings().Top("lb1", 2)[1].nick, "Annie");
}

TEST_P(StoreContract, EverythingSurvivesAReopen) {
  ASSERT_EQ(table().PutItem("A1", "info", R"({"coin":7})", 0), 1);
  ASSERT_TRUE(table().ClaimAccount("id-a", "A1"));
  ASSERT_TRUE(table().ClaimNick("ann", "A1"));
  ASSERT_TRUE(rankings().SubmitScore("lb2", "A1", "Ann", 20.0f));
  ASSERT_TRUE(rankings().SubmitScore("lb2", "B1", "Bob", 20.0f));
  Reopen();
  EXPECT_EQ(table().GetItem("A1", "info")->revision, 1);
  EXPECT_TRUE(table().IsLinked("id-a", "A1"));
  EXPECT_FALSE(table().ClaimAccount("id-b", "A1"));
  EXPECT_FALSE(table().ClaimNick("ann", "B1"));
  EXPECT_EQ(rankings().StandingOf("lb2", "B1")->rank, 1);
  // C1 ties after the reopen and still ranks behind A1 and B1, so the order of arrival has to be
  // stored with the scores, not held in memory.
  EXPECT_TRUE(rankings().SubmitScore("lb2", "C1", "Cid", 20.0f));
  EXPECT_EQ(rankings().StandingOf("lb2", "C1")->rank, 2);
}

// The test names come from printing each StoreKind, and googletest accepts only letters, digits
// and underscores in them.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::ValuesIn(STORE_KINDS),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace tolvar
