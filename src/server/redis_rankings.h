#pragma once
// Rankings in Redis sorted sets, on one server or a cluster: one key per board ("{lb7}", a
// hash tag so a cluster shards by board), member the uid, score the best time's float
// bits shifted left 22 bits plus the order in which players reached that exact time, so
// equal times rank by who came first and one double holds both exactly. Each board keeps
// its players' nicknames beside it ("{lb7}:names"), so a record report or a board's
// answer needs the board's shard alone; the list of boards ("boards") is written only
// the first time this server reports on a board. Thread-safe.
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend/store.h"
#include "server/redis_client.h"

namespace tolvar {

class RedisRankings : public RankingStore {
 public:
  // `address`: the server, or any node of the cluster. `keyPrefix` keeps several rankings
  // apart in one Redis (tests). Throws std::runtime_error when no Redis answers PING there
  // (needs 6.2 or later: ZADD LT). Nicknames still in the one hash of all boards, as
  // rankings written before kept them, are moved into their boards first.
  RedisRankings(RedisAddress address, std::string keyPrefix, StoreCallObserver observe = {});
  RedisRankings(const RedisRankings&) = delete;
  RedisRankings& operator=(const RedisRankings&) = delete;

  bool SubmitScore(std::string_view board, std::string_view uid, std::string_view nick, float score) override;
  void RenamePlayer(std::string_view uid, std::string_view nick) override;
  std::vector<std::string> BoardsOf(std::string_view uid) override;
  std::int64_t PlayerCount(std::string_view board) override;
  std::vector<RankedEntry> Top(std::string_view board, std::size_t count) override;
  std::optional<Standing> StandingOf(std::string_view board, std::string_view uid) override;
  std::optional<float> ScoreAtRank(std::string_view board, std::int64_t rank) override;
  // Two round trips: every board's count, top, and the player's score and rank; then the
  // scores at the threshold ranks and the top players' names.
  std::vector<BoardSummary> Summaries(const std::vector<std::string>& boards, std::string_view uid,
                                      std::size_t topCount) override;

 private:
  // The replies of the commands; a reply that is an error throws std::runtime_error.
  std::vector<RedisReply> Run(const std::vector<RedisCommand>& commands);
  std::string BoardKey(std::string_view board) const;
  std::string NamesKey(std::string_view board) const;
  std::string BoardsKey() const;
  void MoveNamesIntoTheirBoards();

  std::string prefix_;
  RedisClient client_;
  std::mutex listedMutex_;
  std::set<std::string> listed_;  // boards this server wrote into the list
};

}  // namespace tolvar
