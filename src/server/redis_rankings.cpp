#include "server/redis_rankings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "backend/grade_thresholds.h"

namespace tolvar {
namespace {

// The script's 4194304 is 2^22 and its 4194303 the highest count that fits, so all three must
// change together. A score of zero or more has a clear sign bit, which leaves 31 + 22 = 53 bits,
// as many as a double holds exactly.
constexpr std::uint64_t TIE_BITS = 22;

// Keeps the entry only when strictly better; ties at one exact time count their arrivals.
// The player's name goes with it, into the board's own names.
constexpr const char* SUBMIT_SCRIPT = R"(
redis.call('HSET', KEYS[3], ARGV[2], ARGV[3])
local bits = tonumber(ARGV[1])
local current = redis.call('ZSCORE', KEYS[1], ARGV[2])
if current and math.floor(tonumber(current) / 4194304) <= bits then return 0 end
local arrival = redis.call('HINCRBY', KEYS[2], ARGV[1], 1)
if arrival > 4194303 then arrival = 4194303 end
return redis.call('ZADD', KEYS[1], 'LT', 'CH', string.format('%.0f', bits * 4194304 + arrival), ARGV[2])
)";

// A new name on a board that has the player.
constexpr const char* RENAME_SCRIPT = R"(
if redis.call('ZSCORE', KEYS[1], ARGV[1]) then redis.call('HSET', KEYS[2], ARGV[1], ARGV[2]) end
return 0
)";

// Names written while they lived in one hash for all boards are copied in pieces of this
// many.
constexpr std::size_t MOVED_NAMES_AT_ONCE = 1000;

// For scores of zero or more the bits sort as the scores do: 1.0 is 0x3F800000 and 1.5 is
// 0x3FC00000.
std::uint32_t BitsOf(float score) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &score, sizeof bits);
  return bits;
}

float ScoreOfComposite(std::string_view text) {
  double composite = 0;
  std::from_chars(text.data(), text.data() + text.size(), composite);
  // The shift drops the arrival count: 1.5 arriving third is stored as 0x3FC00000 * 4194304 + 3
  // and comes back as 1.5.
  const auto bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(composite) >> TIE_BITS);
  float score = 0;
  std::memcpy(&score, &bits, sizeof score);
  return score;
}

// The entry at one rank, with its score: read as RangeScore.
RedisCommand EntryAtRank(const std::string& key, std::int64_t rank) {
  return {"ZRANGE", key, std::to_string(rank), std::to_string(rank), "WITHSCORES"};
}

// The score of an EntryAtRank reply; nothing past the last rank.
std::optional<float> RangeScore(const RedisReply& range) {
  // One entry comes as two elements, the player and the number; a rank past the end gives an empty
  // list.
  if (range.elements.size() != 2) return std::nullopt;
  return ScoreOfComposite(range.elements[1].text);
}

// A player's standing from the replies of ZSCORE and ZRANK; nothing without an entry.
std::optional<Standing> StandingFrom(const RedisReply& score, const RedisReply& rank) {
  if (score.nil() || rank.nil()) return std::nullopt;
  return Standing{rank.integer, ScoreOfComposite(score.text)};
}

std::vector<RankedEntry> TopEntries(const RedisReply& range) {
  std::vector<RankedEntry> top;
  for (std::size_t i = 0; i + 1 < range.elements.size(); i += 2) {
    // The nick stays empty here; Top and Summaries fill it from the names.
    top.push_back({range.elements[i].text, {}, ScoreOfComposite(range.elements[i + 1].text)});
  }
  return top;
}

}  // namespace

RedisRankings::RedisRankings(RedisAddress address, std::string keyPrefix, StoreCallObserver observe)
    : prefix_(std::move(keyPrefix)), client_(std::move(address), std::move(observe)) {
  MoveNamesIntoTheirBoards();
}

void RedisRankings::MoveNamesIntoTheirBoards() {
  const std::string oldNames = prefix_ + "names";
  try {
    if (Run({{"EXISTS", oldNames}})[0].integer == 0) return;
  } catch (const std::runtime_error&) {
    return;  // its shard is away: the next start moves them
  }
  const std::vector<RedisReply> boards = Run({{"SMEMBERS", BoardsKey()}});
  for (const RedisReply& board : boards[0].elements) {
    const std::vector<RedisReply> members = Run({{"ZRANGE", BoardKey(board.text), "0", "-1"}})[0].elements;
    for (std::size_t from = 0; from < members.size(); from += MOVED_NAMES_AT_ONCE) {
      const std::size_t to = std::min(members.size(), from + MOVED_NAMES_AT_ONCE);
      RedisCommand read{"HMGET", oldNames};
      for (std::size_t i = from; i < to; ++i) read.push_back(members[i].text);
      const std::vector<RedisReply> nicks = Run({read})[0].elements;
      RedisCommand write{"HSET", NamesKey(board.text)};
      for (std::size_t i = from; i < to; ++i) {
        if (!nicks[i - from].nil()) write.insert(write.end(), {members[i].text, nicks[i - from].text});
      }
      if (write.size() > 2) Run({write});
    }
  }
  Run({{"DEL", oldNames}});
}

std::vector<RedisReply> RedisRankings::Run(const std::vector<RedisCommand>& commands) {
  std::vector<RedisReply> replies = client_.Run(commands);
  for (const RedisReply& reply : replies) {
    // One error fails the whole call, though other commands of the pipeline may have taken effect.
    if (reply.error()) throw std::runtime_error("redis: " + reply.text);
  }
  return replies;
}

std::string RedisRankings::BoardKey(std::string_view board) const { return prefix_ + "{" + std::string(board) + "}"; }
std::string RedisRankings::NamesKey(std::string_view board) const { return BoardKey(board) + ":names"; }
std::string RedisRankings::BoardsKey() const { return prefix_ + "boards"; }

bool RedisRankings::SubmitScore(std::string_view board, std::string_view uid, std::string_view nick, float score) {
  const std::string key = BoardKey(board);
  std::vector<RedisCommand> commands;
  const std::string name(board);
  const bool listed = [&] {
    const std::lock_guard lock(listedMutex_);
    return listed_.contains(name);
  }();
  // The list of boards is written before the board's first entry (from this server), so
  // it never lacks a board that has one.
  if (!listed) commands.push_back({"SADD", BoardsKey(), name});
  commands.push_back({"EVAL", SUBMIT_SCRIPT, "3", key, key + ":ties", NamesKey(board), std::to_string(BitsOf(score)),
                      std::string(uid), std::string(nick)});
  const std::vector<RedisReply> replies = Run(commands);
  if (!listed) {
    const std::lock_guard lock(listedMutex_);
    listed_.insert(name);
  }
  return replies.back().integer > 0;
}

void RedisRankings::RenamePlayer(std::string_view uid, std::string_view nick) {
  std::vector<RedisCommand> commands;
  const std::vector<RedisReply> boards = Run({{"SMEMBERS", BoardsKey()}});
  for (const RedisReply& board : boards[0].elements) {
    commands.push_back({"EVAL", RENAME_SCRIPT, "2", BoardKey(board.text), NamesKey(board.text), std::string(uid),
                        std::string(nick)});
  }
  if (!commands.empty()) Run(commands);
}

std::vector<std::string> RedisRankings::BoardsOf(std::string_view uid) {
  const std::vector<RedisReply> members = Run({{"SMEMBERS", BoardsKey()}});
  std::vector<std::string> boards;
  std::vector<RedisCommand> commands;
  for (const RedisReply& member : members[0].elements) {
    boards.push_back(member.text);
    commands.push_back({"ZSCORE", BoardKey(member.text), std::string(uid)});
  }
  if (commands.empty()) return {};
  const std::vector<RedisReply> scores = Run(commands);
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
  const std::vector<RedisReply> range = Run({{"ZRANGE", BoardKey(board), "0", std::to_string(count - 1), "WITHSCORES"}});
  std::vector<RankedEntry> top = TopEntries(range[0]);
  if (top.empty()) return top;
  RedisCommand names{"HMGET", NamesKey(board)};
  for (const RankedEntry& entry : top) names.push_back(entry.uid);
  const std::vector<RedisReply> nicks = Run({names});
  for (std::size_t i = 0; i < top.size(); ++i) top[i].nick = nicks[0].elements[i].text;
  return top;
}

std::optional<Standing> RedisRankings::StandingOf(std::string_view board, std::string_view uid) {
  const std::vector<RedisReply> replies =
      Run({{"ZSCORE", BoardKey(board), std::string(uid)}, {"ZRANK", BoardKey(board), std::string(uid)}});
  return StandingFrom(replies[0], replies[1]);
}

std::optional<float> RedisRankings::ScoreAtRank(std::string_view board, std::int64_t rank) {
  // ZRANGE counts negative ranks from the end, so -1 would return the last entry.
  if (rank < 0) return std::nullopt;
  return RangeScore(Run({EntryAtRank(BoardKey(board), rank)})[0]);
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
  std::vector<RedisCommand> first;
  first.reserve(boards.size() * PER_BOARD);
  for (const std::string& board : boards) {
    const std::string& key = keys.emplace_back(BoardKey(board));
    first.push_back({"ZCARD", key});
    first.push_back({"ZRANGE", key, "0", std::to_string(topCount - 1), "WITHSCORES"});
    first.push_back({"ZSCORE", key, player});
    first.push_back({"ZRANK", key, player});
  }
  const std::vector<RedisReply> firsts = Run(first);

  std::vector<RedisCommand> second;
  std::vector<std::size_t> thresholdsOf(boards.size());
  std::vector<RedisCommand> names;  // of each board with a top
  for (std::size_t b = 0; b < boards.size(); ++b) {
    const RedisReply* parts = &firsts[b * PER_BOARD];
    BoardSummary& summary = summaries[b];
    summary.count = parts[0].integer;
    summary.top = TopEntries(parts[1]);
    summary.standing = StandingFrom(parts[2], parts[3]);
    for (const std::int64_t rank : ThresholdRanks(summary.count)) {
      second.push_back(EntryAtRank(keys[b], rank));
      ++thresholdsOf[b];
    }
    if (summary.top.empty()) continue;
    RedisCommand& boardNames = names.emplace_back(RedisCommand{"HMGET", NamesKey(boards[b])});
    for (const RankedEntry& entry : summary.top) boardNames.push_back(entry.uid);
  }
  const std::size_t firstNames = second.size();
  second.insert(second.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
  if (second.empty()) return summaries;
  const std::vector<RedisReply> seconds = Run(second);

  std::size_t next = 0;
  for (std::size_t b = 0; b < boards.size(); ++b) {
    for (std::size_t i = 0; i < thresholdsOf[b]; ++i) {
      // Rankings only grow, so a rank below the count read just before is still there.
      const std::optional<float> score = RangeScore(seconds[next++]);
      if (!score) throw std::runtime_error("redis: " + boards[b] + " lost players while read");
      summaries[b].thresholdScores.push_back(*score);
    }
  }
  std::size_t nicks = firstNames;
  for (BoardSummary& summary : summaries) {
    if (summary.top.empty()) continue;
    const RedisReply& reply = seconds[nicks++];
    for (std::size_t i = 0; i < summary.top.size(); ++i) summary.top[i].nick = reply.elements[i].text;
  }
  return summaries;
}

}  // namespace tolvar
