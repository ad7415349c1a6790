// The four functions and the item access, the same cases on each store and each way in:
// called in-process, and through tolvar-server over HTTP with signed calls.
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/entity_json.h"
#include "records/func.h"
#include "server/blocking_cloud.h"
#include "server_harness.h"

namespace tolvar {
namespace {

using nlohmann::json;

// One combination of store and way in. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct Way {
  const char* name;
  StoreKind store;
  bool overHttp;
};

const Way WAYS[] = {
    {"SqliteInProcess", STORE_KINDS[0], false},
    {"DynamoRedisInProcess", STORE_KINDS[2], false},
    {"SqliteOverHttp", STORE_KINDS[0], true},
    {"SqliteRedisOverHttp", STORE_KINDS[1], true},
    {"DynamoRedisOverHttp", STORE_KINDS[2], true},
};

// The backend's error types for the table's names of them.
std::string BackendType(const std::string& type) {
  static const std::map<std::string, std::string> TYPES = {{"AccessDeniedException", std::string(ERROR_ACCESS_DENIED)},
                                                           {"ValidationException", std::string(ERROR_INVALID_REQUEST)},
                                                           {"ResourceNotFoundException", std::string(ERROR_NOT_FOUND)},
                                                           {"InternalServerError", std::string(ERROR_STORE)}};
  const auto found = TYPES.find(type);
  // A type without an entry passes through unchanged, so an unexpected error shows up under its
  // own name in a failed comparison.
  return found == TYPES.end() ? type : found->second;
}

// Runs each case once per Way. SetUp fills either backend_ or server_, and Through looks at
// backend_ to choose the path, so the cases themselves need not know which one they are on. Call,
// Put and Get wrap Through; Ok adds the success check and the parsing, and Join, Record and Stage
// build on Ok.
class FunctionContract : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    // Missing returns the reason a store cannot be used here, or an empty string. GTEST_SKIP
    // leaves SetUp at once, and the test body is then not run.
    if (const std::string missing = GetParam().store.Missing(); !missing.empty()) GTEST_SKIP() << missing;
    stores_ = GetParam().store.Open(folder_.path(), FreshPrefix());
    if (GetParam().overHttp) {
      server_ = std::make_unique<RunningServer>(*stores_.store, stores_.callScope);
    } else {
      backend_ = std::make_unique<Backend>(*stores_.store, verifier_, BackendConfig{});
    }
  }

  // Performs one call as the player called who, through whichever of the two functions fits the
  // current Way, and brings both outcomes into the form of an Answer so that the same expectations
  // hold for either.
  Answer Through(const std::string& who, const std::function<Answer(Backend&, const Caller&)>& direct,
                 const std::function<CloudAnswer(BlockingCloud&)>& remote) {
    if (backend_) {
      const auto call = [&] { return direct(*backend_, Caller{"device-" + who}); };
      // Some stores need their calls run inside a scope; over HTTP the server is given the same
      // scope instead.
      return stores_.callScope ? stores_.callScope(call) : call();
    }
    // The lookup inserts an empty pointer for a new name. Later calls reuse the client and its
    // identity file, which keeps a player the same caller throughout a test.
    auto& client = clients_[who];
    if (!client) {
      client = std::make_unique<BlockingCloud>(*CloudEndpoints::ForServer(server_->url(), TEST_POOL),
                                               folder_.path() / (who + ".identity"));
    }
    const CloudAnswer answer = remote(*client);
    if (answer.ok) return Answer::Success(answer.body);
    // The error text is the type, a colon and a space, then the message. Splitting at the first
    // one keeps later colons: "ValidationException: ctg: not a board name" gives the message "ctg:
    // not a board name".
    const std::size_t colon = answer.error.find(": ");
    return Answer::Error(BackendType(answer.error.substr(0, colon)), answer.error.substr(colon + 2));
  }
  Answer Call(const std::string& who, const InvokeRequest& request) {
    return Through(
        who, [&](Backend& b, const Caller& c) { return b.Invoke(c, request.functionName, request.payload); },
        [&](BlockingCloud& cloud) { return cloud.Invoke(request.functionName, request.payload); });
  }
  Answer Put(const std::string& who, const std::string& item) {
    return Through(
        who, [&](Backend& b, const Caller& c) { return b.PutItem(c, item); },
        [&](BlockingCloud& cloud) { return cloud.PutItem(item); });
  }
  Answer Get(const std::string& who, const std::string& uid, const std::string& ctg) {
    return Through(
        who, [&](Backend& b, const Caller& c) { return b.GetItem(c, uid, ctg); },
        [&](BlockingCloud& cloud) { return cloud.GetItem(uid, ctg); });
  }
  // A failed call marks the test as failed but does not stop it; the caller then gets a null json.
  json Ok(const std::string& who, const InvokeRequest& request) {
    const Answer answer = Call(who, request);
    EXPECT_TRUE(answer.ok()) << answer.errorType << ": " << answer.errorMessage;
    return answer.ok() ? json::parse(answer.body) : json();
  }
  Entity::User Join(const std::string& who, const std::string& uid) {
    return *FromJson<Entity::User>(Ok(who, Func::GetUserRequest(uid, "")).dump()).value;
  }
  void Record(const std::string& who, const std::string& uid, const std::string& board, float seconds) {
    Ok(who, Func::GetScoreToCache_Record(uid, board, "-", Func::ScoreText(seconds)));
  }
  // Stages count from 1 and the list from 0, so stage 1, board lb1, is at index 0.
  json Stage(const std::string& who, const std::string& uid, int stage) {
    return Ok(who, Func::GetLeaderBoardRequest(uid, "x"))["stageList"][stage - 1];
  }

  // Members are destroyed from the last to the first: clients drop their connections before the
  // server stops, the server and backend go before the stores they refer to, and the folder goes
  // last.
  TestFolder folder_;
  ServerStores stores_;
  NoSignIn verifier_;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<RunningServer> server_;
  std::map<std::string, std::unique_ptr<BlockingCloud>> clients_;
};

TEST_P(FunctionContract, PlayersRankOnTheirBoardsAndSeeTheWholeLeaderBoard) {
  const Entity::User ann = Join("ann", "A1");
  const Entity::User bob = Join("bob", "B1");
  Join("cid", "C1");
  Record("ann", "A1", "lb1", 30.0f);
  Record("bob", "B1", "lb1", 20.0f);
  Record("cid", "C1", "lb1", 30.0f);
  // Slower than Ann's 30.0, so her standing must not change.
  Record("ann", "A1", "lb1", 35.0f);
  Record("bob", "B1", "lb3", 12.5f);

  const json board = Ok("cid", Func::GetLeaderBoardRequest("C1", "x"));
  ASSERT_EQ(board["stageList"].size(), 220u);
  const json& first = board["stageList"][0];
  EXPECT_EQ(first["count"], 3);
  // Bob leads with 20.0; Ann and Cid tie at 30.0 and Ann is listed first. The nicks come from the
  // service, so they are spliced in, and joining again as Cid returns the user that already
  // exists.
  EXPECT_EQ(first["top"], json::parse(R"([{"nick":")" + bob.nick + R"(","score":20.0},{"nick":")" + ann.nick +
                                      R"(","score":30.0},{"nick":")" + Join("cid", "C1").nick + R"(","score":30.0}])"));
  // Ranks are text and count from 0: third place is "2".
  EXPECT_EQ(first["my"]["rank"], "2");
  EXPECT_EQ(board["stageList"][2]["count"], 1);
  // Cid has no time on lb3, which shows as an empty rank and a score of 0 beside the count of 1.
  EXPECT_EQ(board["stageList"][2]["my"], json::parse(R"({"rank":"","score":0.0,"grade":3,"preGrade":3})"));
  EXPECT_EQ(board["stageList"][219]["boardName"], "lb220");
  EXPECT_EQ(Stage("ann", "A1", 1)["my"]["rank"], "1");
  EXPECT_EQ(Call("bob", Func::GetLeaderBoardRequest("A1", "x")).errorType, ERROR_ACCESS_DENIED);
}

TEST_P(FunctionContract, ThresholdsComeFromThePlayersOnceThereAreEnough) {
  for (int i = 0; i < 25; ++i) {
    const std::string who = std::string("p").append(std::to_string(i));
    const std::string uid = std::string("P").append(std::to_string(i));
    Join(who, uid);
    // Times run from 20.0 to 44.0 in steps of one second, so the player at rank r, counted from 0,
    // has 20 + r seconds.
    Record(who, uid, "lb1", 20.0f + static_cast<float>(i));
  }
  const json stage = Stage("p3", "P3", 1);
  EXPECT_EQ(stage["count"], 25);
  EXPECT_EQ(stage["std"], json::parse("[22.0,28.0,36.0,42.0]"));  // ranks 2, 8, 16 and 22 of 25
  // P3's 23.0 lies between the first threshold, 22.0, and the second, 28.0, which makes grade 1.
  EXPECT_EQ(stage["my"]["grade"], 1);
  // The list stops at ten although 25 players have a time.
  EXPECT_EQ(stage["top"].size(), 10u);
  EXPECT_EQ(Stage("p3", "P3", 2)["std"], json::array());
}

TEST_P(FunctionContract, RenamesReachEveryBoardAndSavesKeepTheirOwner) {
  Entity::Info info = Entity::UserToInfo(Join("ann", "A1"));
  Join("bob", "B1");
  Record("ann", "A1", "lb4", 9.0f);
  Record("ann", "A1", "lb2", 9.0f);
  const json renamed = Ok("ann", Func::GetUserNameChangeRequest("A1", "Annie"));
  EXPECT_EQ(renamed["code"], 0);
  // The boards come back in order of name, not in the order the times were recorded.
  EXPECT_EQ(renamed["data"], json::parse(R"(["lb2","lb4"])"));
  EXPECT_EQ(Stage("bob", "B1", 4)["top"][0]["nick"], "Annie");
  // Names are compared without regard to case. A taken name is a normal answer with code 3, not an
  // error, so Ok still applies.
  EXPECT_EQ(Ok("bob", Func::GetUserNameChangeRequest("B1", "annie"))["code"], 3);

  info.coin = 250;
  // A save may change the coins but not the nick: the stored item must keep the name set by the
  // rename.
  info.nick = "Forged";
  ASSERT_TRUE(Put("ann", ToJson(info)).ok());
  const auto saved = FromJson<Entity::Info>(Get("ann", "A1", "info").body);
  EXPECT_EQ(saved.value->coin, 250);
  EXPECT_EQ(saved.value->nick, "Annie");
  EXPECT_EQ(saved.value->isNkCg, 1);
  info.coin = 999999;
  EXPECT_EQ(Put("bob", ToJson(info)).errorType, ERROR_ACCESS_DENIED);
  EXPECT_EQ(Get("bob", "A1", "info").errorType, ERROR_ACCESS_DENIED);
  EXPECT_EQ(Get("bob", "A1", "lb9").errorType, ERROR_ACCESS_DENIED);

  // lb0 lies just below the first valid board.
  const Answer bad = Call("ann", {"tolvar-score-to-cache", Func::GetScoreToCache_Record("A1", "lb0", "n", "1").payload});
  EXPECT_EQ(bad.errorType, ERROR_INVALID_REQUEST);
  EXPECT_EQ(bad.errorMessage, "ctg: not a board name lb1 to lb220");
  EXPECT_EQ(Call("ann", {"tolvar-nothing", "{}"}).errorType, ERROR_UNKNOWN_FUNCTION);
  // Still 250: none of the refused calls above, Bob's 999999 among them, changed the save.
  EXPECT_EQ(FromJson<Entity::Info>(Get("ann", "A1", "info").body).value->coin, 250);
}

INSTANTIATE_TEST_SUITE_P(Ways, FunctionContract, ::testing::ValuesIn(WAYS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvar
