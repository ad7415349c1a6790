#pragma once
// Commands to Redis, one server or a Cluster, found from any one node. On a cluster each
// command goes to the primary that holds its key's slot (CRC16 of the key, or of its
// {hash tag}, modulo 16384), as CLUSTER SLOTS maps them, and a pipeline is split by node.
// A MOVED reply moves the slot and has the map read again, an ASK reply sends that one
// command on with ASKING, and a node out of reach (a failover under way) has the map read
// again after a growing pause, until a replica took over. A pipeline that writes waits
// (WAIT) for a replica whenever its primary names one in sync (ROLE), so an answered
// write outlives the death of its primary.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "backend/store.h"
#include "server/redis_node.h"

namespace tolvar {

inline constexpr std::size_t REDIS_SLOTS = 16384;

// The slot of a key: CRC16 (XMODEM) of the key or of the first non-empty {tag} in it.
std::uint16_t KeySlot(std::string_view key);

class RedisClient {
 public:
  // Throws std::runtime_error when `seed` does not answer PING as Redis does, or is a
  // cluster node whose cluster holds no slots.
  RedisClient(RedisAddress seed, StoreCallObserver observe = {});

  // The replies in the commands' order; error replies other than the cluster's
  // redirections come back as they are. Throws std::runtime_error when a node stays out
  // of reach. Thread-safe.
  std::vector<RedisReply> Run(const std::vector<RedisCommand>& commands);

  bool cluster() const { return cluster_; }

 private:
  struct Pending {
    std::size_t index;
    std::optional<RedisAddress> askedTo;  // an ASK redirection for this command alone
  };
  std::shared_ptr<RedisNode> NodeAt(const RedisAddress& address);
  // Reads the slot map from any node that answers; the old map stays when none does.
  void Refresh();
  // A MOVED reply: the slot is the node's now.
  void MoveSlot(std::uint16_t slot, const RedisAddress& address);
  std::optional<std::vector<RedisReply>> Timed(RedisNode& node, const std::vector<RedisCommand>& commands,
                                                std::string& failure);

  RedisAddress seed_;
  StoreCallObserver observe_;
  bool cluster_ = false;
  std::mutex nodesMutex_;
  std::map<std::string, std::shared_ptr<RedisNode>> nodes_;  // by address: their pools live on
  std::shared_mutex mapMutex_;
  std::vector<std::shared_ptr<RedisNode>> primaries_;
  std::vector<std::uint16_t> shardOfSlot_;  // index into primaries_
  std::mutex refreshMutex_;
  std::chrono::steady_clock::time_point refreshed_;
};

}  // namespace tolvar
