#pragma once
// One Redis server as a pool of connections (hiredis): a call takes an idle connection (or
// opens one), sends its commands in one round trip and gives the connection back. A
// connection that breaks is dropped with every idle one, since what broke one (a
// restarted server, a lost network) has broken those too; the next call connects afresh.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;

namespace tolvar {

struct RedisAddress {
  std::string host;
  int port = 6379;
  // "redis://host:port", "host:port" or "host".
  static std::optional<RedisAddress> Parse(std::string_view text);
  std::string Text() const { return host + ":" + std::to_string(port); }
  bool operator==(const RedisAddress&) const = default;
};

using RedisCommand = std::vector<std::string>;

// A reply, copied out of hiredis.
struct RedisReply {
  enum class Type { Nil, Status, Error, Integer, Text, Array };
  Type type = Type::Nil;
  long long integer = 0;
  std::string text;  // of a status, an error or a bulk string
  std::vector<RedisReply> elements;

  bool nil() const { return type == Type::Nil; }
  bool error() const { return type == Type::Error; }
  // An error reply that begins with `code` ("MOVED", "ASK", ...).
  bool ErrorIs(std::string_view code) const;
};

class RedisNode {
 public:
  explicit RedisNode(RedisAddress address) : address_(std::move(address)) {}
  ~RedisNode();
  RedisNode(const RedisNode&) = delete;
  RedisNode& operator=(const RedisNode&) = delete;

  const RedisAddress& address() const { return address_; }

  // The replies in order; nothing when the connection could not be had or broke, with
  // `failure` saying why. Thread-safe.
  std::optional<std::vector<RedisReply>> RoundTrip(const std::vector<RedisCommand>& commands, std::string& failure);

  // As a cluster primary: whether replicas were in sync with it when it last named them.
  // Until it has, one is assumed.
  bool followed() const { return followed_.load(std::memory_order_relaxed); }
  void set_followed(bool followed) { followed_.store(followed, std::memory_order_relaxed); }

 private:
  redisContext* Connect(std::string& failure);
  void DropIdle();

  RedisAddress address_;
  std::mutex mutex_;
  std::vector<redisContext*> idle_;
  std::atomic<bool> followed_{true};
};

}  // namespace tolvar
