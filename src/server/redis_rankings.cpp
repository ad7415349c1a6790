#include "server/redis_rankings.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "backend/grade_thresholds.h"

namespace tolvar {
namespace {

constexpr std::uint64_t TIE_BITS = 22;
constexpr timeval TIMEOUT{2, 0};

// Keeps the entry only when strictly better; ties at one exact time count their arrivals.
constexpr const char* SUBMIT_SCRIPT = R"(
local bits = tonumber(ARGV[1])
local current = redis.call('ZSCORE', KEYS[1], ARGV[2])
if current and math.floor(tonumber(current) / 4194304) <= bits then return 0 end
local arrival = redis.call('HINCRBY', KEYS[2], ARGV[1], 1)
if arrival > 4194303 then arrival = 4194303 end
return redis.call('ZADD', KEYS[1], 'LT', 'CH', string.format('%.0f', bits * 4194304 + arrival), ARGV[2])
)";

std::uint32_t BitsOf(float score) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &score, sizeof bits);
  return bits;
}

float ScoreOfComposite(std::string_view text) {
  double composite = 0;
  std::from_chars(text.data(), text.data() + text.size(), composite);
  const auto bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(composite) >> TIE_BITS);
  float score = 0;
  std::memcpy(&score, &bits, sizeof score);
  return score;
}

// The entry at one rank, with its score: read as Reply::RangeScore.
std::vector<std::string> EntryAtRank(const std::string& key, std::int64_t rank) {
  return {"ZRANGE", key, std::to_string(rank), std::to_string(rank), "WITHSCORES"};
}

}  // namespace

struct RedisRankings::Reply {
  int type = REDIS_REPLY_NIL;
  long long integer = 0;
  std::string text;
  std::vector<Reply> elements;
  bool nil() const { return type == REDIS_REPLY_NIL; }
  static Reply Of(const redisReply* raw);
  // The score of an EntryAtRank reply; nothing past the last rank.
  std::optional<float> RangeScore() const {
    if (elements.size() != 2) return std::nullopt;
    return ScoreOfComposite(elements[1].text);
  }
  // A player's standing from the replies of ZSCORE and ZRANK; nothing without an entry.
  static std::optional<Standing> StandingOf(const Reply& score, const Reply& rank) {
    if (score.nil() || rank.nil()) return std::nullopt;
    return Standing{rank.integer, ScoreOfComposite(score.text)};
  }
};

std::optional<RedisAddress> RedisAddress::Parse(std::string_view text) {
  if (text.rfind("redis:", 0) == 0) text.remove_prefix(6);
  if (text.rfind("//", 0) == 0) text.remove_prefix(2);
  if (!text.empty() && text.back() == '/') text.remove_suffix(1);
  RedisAddress address;
  const std::size_t colon = text.rfind(':');
  address.host = std::string(text.substr(0, colon));
  if (colon != std::string_view::npos) {
    const std::string_view port = text.substr(colon + 1);
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    if (error != std::errc() || end != port.data() + port.size() || address.port < 1 || address.port > 65535) {
      return std::nullopt;
    }
  }
  if (address.host.empty()) return std::nullopt;
  return address;
}

RedisRankings::RedisRankings(RedisAddress address, std::string keyPrefix, StoreCallObserver observe)
    : address_(std::move(address)), prefix_(std::move(keyPrefix)), observe_(std::move(observe)) {
  // Anything else on that port (or a Redis too old) fails here, not at the first player's call.
  const std::string where = "redis " + address_.host + ":" + std::to_string(address_.port);
  redisContext* context = Connect();
  std::string failure;
  const auto pong = RoundTrip(context, {{"PING"}}, failure);
  if (!pong || (*pong)[0].type != REDIS_REPLY_STATUS || (*pong)[0].text != "PONG") {
    if (pong) redisFree(context);
    throw std::runtime_error(where + ": does not answer PING as Redis does" + (failure.empty() ? "" : " (" + failure + ")"));
  }
  idle_.push_back(context);
}

RedisRankings::~RedisRankings() { DropIdle(); }

void RedisRankings::DropIdle() {
  std::lock_guard lock(mutex_);
  for (redisContext* context : idle_) redisFree(context);
  idle_.clear();
}

redisContext* RedisRankings::Connect() {
  redisContext* context = redisConnectWithTimeout(address_.host.c_str(), address_.port, TIMEOUT);
  if (context == nullptr || context->err != 0) {
    const std::string reason = context != nullptr ? context->errstr : "out of memory";
    if (context != nullptr) redisFree(context);
    throw std::runtime_error("redis " + address_.host + ":" + std::to_string(address_.port) + ": " + reason);
  }
  redisSetTimeout(context, TIMEOUT);
  return context;
}

RedisRankings::Reply RedisRankings::Reply::Of(const redisReply* raw) {
  Reply reply;
  reply.type = raw->type;
  reply.integer = raw->integer;
  if (raw->str != nullptr) reply.text.assign(raw->str, raw->len);
  reply.elements.reserve(raw->elements);
  for (std::size_t i = 0; i < raw->elements; ++i) reply.elements.push_back(Of(raw->element[i]));
  return reply;
}

std::optional<std::vector<RedisRankings::Reply>> RedisRankings::RoundTrip(redisContext* context,
                                                                           const std::vector<Command>& commands,
                                                                           std::string& failure) {
  for (const Command& command : commands) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& part : command) {
      argv.push_back(part.data());
      lengths.push_back(part.size());
    }
    redisAppendCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data());
  }
  std::vector<Reply> replies;
  replies.reserve(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(context, &raw) != REDIS_OK || raw == nullptr) {
      failure = "redis " + address_.host + ":" + std::to_string(address_.port) + ": " + context->errstr;
      redisFree(context);
      return std::nullopt;
    }
    replies.push_back(Reply::Of(static_cast<redisReply*>(raw)));
    freeReplyObject(raw);
  }
  return replies;
}

std::vector<RedisRankings::Reply> RedisRankings::Run(const std::vector<Command>& commands) {
  const auto start = std::chrono::steady_clock::now();
  const auto report = [&](std::string_view failure) {
    if (observe_) observe_("redis", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), failure);
  };
  std::string failure;
  for (int attempt = 0; attempt < 2; ++attempt) {
    redisContext* context = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        context = idle_.back();
        idle_.pop_back();
      }
    }
    try {
      if (context == nullptr) context = Connect();
    } catch (const std::runtime_error& error) {
      report(error.what());
      throw;
    }
    auto replies = RoundTrip(context, commands, failure);
    if (!replies) {
      // A broken link (a restarted Redis, a dropped idle link) means the idle ones opened
      // before it are likely broken too: all go, and the retry opens a fresh one.
      DropIdle();
      continue;
    }
    {
      std::lock_guard lock(mutex_);
      idle_.push_back(context);
    }
    for (const Reply& reply : *replies) {
      if (reply.type == REDIS_REPLY_ERROR) {
        report(reply.text);
        throw std::runtime_error("redis: " + reply.text);
      }
    }
    report({});
    return *std::move(replies);
  }
  report(failure);
  throw std::runtime_error(failure);
}

std::string RedisRankings::BoardKey(std::string_view board) const { return prefix_ + "{" + std::string(board) + "}"; }

std::vector<RankedEntry> RedisRankings::TopEntries(const Reply& range) {
  std::vector<RankedEntry> top;
  for (std::size_t i = 0; i + 1 < range.elements.size(); i += 2) {
    top.push_back({range.elements[i].text, {}, ScoreOfComposite(range.elements[i + 1].text)});
  }
  return top;
}

bool RedisRankings::SubmitScore(std::string_view board, std::string_view uid, std::string_view nick, float score) {
  const std::string key = BoardKey(board);
  const std::vector<Reply> replies = Run({
      {"HSET", prefix_ + "names", std::string(uid), std::string(nick)},
      {"SADD", prefix_ + "boards", std::string(board)},
      {"EVAL", SUBMIT_SCRIPT, "2", key, key + ":ties", std::to_string(BitsOf(score)), std::string(uid)},
  });
  return replies[2].integer > 0;
}

void RedisRankings::RenamePlayer(std::string_view uid, std::string_view nick) {
  Run({{"HSET", prefix_ + "names", std::string(uid), std::string(nick)}});
}

std::vector<std::string> RedisRankings::BoardsOf(std::string_view uid) {
  const std::vector<Reply> members = Run({{"SMEMBERS", prefix_ + "boards"}});
  std::vector<std::string> boards;
  std::vector<Command> commands;
  for (const Reply& member : members[0].elements) {
    boards.push_back(member.text);
    commands.push_back({"ZSCORE", BoardKey(member.text), std::string(uid)});
  }
  if (commands.empty()) return {};
  const std::vector<Reply> scores = Run(commands);
  std::vector<std::string> held;
  for (std::size_t i = 0; i < boards.size(); ++i) {
    if (!scores[i].nil()) held.push_back(boards[i]);
  }
  std::sort(held.begin(), held.end());
  return held;
}

std::int64_t RedisRankings::PlayerCount(std::string_view board) {
  return Run({{"ZCARD", BoardKey(board)}})[0].integer;
}

std::vector<RankedEntry> RedisRankings::Top(std::string_view board, std::size_t count) {
  if (count == 0) return {};
  const std::vector<Reply> range = Run({{"ZRANGE", BoardKey(board), "0", std::to_string(count - 1), "WITHSCORES"}});
  std::vector<RankedEntry> top = TopEntries(range[0]);
  if (top.empty()) return top;
  Command names{"HMGET", prefix_ + "names"};
  for (const RankedEntry& entry : top) names.push_back(entry.uid);
  const std::vector<Reply> nicks = Run({names});
  for (std::size_t i = 0; i < top.size(); ++i) top[i].nick = nicks[0].elements[i].text;
  return top;
}

std::optional<Standing> RedisRankings::StandingOf(std::string_view board, std::string_view uid) {
  const std::vector<Reply> replies =
      Run({{"ZSCORE", BoardKey(board), std::string(uid)}, {"ZRANK", BoardKey(board), std::string(uid)}});
  return Reply::StandingOf(replies[0], replies[1]);
}

std::optional<float> RedisRankings::ScoreAtRank(std::string_view board, std::int64_t rank) {
  if (rank < 0) return std::nullopt;
  return Run({EntryAtRank(BoardKey(board), rank)})[0].RangeScore();
}

std::vector<BoardSummary> RedisRankings::Summaries(const std::vector<std::string>& boards, std::string_view uid,
                                                   std::size_t topCount) {
  std::vector<BoardSummary> summaries(boards.size());
  if (boards.empty() || topCount == 0) return summaries;
  // Plain commands in two pipelines (a script per board costs several times their work):
  // first what every board has, then the threshold scores, whose ranks follow from the
  // count, and the top players' names.
  constexpr std::size_t PER_BOARD = 4;
  const std::string player(uid);
  std::vector<std::string> keys;
  std::vector<Command> first;
  first.reserve(boards.size() * PER_BOARD);
  for (const std::string& board : boards) {
    const std::string& key = keys.emplace_back(BoardKey(board));
    first.push_back({"ZCARD", key});
    first.push_back({"ZRANGE", key, "0", std::to_string(topCount - 1), "WITHSCORES"});
    first.push_back({"ZSCORE", key, player});
    first.push_back({"ZRANK", key, player});
  }
  const std::vector<Reply> firsts = Run(first);

  std::vector<Command> second;
  std::vector<std::size_t> thresholdsOf(boards.size());
  Command names{"HMGET", prefix_ + "names"};
  for (std::size_t b = 0; b < boards.size(); ++b) {
    const Reply* parts = &firsts[b * PER_BOARD];
    BoardSummary& summary = summaries[b];
    summary.count = parts[0].integer;
    summary.top = TopEntries(parts[1]);
    summary.standing = Reply::StandingOf(parts[2], parts[3]);
    for (const std::int64_t rank : ThresholdRanks(summary.count)) {
      second.push_back(EntryAtRank(keys[b], rank));
      ++thresholdsOf[b];
    }
    for (const RankedEntry& entry : summary.top) names.push_back(entry.uid);
  }
  const bool anyTop = names.size() > 2;
  if (anyTop) second.push_back(std::move(names));
  if (second.empty()) return summaries;
  const std::vector<Reply> seconds = Run(second);

  std::size_t next = 0;
  for (std::size_t b = 0; b < boards.size(); ++b) {
    for (std::size_t i = 0; i < thresholdsOf[b]; ++i) {
      // Rankings only grow, so a rank below the count read just before is still there.
      const std::optional<float> score = seconds[next++].RangeScore();
      if (!score) throw std::runtime_error("redis: " + boards[b] + " lost players while read");
      summaries[b].thresholdScores.push_back(*score);
    }
  }
  if (!anyTop) return summaries;
  const Reply& nicks = seconds.back();
  std::size_t nick = 0;
  for (BoardSummary& summary : summaries) {
    for (RankedEntry& entry : summary.top) entry.nick = nicks.elements[nick++].text;
  }
  return summaries;
}

}  // namespace tolvar
