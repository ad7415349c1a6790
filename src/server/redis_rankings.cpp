#include "server/redis_rankings.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <set>
#include <stdexcept>

#include "backend/grade_thresholds.h"

namespace tolvar {
namespace {

constexpr std::uint64_t TIE_BITS = 22;
constexpr std::uint64_t TIE_LIMIT = (1ULL << TIE_BITS) - 1;
constexpr std::size_t BATCH_TOP = 10;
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

std::int64_t ThresholdRank(double share, std::int64_t count) {
  return static_cast<std::int64_t>(share * static_cast<double>(count - 1));
}

}  // namespace

struct RedisRankings::Reply {
  int type = REDIS_REPLY_NIL;
  long long integer = 0;
  std::string text;
  std::vector<Reply> elements;
  bool nil() const { return type == REDIS_REPLY_NIL; }
};

struct RedisRankings::Snapshot {
  struct Board {
    std::int64_t count = 0;
    std::vector<RankedEntry> top;
    std::map<std::int64_t, float> scoreAtRank;
  };
  bool boardsFilled = false;
  std::map<std::string, Board, std::less<>> boards;
  std::map<std::string, std::map<std::string, std::optional<Standing>, std::less<>>, std::less<>> standings;
};

namespace {

thread_local const void* batchOwner = nullptr;
thread_local void* batchSnapshot = nullptr;

}  // namespace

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

RedisRankings::RedisRankings(RedisAddress address, std::string keyPrefix, std::vector<std::string> batchBoards)
    : address_(std::move(address)), prefix_(std::move(keyPrefix)), batchBoards_(std::move(batchBoards)) {
  idle_.push_back(Connect());
}

RedisRankings::~RedisRankings() {
  for (redisContext* context : idle_) redisFree(context);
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

std::vector<RedisRankings::Reply> RedisRankings::Run(const std::vector<Command>& commands) {
  std::function<Reply(const redisReply*)> convert = [&](const redisReply* raw) {
    Reply reply;
    reply.type = raw->type;
    reply.integer = raw->integer;
    if (raw->str != nullptr) reply.text.assign(raw->str, raw->len);
    for (std::size_t i = 0; i < raw->elements; ++i) reply.elements.push_back(convert(raw->element[i]));
    return reply;
  };
  for (int attempt = 0;; ++attempt) {
    redisContext* context = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        context = idle_.back();
        idle_.pop_back();
      }
    }
    if (context == nullptr) context = Connect();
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
    bool broken = false;
    for (std::size_t i = 0; i < commands.size() && !broken; ++i) {
      void* raw = nullptr;
      if (redisGetReply(context, &raw) != REDIS_OK || raw == nullptr) {
        broken = true;
        break;
      }
      replies.push_back(convert(static_cast<redisReply*>(raw)));
      freeReplyObject(raw);
    }
    if (broken) {
      const std::string reason = context->errstr;
      redisFree(context);
      if (attempt == 0) continue;  // one reconnect: a restarted Redis or a dropped idle link
      throw std::runtime_error("redis: " + reason);
    }
    {
      std::lock_guard lock(mutex_);
      idle_.push_back(context);
    }
    for (const Reply& reply : replies) {
      if (reply.type == REDIS_REPLY_ERROR) throw std::runtime_error("redis: " + reply.text);
    }
    return replies;
  }
}

std::string RedisRankings::BoardKey(std::string_view board) const { return prefix_ + "{" + std::string(board) + "}"; }

RedisRankings::BatchedReads::BatchedReads(RedisRankings& rankings) : rankings_(rankings) {
  batchOwner = &rankings_;
  batchSnapshot = new Snapshot();
}

RedisRankings::BatchedReads::~BatchedReads() {
  delete static_cast<Snapshot*>(batchSnapshot);
  batchSnapshot = nullptr;
  batchOwner = nullptr;
}

RedisRankings::Snapshot* RedisRankings::ActiveSnapshot() {
  return batchOwner == this ? static_cast<Snapshot*>(batchSnapshot) : nullptr;
}

std::vector<RankedEntry> RedisRankings::TopEntries(const Reply& range) {
  std::vector<RankedEntry> top;
  for (std::size_t i = 0; i + 1 < range.elements.size(); i += 2) {
    top.push_back({range.elements[i].text, {}, ScoreOfComposite(range.elements[i + 1].text)});
  }
  return top;
}

void RedisRankings::FillBoards(Snapshot& snapshot) {
  snapshot.boardsFilled = true;
  std::vector<Command> counts;
  for (const std::string& board : batchBoards_) {
    counts.push_back({"ZCARD", BoardKey(board)});
    counts.push_back({"ZRANGE", BoardKey(board), "0", std::to_string(BATCH_TOP - 1), "WITHSCORES"});
  }
  const std::vector<Reply> first = Run(counts);
  std::vector<Command> second{{"HMGET", prefix_ + "names"}};
  std::vector<std::pair<std::string, std::int64_t>> rankReads;
  for (std::size_t b = 0; b < batchBoards_.size(); ++b) {
    Snapshot::Board& board = snapshot.boards[batchBoards_[b]];
    board.count = first[2 * b].integer;
    board.top = TopEntries(first[2 * b + 1]);
    for (const RankedEntry& entry : board.top) second[0].push_back(entry.uid);
    if (board.count < PLAYERS_FOR_PLAYER_THRESHOLDS) continue;
    for (const double share : PLAYER_THRESHOLD_SHARES) {
      const std::int64_t rank = ThresholdRank(share, board.count);
      rankReads.emplace_back(batchBoards_[b], rank);
      second.push_back({"ZRANGE", BoardKey(batchBoards_[b]), std::to_string(rank), std::to_string(rank), "WITHSCORES"});
    }
  }
  const bool withNames = second[0].size() > 2;
  if (!withNames) second.erase(second.begin());
  const std::vector<Reply> replies = second.empty() ? std::vector<Reply>() : Run(second);
  std::size_t next = 0;
  if (withNames) {
    const Reply& names = replies[next++];
    std::size_t n = 0;
    for (const std::string& board : batchBoards_) {
      for (RankedEntry& entry : snapshot.boards[board].top) entry.nick = names.elements[n++].text;
    }
  }
  for (const auto& [board, rank] : rankReads) {
    const Reply& range = replies[next++];
    if (range.elements.size() == 2) snapshot.boards[board].scoreAtRank[rank] = ScoreOfComposite(range.elements[1].text);
  }
}

void RedisRankings::FillStandings(Snapshot& snapshot, const std::string& uid) {
  std::vector<Command> commands;
  for (const std::string& board : batchBoards_) {
    commands.push_back({"ZSCORE", BoardKey(board), uid});
    commands.push_back({"ZRANK", BoardKey(board), uid});
  }
  const std::vector<Reply> replies = Run(commands);
  auto& standings = snapshot.standings[uid];
  for (std::size_t b = 0; b < batchBoards_.size(); ++b) {
    const Reply& score = replies[2 * b];
    const Reply& rank = replies[2 * b + 1];
    standings[batchBoards_[b]] =
        score.nil() || rank.nil() ? std::nullopt : std::optional<Standing>(Standing{rank.integer, ScoreOfComposite(score.text)});
  }
}

bool RedisRankings::SubmitScore(std::string_view board, std::string_view uid, std::string_view nick, float score) {
  if (Snapshot* snapshot = ActiveSnapshot()) *snapshot = Snapshot();
  const std::string key = BoardKey(board);
  const std::vector<Reply> replies = Run({
      {"HSET", prefix_ + "names", std::string(uid), std::string(nick)},
      {"SADD", prefix_ + "boards", std::string(board)},
      {"EVAL", SUBMIT_SCRIPT, "2", key, key + ":ties", std::to_string(BitsOf(score)), std::string(uid)},
  });
  return replies[2].integer > 0;
}

void RedisRankings::RenamePlayer(std::string_view uid, std::string_view nick) {
  if (Snapshot* snapshot = ActiveSnapshot()) *snapshot = Snapshot();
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
  if (Snapshot* snapshot = ActiveSnapshot()) {
    if (!snapshot->boardsFilled) FillBoards(*snapshot);
    if (const auto found = snapshot->boards.find(board); found != snapshot->boards.end()) return found->second.count;
  }
  return Run({{"ZCARD", BoardKey(board)}})[0].integer;
}

std::vector<RankedEntry> RedisRankings::Top(std::string_view board, std::size_t count) {
  if (Snapshot* snapshot = ActiveSnapshot(); snapshot != nullptr && count <= BATCH_TOP) {
    if (!snapshot->boardsFilled) FillBoards(*snapshot);
    if (const auto found = snapshot->boards.find(board); found != snapshot->boards.end()) {
      const auto& top = found->second.top;
      return {top.begin(), top.begin() + static_cast<std::ptrdiff_t>(std::min(count, top.size()))};
    }
  }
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
  if (Snapshot* snapshot = ActiveSnapshot()) {
    auto found = snapshot->standings.find(uid);
    if (found == snapshot->standings.end()) {
      FillStandings(*snapshot, std::string(uid));
      found = snapshot->standings.find(uid);
    }
    if (const auto standing = found->second.find(board); standing != found->second.end()) return standing->second;
  }
  const std::vector<Reply> replies =
      Run({{"ZSCORE", BoardKey(board), std::string(uid)}, {"ZRANK", BoardKey(board), std::string(uid)}});
  if (replies[0].nil() || replies[1].nil()) return std::nullopt;
  return Standing{replies[1].integer, ScoreOfComposite(replies[0].text)};
}

std::optional<float> RedisRankings::ScoreAtRank(std::string_view board, std::int64_t rank) {
  if (rank < 0) return std::nullopt;
  if (Snapshot* snapshot = ActiveSnapshot()) {
    if (!snapshot->boardsFilled) FillBoards(*snapshot);
    if (const auto found = snapshot->boards.find(board); found != snapshot->boards.end()) {
      if (const auto score = found->second.scoreAtRank.find(rank); score != found->second.scoreAtRank.end()) {
        return score->second;
      }
    }
  }
  const std::vector<Reply> range =
      Run({{"ZRANGE", BoardKey(board), std::to_string(rank), std::to_string(rank), "WITHSCORES"}});
  if (range[0].elements.size() != 2) return std::nullopt;
  return ScoreOfComposite(range[0].elements[1].text);
}

}  // namespace tolvar
