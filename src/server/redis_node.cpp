/*
 * Sends pipelines to one server over pooled hiredis connections. RoundTrip takes a connection out
 * of the pool or has Connect open one, queues the commands, reads one reply for each in the same
 * order and puts the connection back. Meanwhile the connection belongs to that call alone, so the
 * mutex guards just the list of idle ones and is not held while waiting for replies.
 */
#include "server/redis_node.h"

#include <hiredis/hiredis.h>

#include <charconv>

namespace tolvar {
namespace {

// Two seconds to connect, and again for each read or write on the socket, so a whole round trip
// may take longer.
constexpr timeval TIMEOUT{2, 0};

RedisReply Copied(const redisReply* raw) {
  RedisReply reply;
  switch (raw->type) {
    case REDIS_REPLY_STATUS: reply.type = RedisReply::Type::Status; break;
    case REDIS_REPLY_ERROR: reply.type = RedisReply::Type::Error; break;
    case REDIS_REPLY_INTEGER: reply.type = RedisReply::Type::Integer; break;
    case REDIS_REPLY_STRING: reply.type = RedisReply::Type::Text; break;
    case REDIS_REPLY_ARRAY: reply.type = RedisReply::Type::Array; break;
    // Nil and the types not named above all become Nil.
    default: reply.type = RedisReply::Type::Nil; break;
  }
  reply.integer = raw->integer;
  // Copied by length, so text with zero bytes in it stays whole.
  if (raw->str != nullptr) reply.text.assign(raw->str, raw->len);
  reply.elements.reserve(raw->elements);
  for (std::size_t i = 0; i < raw->elements; ++i) reply.elements.push_back(Copied(raw->element[i]));
  return reply;
}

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

bool RedisReply::ErrorIs(std::string_view code) const {
  // The code must end the text or be followed by a space, so "ASK" does not match "ASKING".
  return error() && text.starts_with(code) && (text.size() == code.size() || text[code.size()] == ' ');
}

RedisNode::~RedisNode() { DropIdle(); }

void RedisNode::DropIdle() {
  std::lock_guard lock(mutex_);
  for (redisContext* context : idle_) redisFree(context);
  idle_.clear();
}

redisContext* RedisNode::Connect(std::string& failure) {
  redisContext* context = redisConnectWithTimeout(address_.host.c_str(), address_.port, TIMEOUT);
  if (context == nullptr || context->err != 0) {
    failure = "redis " + address_.Text() + ": " + (context != nullptr ? context->errstr : "out of memory");
    // A failed context still has to be freed, but only after its error text was copied.
    if (context != nullptr) redisFree(context);
    return nullptr;
  }
  redisSetTimeout(context, TIMEOUT);
  return context;
}

std::optional<std::vector<RedisReply>> RedisNode::RoundTrip(const std::vector<RedisCommand>& commands,
                                                            std::string& failure) {
  redisContext* context = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      context = idle_.back();
      idle_.pop_back();
    }
  }
  if (context == nullptr && (context = Connect(failure)) == nullptr) return std::nullopt;
  for (const RedisCommand& command : commands) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& part : command) {
      argv.push_back(part.data());
      lengths.push_back(part.size());
    }
    // This only fills the output buffer; the first redisGetReply below sends it all.
    redisAppendCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data());
  }
  std::vector<RedisReply> replies;
  replies.reserve(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(context, &raw) != REDIS_OK || raw == nullptr) {
      failure = "redis " + address_.Text() + ": " + context->errstr;
      // Replies may still be on their way, and a later call would take them for its own.
      redisFree(context);
      DropIdle();
      return std::nullopt;
    }
    replies.push_back(Copied(static_cast<redisReply*>(raw)));
    freeReplyObject(raw);
  }
  std::lock_guard lock(mutex_);
  // Given back only once every reply has been read, so the next call starts with none left over.
  idle_.push_back(context);
  return replies;
}

}  // namespace tolvar
