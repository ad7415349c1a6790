#pragma once
// Rankings in Redis sorted sets: one key per board ("{lb7}", a hash tag so a cluster shards
// by board), member the uid, score the best time's float bits shifted left 22 bits plus
// the order in which players reached that exact time, so equal times rank by who came
// first and one double holds both exactly. Nicknames live in one hash.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backend/store.h"

struct redisContext;
struct redisReply;

namespace tolvar {

struct RedisAddress {
  std::string host;
  int port = 6379;
  // "redis://host:port", "host:port" or "host".
  static std::optional<RedisAddress> Parse(std::string_view text);
};

class RedisRankings : public RankingStore {
 public:
  // `keyPrefix` keeps several rankings apart in one Redis (tests). Throws
  // std::runtime_error when no Redis answers PING there (needs 6.2 or later: ZADD LT).
  RedisRankings(RedisAddress address, std::string keyPrefix, StoreCallObserver observe = {});
  ~RedisRankings() override;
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
  struct Reply;
  using Command = std::vector<std::string>;

  std::vector<Reply> Run(const std::vector<Command>& commands);
  // One round trip on one connection; nothing when the connection broke (it is freed).
  std::optional<std::vector<Reply>> RoundTrip(redisContext* context, const std::vector<Command>& commands,
                                              std::string& failure);
  redisContext* Connect();
  void DropIdle();
  std::string BoardKey(std::string_view board) const;
  std::vector<RankedEntry> TopEntries(const Reply& range);

  RedisAddress address_;
  std::string prefix_;
  StoreCallObserver observe_;
  // Idle connections; a call takes one (or opens one) and gives it back.
  std::mutex mutex_;
  std::vector<redisContext*> idle_;
};

}  // namespace tolvar
