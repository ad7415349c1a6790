/*
 * Keeps score boards in Redis and reads tops, standings and summaries from them. A board is a
 * sorted set of player ids whose number packs the bits of the score above an arrival count, so
 * rank 0 is the lowest score and, among equal ones, the earliest. SubmitScore writes that number
 * through a script, and the readers unpack it with ScoreOfComposite. Nicks and the list of boards
 * live in two keys that all boards share, so reading a top takes a second round trip for the
 * names.
 */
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
constexpr const char* SUBMIT_SCRIPT = R"(
local bits = tonumber(ARGV[1])
local current = redis.call('ZSCORE', KEYS[1], ARGV[2])
if current and math.floor(tonumber(current) / 4194304) <= bits then return 0 end
local arrival = redis.call('HINCRBY', KEYS[2], ARGV[1], 1)
if arrival > 4194303 then arrival = 4194303 end
return redis.call('ZADD', KEYS[1], 'LT', 'CH', string.format('%.0f', bits * 4194304 + arrival), ARGV[2])
)";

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
    : prefix_(std::move(keyPrefix)), client_(std::move(address), std::move(observe)) {}

std::vector<RedisReply> RedisRankings::Run(const std::vector<RedisCommand>& commands) {
  std::vector<RedisReply> replies = client_.Run(commands);
  for (const RedisReply& reply : replies) {
    // One error fails the whole call, though other commands of the pipeline may have taken effect.
    if (reply.error()) throw std::runtime_error("redis: " + reply.text);
  }
  return replies;
}

// The braces make the board's name the hash tag: "p:{b1}" and "p:{b1}:ties" fall into one slot,
// which the script needs to use both on a cluster.
std::string RedisRankings::BoardKey(std::string_view board) const { return prefix_ + "{" + std::string(board) + "}"; }

bool RedisRankings::SubmitScore(std::string_view board, std::string_view uid, std::string_view nick, float score) {
  const std::string key = BoardKey(board);
  // The three keys may lie on different nodes, so this is no transaction. The nick and the board
  // are recorded even when the score is no improvement.
  const std::vector<RedisReply> replies = Run({
      {"HSET", prefix_ + "names", std::string(uid), std::string(nick)},
      {"SADD", prefix_ + "boards", std::string(board)},
      {"EVAL", SUBMIT_SCRIPT, "2", key, key + ":ties", std::to_string(BitsOf(score)), std::string(uid)},
  });
  // The script's reply: 1 when the entry was added or improved, 0 when the old one stayed.
  return replies[2].integer > 0;
}

void RedisRankings::RenamePlayer(std::string_view uid, std::string_view nick) {
  // Boards hold only player ids, so this one write renames the player on all of them.
  Run({{"HSET", prefix_ + "names", std::string(uid), std::string(nick)}});
}

std::vector<std::string> RedisRankings::BoardsOf(std::string_view uid) {
  const std::vector<RedisReply> members = Run({{"SMEMBERS", prefix_ + "boards"}});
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
    // The scores come in the order of the commands, so index i is the same board in both lists.
    if (!scores[i].nil()) held.push_back(boards[i]);
  }
  // SMEMBERS promises no order.
  std::sort(held.begin(), held.end());
  return held;
}

std::int64_t RedisRankings::PlayerCount(std::string_view board) {
  return Run({{"ZCARD", BoardKey(board)}})[0].integer;
}

std::vector<RankedEntry> RedisRankings::Top(std::string_view board, std::size_t count) {
  // For 0, `count - 1` below would wrap round to a huge number.
  if (count == 0) return {};
  const std::vector<RedisReply> range = Run({{"ZRANGE", BoardKey(board), "0", std::to_string(count - 1), "WITHSCORES"}});
  std::vector<RankedEntry> top = TopEntries(range[0]);
  // HMGET without a field is an error, so an empty board ends here.
  if (top.empty()) return top;
  RedisCommand names{"HMGET", prefix_ + "names"};
  for (const RankedEntry& entry : top) names.push_back(entry.uid);
  const std::vector<RedisReply> nicks = Run({names});
  // HMGET answers each field in order, with nil for a player without a name, which leaves the nick
  // empty.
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
    // The reference holds for this pass only, as the next emplace_back may move the strings.
    const std::string& key = keys.emplace_back(BoardKey(board));
    first.push_back({"ZCARD", key});
    first.push_back({"ZRANGE", key, "0", std::to_string(topCount - 1), "WITHSCORES"});
    first.push_back({"ZSCORE", key, player});
    first.push_back({"ZRANK", key, player});
  }
  const std::vector<RedisReply> firsts = Run(first);

  std::vector<RedisCommand> second;
  std::vector<std::size_t> thresholdsOf(boards.size());
  RedisCommand names{"HMGET", prefix_ + "names"};
  for (std::size_t b = 0; b < boards.size(); ++b) {
    // The replies of board b start at b * 4, in the order sent: those of board 2 are 8 to 11,
    // being count, top, score and rank.
    const RedisReply* parts = &firsts[b * PER_BOARD];
    BoardSummary& summary = summaries[b];
    summary.count = parts[0].integer;
    summary.top = TopEntries(parts[1]);
    summary.standing = StandingFrom(parts[2], parts[3]);
    for (const std::int64_t rank : ThresholdRanks(summary.count)) {
      second.push_back(EntryAtRank(keys[b], rank));
      // Tells the loop below how many of the second replies belong to this board.
      ++thresholdsOf[b];
    }
    for (const RankedEntry& entry : summary.top) names.push_back(entry.uid);
  }
  // The command starts with two words, so more than two means that some board has a top.
  const bool anyTop = names.size() > 2;
  // Must stay the last command, since its reply is taken from the back.
  if (anyTop) second.push_back(std::move(names));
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
  if (!anyTop) return summaries;
  const RedisReply& nicks = seconds.back();
  std::size_t nick = 0;
  for (BoardSummary& summary : summaries) {
    // One list serves all boards in turn: with tops of 3 and 2, the first takes names 0 to 2 and
    // the second 3 and 4. This loop must visit them in the order in which they were added above.
    for (RankedEntry& entry : summary.top) entry.nick = nicks.elements[nick++].text;
  }
  return summaries;
}

}  // namespace tolvar
