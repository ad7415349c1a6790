/*
 * Runs pipelines of commands on one Redis server or a cluster and hides redirections and failovers
 * from the caller. Run groups the unanswered commands by node, sends each group in one round trip,
 * sorts the replies into final ones and ones to ask again, and repeats until nothing is left or a
 * limit is reached. Between rounds MoveSlot and Refresh correct the slot map. The nodes, the map
 * and the reading of the map have a mutex each; where they nest, the order is refreshMutex_,
 * mapMutex_, nodesMutex_.
 */
#include "server/redis_client.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <thread>

namespace tolvar {
namespace {

using Clock = std::chrono::steady_clock;

// On a cluster, the pauses before each attempt after a node failed: about 2.5 s in all,
// the time a cluster with a short node time-out takes to promote a replica. A call still
// failing then fails. One server gets one more attempt at once, on a fresh connection.
constexpr std::array<int, 7> CLUSTER_PAUSES_MS = {0, 50, 100, 200, 400, 800, 900};
constexpr std::size_t SERVER_ATTEMPTS = 2;
// Redirections are followed at once, this many times at most.
constexpr int MOST_REDIRECTIONS = 5;
constexpr auto REFRESH_AT_MOST_EVERY = std::chrono::milliseconds(50);
constexpr const char* WAIT_FOR_REPLICA_MS = "200";

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The key a command routes by; nothing for the commands that name none.
std::optional<std::string_view> KeyOf(const RedisCommand& command) {
  // A command must hold at least its name, since the first element is read unchecked here and in
  // Writes.
  const std::string name = Upper(command.front());
  if (name == "EVAL" || name == "EVALSHA") {
    // EVAL's arguments are the script, the number of keys, then the keys: {"EVAL", s, "2", "a",
    // "b"} routes by "a". A cluster refuses the script unless the other keys share that slot.
    if (command.size() > 3 && command[2] != "0") return command[3];
    return std::nullopt;
  }
  // Run sends a command without a key to the first primary of the map.
  if (name == "PING" || name == "WAIT" || name == "INFO" || name == "CLUSTER" || command.size() < 2) return std::nullopt;
  return command[1];
}

bool Writes(const RedisCommand& command) {
  // A command missing here is sent without ROLE and WAIT, so its answer is not held back until a
  // replica has the write.
  static const std::vector<std::string> WRITES = {"HSET", "SADD", "EVAL", "EVALSHA", "ZADD", "HINCRBY", "DEL", "HDEL"};
  return std::find(WRITES.begin(), WRITES.end(), Upper(command.front())) != WRITES.end();
}

// The replicas a primary's ROLE reply names in sync with it. A reply of another shape (ROLE
// refused, say) names none that could be ruled out: one is assumed.
std::size_t ReplicasOnline(const RedisReply& role) {
  if (role.type != RedisReply::Type::Array || role.elements.empty()) return 1;
  // A primary answers with "master", its replication offset and a list of its replicas, whose
  // length is the count. A node in another role counts as having none.
  if (role.elements[0].text != "master" || role.elements.size() < 3) return 0;
  return role.elements[2].elements.size();
}

// "MOVED 3999 127.0.0.1:6381" or "ASK ...": the slot and where it is.
std::optional<std::pair<std::uint16_t, RedisAddress>> Redirection(const std::string& text) {
  const std::size_t first = text.find(' ');
  const std::size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
  if (second == std::string::npos) return std::nullopt;
  std::uint16_t slot = 0;
  const auto [end, error] = std::from_chars(text.data() + first + 1, text.data() + second, slot);
  auto address = RedisAddress::Parse(std::string_view(text).substr(second + 1));
  // The number must reach exactly to the second space and stay below 16384, because MoveSlot uses
  // it as an index unchecked.
  if (error != std::errc() || end != text.data() + second || slot >= REDIS_SLOTS || !address) return std::nullopt;
  return std::pair{slot, std::move(*address)};
}

}  // namespace

std::uint16_t KeySlot(std::string_view key) {
  const std::size_t open = key.find('{');
  if (open != std::string_view::npos) {
    const std::size_t close = key.find('}', open + 1);
    // "p{b1}:ties" hashes only "b1" and so shares the slot of "p{b1}". An empty pair, as in
    // "a{}{b}", leaves the whole key to be hashed even though a filled pair follows.
    if (close != std::string_view::npos && close > open + 1) key = key.substr(open + 1, close - open - 1);
  }
  std::uint16_t crc = 0;
  for (const char c : key) {
    crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(c) << 8);
    // One bit at a time: when the top bit is shifted out, the polynomial is mixed in. "123456789"
    // gives 0x31C3, which is slot 12739.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : crc << 1;
  }
  return static_cast<std::uint16_t>(crc % REDIS_SLOTS);
}

RedisClient::RedisClient(RedisAddress seed, StoreCallObserver observe)
    : seed_(std::move(seed)), observe_(std::move(observe)), shardOfSlot_(REDIS_SLOTS, 0) {
  // Anything else on that port (or a Redis too old) fails here, not at a player's call.
  const auto node = NodeAt(seed_);
  std::string failure;
  const auto pong = node->RoundTrip({{"PING"}}, failure);
  if (!pong || pong->front().type != RedisReply::Type::Status || pong->front().text != "PONG") {
    throw std::runtime_error("redis " + seed_.Text() + ": does not answer PING as Redis does" +
                             (failure.empty() ? "" : " (" + failure + ")"));
  }
  const auto slots = node->RoundTrip({{"CLUSTER", "SLOTS"}}, failure);
  // A server not running as a cluster answers CLUSTER SLOTS with an error. The seed is then the
  // only primary, and the slot table, all zeros, leads every key to it.
  cluster_ = slots && !slots->front().error();
  primaries_ = {node};
  if (!cluster_) return;
  Refresh();
  // Refresh passes over an empty map and leaves the seed as the sole primary, so both signs
  // together mean that no slot is served.
  if (primaries_.size() == 1 && primaries_.front() == node && slots->front().elements.empty()) {
    throw std::runtime_error("redis " + seed_.Text() + ": a cluster node, but its cluster holds no slots");
  }
}

std::shared_ptr<RedisNode> RedisClient::NodeAt(const RedisAddress& address) {
  std::lock_guard lock(nodesMutex_);
  // Entries are never removed, so there is one RedisNode for an address as long as the client
  // lives. Calls share its pool and its followed flag, and nodes can be compared by pointer.
  auto& node = nodes_[address.Text()];
  if (!node) node = std::make_shared<RedisNode>(address);
  return node;
}

std::optional<std::vector<RedisReply>> RedisClient::Timed(RedisNode& node, const std::vector<RedisCommand>& commands,
                                                          std::string& failure) {
  const auto start = Clock::now();
  auto replies = node.RoundTrip(commands, failure);
  // Only a broken round trip is reported with a failure; an error reply from Redis counts as an
  // answer here.
  if (observe_) observe_("redis", std::chrono::duration<double>(Clock::now() - start).count(), replies ? "" : failure);
  return replies;
}

void RedisClient::Refresh() {
  // A thread that waited here finds refreshed_ just set and returns without asking again. That
  // field is read and written only under this lock.
  std::lock_guard refreshing(refreshMutex_);
  // Many calls fail together in a failover: one reading of the map serves them all.
  if (Clock::now() - refreshed_ < REFRESH_AT_MOST_EVERY) return;
  std::vector<std::shared_ptr<RedisNode>> candidates = {NodeAt(seed_)};
  {
    std::lock_guard lock(nodesMutex_);
    // Copied out so that the lock is free during the slow round trips and for NodeAt below, which
    // takes the same mutex.
    for (const auto& [address, node] : nodes_) candidates.push_back(node);
  }
  for (const auto& candidate : candidates) {
    std::string failure;
    const auto reply = Timed(*candidate, {{"CLUSTER", "SLOTS"}}, failure);
    if (!reply || reply->front().type != RedisReply::Type::Array || reply->front().elements.empty()) continue;
    std::vector<std::shared_ptr<RedisNode>> primaries;
    std::vector<std::uint16_t> shardOfSlot(REDIS_SLOTS, 0);
    for (const RedisReply& range : reply->front().elements) {
      // A range lists its first slot, its last slot and its primary as host and port, with the
      // replicas after that.
      if (range.elements.size() < 3 || range.elements[2].elements.size() < 2) continue;
      const RedisReply& primary = range.elements[2];
      // An empty host means the one that was asked.
      RedisAddress address{primary.elements[0].text.empty() ? candidate->address().host : primary.elements[0].text,
                           static_cast<int>(primary.elements[1].integer)};
      primaries.push_back(NodeAt(address));
      const auto first = static_cast<std::size_t>(std::clamp<long long>(range.elements[0].integer, 0, REDIS_SLOTS - 1));
      const auto last = static_cast<std::size_t>(std::clamp<long long>(range.elements[1].integer, 0, REDIS_SLOTS - 1));
      // Each range adds an entry, so a primary with two ranges is listed twice, but as the same
      // pointer, and Run still makes one group of it. With 0-5460 on A and 5461-10922 on B, slot
      // 6000 gets index 1. Slots that no range covers stay at 0.
      for (std::size_t slot = first; slot <= last; ++slot) shardOfSlot[slot] = static_cast<std::uint16_t>(primaries.size() - 1);
    }
    if (primaries.empty()) continue;
    // Both are replaced under one lock, since the indices mean nothing against another list of
    // primaries.
    std::unique_lock lock(mapMutex_);
    primaries_ = std::move(primaries);
    shardOfSlot_ = std::move(shardOfSlot);
    refreshed_ = Clock::now();
    return;
  }
}

void RedisClient::MoveSlot(std::uint16_t slot, const RedisAddress& address) {
  const auto node = NodeAt(address);
  std::unique_lock lock(mapMutex_);
  auto primary = std::find(primaries_.begin(), primaries_.end(), node);
  // A new primary goes to the end, so the indices that the other slots hold stay right.
  if (primary == primaries_.end()) primary = primaries_.insert(primaries_.end(), node);
  shardOfSlot_[slot] = static_cast<std::uint16_t>(primary - primaries_.begin());
}

std::vector<RedisReply> RedisClient::Run(const std::vector<RedisCommand>& commands) {
  std::vector<std::optional<RedisReply>> replies(commands.size());
  std::vector<Pending> pending;
  for (std::size_t i = 0; i < commands.size(); ++i) pending.push_back({i, std::nullopt});
  std::string failure;
  std::size_t failedRounds = 0;
  int redirections = 0;
  const std::size_t mostFailedRounds = cluster_ ? CLUSTER_PAUSES_MS.size() : SERVER_ATTEMPTS;
  while (!pending.empty() && failedRounds < mostFailedRounds && redirections <= MOST_REDIRECTIONS) {
    // Each node's share of what is left, in order.
    struct Group {
      std::shared_ptr<RedisNode> node;
      std::vector<Pending> commands;
    };
    std::vector<Group> groups;
    {
      // Held for the grouping alone. The groups own their nodes, so another thread may replace the
      // map while this one waits for replies.
      std::shared_lock lock(mapMutex_);
      for (const Pending& one : pending) {
        const auto key = KeyOf(commands[one.index]);
        const auto node = one.askedTo ? NodeAt(*one.askedTo) : primaries_[key ? shardOfSlot_[KeySlot(*key)] : 0];
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.node == node; });
        if (group == groups.end()) group = groups.insert(groups.end(), Group{node, {}});
        group->commands.push_back(one);
      }
    }
    std::vector<Pending> again;
    bool remap = false;
    bool failed = false;
    for (Group& group : groups) {
      std::vector<RedisCommand> sent;
      bool writes = false;
      for (const Pending& one : group.commands) {
        // ASKING holds for the next command only, so each redirected command needs its own, and
        // each adds a reply that is skipped below.
        if (one.askedTo) sent.push_back({"ASKING"});
        sent.push_back(commands[one.index]);
        writes = writes || Writes(commands[one.index]);
      }
      // The primary names the replicas in sync with it right after the writes; CLUSTER
      // SLOTS leaves out one the cluster thinks failed, which may still take over.
      const bool asksReplicas = cluster_ && writes;
      // With no replica known, WAIT would only use up its whole time-out, so it is left out and
      // ROLE alone tells when one has appeared.
      const bool waits = asksReplicas && group.node->followed();
      if (asksReplicas) sent.push_back({"ROLE"});
      // WAIT counts the replicas that have the writes made earlier on this connection, so it must
      // follow them in the same round trip.
      if (waits) sent.push_back({"WAIT", "1", WAIT_FOR_REPLICA_MS});
      const auto answered = Timed(*group.node, sent, failure);
      if (!answered) {
        remap = failed = true;
        // Nobody knows which commands ran before the connection broke, so the whole group is sent
        // again.
        again.insert(again.end(), group.commands.begin(), group.commands.end());
        continue;
      }
      if (asksReplicas) {
        // ROLE is last, or last but one before WAIT: three commands, ROLE and WAIT make five
        // replies, and ROLE's is at 5 - 2 = 3.
        const bool followed = ReplicasOnline((*answered)[sent.size() - (waits ? 2 : 1)]) > 0;
        group.node->set_followed(followed);
        // A replica that ROLE names although no WAIT was sent also leads here; the flag just set
        // makes the next round wait for it.
        if (followed && !(waits && answered->back().integer >= 1)) {
          // Written on the primary alone: not answered until a replica has it too (writes
          // here are safe to repeat), or until the primary has no replica to give it.
          failure = "redis " + group.node->address().Text() + ": no replica took the writes in time";
          remap = failed = true;
          again.insert(again.end(), group.commands.begin(), group.commands.end());
          continue;
        }
      }
      std::size_t at = 0;
      for (const Pending& one : group.commands) {
        if (one.askedTo) ++at;  // ASKING's OK
        const RedisReply& reply = (*answered)[at++];
        if (reply.ErrorIs("MOVED") || reply.ErrorIs("ASK")) {
          const auto redirection = Redirection(reply.text);
          if (!redirection) {
            // A redirection that cannot be read goes to the caller as an ordinary error reply.
            replies[one.index] = reply;
          } else if (reply.ErrorIs("ASK")) {
            again.push_back({one.index, redirection->second});
          } else {
            MoveSlot(redirection->first, redirection->second);
            remap = true;
            again.push_back({one.index, std::nullopt});
          }
        } else if (reply.ErrorIs("TRYAGAIN") || reply.ErrorIs("CLUSTERDOWN") || reply.ErrorIs("LOADING")) {
          failure = "redis " + group.node->address().Text() + ": " + reply.text;
          remap = failed = true;
          again.push_back({one.index, std::nullopt});
        } else {
          replies[one.index] = reply;
        }
      }
    }
    pending = std::move(again);
    if (remap && cluster_) Refresh();
    if (failed) {
      // The count is raised first, so the 0 entry belongs to the first attempt and the first pause
      // is 50 ms. Six pauses add up to 2450 ms, and the seventh failure ends the loop.
      if (cluster_ && ++failedRounds < CLUSTER_PAUSES_MS.size()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(CLUSTER_PAUSES_MS[failedRounds]));
      } else if (!cluster_) {
        ++failedRounds;
      }
    } else if (!pending.empty()) {
      ++redirections;
      // Set after each redirected round, but thrown only when the loop ends with commands still
      // pending.
      failure = "redis: a command was redirected more than " + std::to_string(MOST_REDIRECTIONS) + " times";
    }
  }
  if (!pending.empty()) throw std::runtime_error(failure);
  std::vector<RedisReply> out;
  out.reserve(replies.size());
  // Every command leaves a round with a reply or in `again`, so once nothing is pending each
  // optional is filled.
  for (auto& reply : replies) out.push_back(std::move(*reply));
  return out;
}

}  // namespace tolvar
