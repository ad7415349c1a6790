// Our own slot routing against real Redis Clusters: each key goes to the primary of its
// slot, a migrating slot's ASK and a moved slot's MOVED are followed, and a primary killed
// under load gives way to its replica with nothing acknowledged lost and no restart.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/backend_config.h"
#include "load/load_run.h"
#include "records/func.h"
#include "records/stages.h"
#include "server/redis_client.h"
#include "server/redis_rankings.h"
#include "server_process.h"

namespace tolvar {
namespace {

TEST(KeySlot, HashesTheKeyOrTheFirstTagInIt) {
  const std::pair<const char*, std::uint16_t> keys[] = {
      {"123456789", 12739}, {"foo", 12182},           {"{user1000}.following", 3443}, {"user1000", 3443},
      {"foo{}{bar}", 8363}, {"foo{{bar}}zap", 4015}, {"foo{bar}{zap}", 5061},        {"t12-{lb7}:ties", 1526},
  };
  for (const auto& [key, slot] : keys) EXPECT_EQ(KeySlot(key), slot) << key;
}

// A node's answer to one command, for the test's own administration of the cluster.
RedisReply Ask(const RedisAddress& node, const RedisCommand& command) {
  RedisNode connection(node);
  std::string failure;
  const auto reply = connection.RoundTrip({command}, failure);
  if (!reply) throw std::runtime_error(failure);
  return reply->front();
}

// The process id of the Redis at `node`, for a test that stops or kills it.
int ProcessOf(const RedisAddress& node) {
  const std::string info = Ask(node, {"INFO", "server"}).text;
  const std::size_t at = info.find("process_id:");
  if (at == std::string::npos) throw std::runtime_error("redis " + node.Text() + ": no process_id in INFO");
  return std::stoi(info.substr(at + 11));
}

// The primary that serves `slot` and another primary, as the cluster maps them now.
std::pair<RedisAddress, RedisAddress> PrimaryOfSlotAndAnother(const RedisAddress& node, std::uint16_t slot) {
  std::optional<RedisAddress> owner;
  std::vector<RedisAddress> primaries;
  for (const RedisReply& range : Ask(node, {"CLUSTER", "SLOTS"}).elements) {
    const RedisAddress primary{range.elements[2].elements[0].text, static_cast<int>(range.elements[2].elements[1].integer)};
    primaries.push_back(primary);
    if (range.elements[0].integer <= slot && slot <= range.elements[1].integer) owner = primary;
  }
  const auto other = std::find_if(primaries.begin(), primaries.end(), [&](const RedisAddress& p) { return p != *owner; });
  return {*owner, *other};
}

class RedisClusterTest : public ServerProcessTest {
 protected:
  void SetUp() override {
    ServerProcessTest::SetUp();
    if (std::system("command -v redis-server >/dev/null 2>&1 && command -v redis-cli >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "no redis-server";
    }
    cluster_ = std::make_unique<PrivateCluster>(folder_.path());
    ASSERT_FALSE(cluster_->seed().empty()) << "the cluster did not start";
    seed_ = *RedisAddress::Parse(cluster_->seed());
  }
  std::unique_ptr<PrivateCluster> cluster_;
  RedisAddress seed_;
};

TEST_F(RedisClusterTest, CommandsFollowASlotThatMigratesAndMoves) {
  RedisClient client(seed_);
  ASSERT_TRUE(client.cluster());
  const std::string key = "{migrating}";
  const auto [from, to] = PrimaryOfSlotAndAnother(seed_, KeySlot(key));
  // A pipeline across every shard comes back in its own order.
  std::vector<RedisCommand> writes, reads;
  for (int i = 0; i < 30; ++i) {
    writes.push_back({"SET", "k" + std::to_string(i), std::to_string(i)});
    reads.push_back({"GET", "k" + std::to_string(i)});
  }
  client.Run(writes);
  const std::vector<RedisReply> values = client.Run(reads);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(values[static_cast<std::size_t>(i)].text, std::to_string(i));

  client.Run({{"SET", key, "before"}});
  const std::string slot = std::to_string(KeySlot(key));
  const std::string fromId = Ask(from, {"CLUSTER", "MYID"}).text, toId = Ask(to, {"CLUSTER", "MYID"}).text;
  Ask(to, {"CLUSTER", "SETSLOT", slot, "IMPORTING", fromId});
  Ask(from, {"CLUSTER", "SETSLOT", slot, "MIGRATING", toId});
  Ask(from, {"MIGRATE", to.host, std::to_string(to.port), key, "0", "5000"});
  // The key now lives on the importing node: the old owner answers ASK.
  EXPECT_EQ(client.Run({{"GET", key}}).front().text, "before");
  for (const RedisAddress& node : {to, from}) Ask(node, {"CLUSTER", "SETSLOT", slot, "NODE", toId});
  // The slot is the other node's now: the old owner answers MOVED.
  client.Run({{"SET", key, "after"}});
  EXPECT_EQ(Ask(to, {"GET", key}).text, "after");
  EXPECT_EQ(client.Run({{"GET", key}}).front().text, "after");
}

// The cluster marks a replica failed when it stops answering gossip for a while, and then
// leaves it out of CLUSTER SLOTS, yet the primary still feeds it and may hand over to it.
// A write it has not taken is not answered as done: it is tried again until the replica
// comes back, and fails when it does not.
TEST_F(RedisClusterTest, AWriteIsNotAnsweredUntilAReplicaTheClusterCallsFailedTookIt) {
  const std::string key = "{stalled}";
  const RedisAddress primary = PrimaryOfSlotAndAnother(seed_, KeySlot(key)).first;
  const RedisReply role = Ask(primary, {"ROLE"});
  ASSERT_EQ(role.elements.at(2).elements.size(), 1u);
  const RedisReply& follower = role.elements[2].elements[0];
  const RedisAddress replica{follower.elements[0].text, std::stoi(follower.elements[1].text)};
  const int pid = ProcessOf(replica);
  ::kill(pid, SIGSTOP);
  struct Resumed {
    int pid;
    ~Resumed() { ::kill(pid, SIGCONT); }
  } resumed{pid};
  const auto listed = [&] {
    for (const RedisReply& range : Ask(primary, {"CLUSTER", "SLOTS"}).elements) {
      if (range.elements[2].elements[1].integer == primary.port) return range.elements.size() > 3;
    }
    return true;
  };
  for (int waited = 0; listed() && waited < 100; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(listed()) << "the cluster did not mark the stopped replica failed";

  RedisClient client(seed_);
  EXPECT_THROW(client.Run({{"HSET", key, "while", "stopped"}}), std::runtime_error);
  ::kill(pid, SIGCONT);
  // Not counted from HSET's reply: a write tried again while the replica caught up counts 0.
  EXPECT_NO_THROW(client.Run({{"HSET", key, "once", "back"}}));
}

// A record report writes its board's shard alone: with one primary gone, the boards of
// the others are answered at once, all through the failover, not after it.
TEST_F(RedisClusterTest, ALostShardStopsOnlyTheBoardsOnIt) {
  RedisRankings rankings(seed_, "");
  // Whether a report says it improved is not asked here: one tried again while a new
  // cluster's replicas catch up finds its own first try and says no. The board holds it.
  for (int stage = 1; stage <= 20; ++stage) {
    ASSERT_NO_THROW(rankings.SubmitScore(BoardName(stage), "u1", "Alpha", 90)) << stage;
    ASSERT_EQ(rankings.Top(BoardName(stage), 1).size(), 1u) << stage;
  }
  // The shard of what every report wrote before: the names of all boards.
  const RedisAddress victim = PrimaryOfSlotAndAnother(seed_, KeySlot("names")).first;
  std::vector<int> elsewhere;
  for (int stage = 1; stage <= 20; ++stage) {
    if (PrimaryOfSlotAndAnother(seed_, KeySlot("{" + BoardName(stage) + "}")).first != victim) elsewhere.push_back(stage);
  }
  ASSERT_FALSE(elsewhere.empty());
  ::kill(ProcessOf(victim), SIGKILL);
  // While the cluster marks the primary failed and its replica takes over, the other
  // shards go on serving.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  for (float seconds = 80; std::chrono::steady_clock::now() < end; seconds -= 0.5f) {
    for (const int stage : elsewhere) {
      const auto start = std::chrono::steady_clock::now();
      EXPECT_NO_THROW(rankings.SubmitScore(BoardName(stage), "u1", "Alpha", seconds)) << stage;
      // A report that waited on the lost shard would wait out the cluster's node timeout (1 s).
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900)) << "stage " << stage << " waited";
    }
  }
}

// Rankings written when one hash held the names of all boards show them still.
TEST_F(RedisClusterTest, NamesKeptForAllBoardsMoveIntoTheirBoards) {
  {
    RedisRankings before(seed_, "old-");
    ASSERT_NO_THROW(before.SubmitScore("lb3", "u1", "Alpha", 12.5f));  // its improved flag: see above
    ASSERT_EQ(before.Top("lb3", 1).size(), 1u);
  }
  RedisClient client(seed_);
  client.Run({{"HSET", "old-names", "u1", "Alpha"}, {"DEL", "old-{lb3}:names"}});
  RedisRankings after(seed_, "old-");
  ASSERT_EQ(after.Top("lb3", 1).size(), 1u);
  EXPECT_EQ(after.Top("lb3", 1).front().nick, "Alpha");
  EXPECT_EQ(client.Run({{"EXISTS", "old-names"}}).front().integer, 0);
}

TEST_F(RedisClusterTest, APrimaryKilledUnderLoadLosesNoAcknowledgedRecord) {
  ASSERT_TRUE(Start(UnthrottledPlayers({"--ranking", "redis:" + cluster_->seed()})));
  // Proven records, which go to the rankings on the cluster.
  LoadOptions options = Load("failover", 16, 6, LoadMix::Records);
  options.proofs = CatalogueProofs();
  LoadReport report;
  std::thread load([&] { report = RunLoad(options); });

  // The primary of lb1's board: a third of the boards live with it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const auto [victim, survivor] = PrimaryOfSlotAndAnother(seed_, KeySlot("{lb1}"));
  ::kill(ProcessOf(victim), SIGKILL);
  load.join();

  EXPECT_GT(report.calls, 200);
  const LossReport loss = CheckAcknowledged(options.urls, options.poolId, report.acknowledged);
  EXPECT_GT(loss.recordsChecked, 100);
  EXPECT_EQ(loss.recordsLost, 0) << (loss.details.empty() ? "" : loss.details.front());
  // The calls came back by themselves: lb1 is served by the promoted replica.
  EXPECT_NE(PrimaryOfSlotAndAnother(survivor, KeySlot("{lb1}")).first, victim);
  ASSERT_FALSE(report.answeredPerSecond.empty());
  EXPECT_GT(report.answeredPerSecond.back(), 0) << "no call was answered in the run's last second";
  EXPECT_EQ(RawHttp::Get(port_, "/ready").status, 200);
}

}  // namespace
}  // namespace tolvar
