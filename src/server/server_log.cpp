#include "server/server_log.h"

#include <cstdio>
#include <ctime>
#include <iostream>

namespace tolvar {
namespace {

constexpr auto REPEAT_WINDOW = std::chrono::seconds(1);
constexpr std::size_t MAX_REMEMBERED_LINES = 1000;

struct RequestContext {
  std::string_view request;
  std::string_view function;
};
thread_local RequestContext currentRequest;

std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

}  // namespace

std::string LogValue(std::string_view text) {
  bool plain = !text.empty();
  for (const char c : text) {
    if (c == ' ' || c == '"' || c == '=' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) plain = false;
  }
  if (plain) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

ServerLog::ServerLog(std::function<void(const std::string&)> write) : write_(std::move(write)) {
  if (!write_) write_ = [](const std::string& line) { std::cerr << line << std::endl; };
}

ServerLog::RequestScope::RequestScope(std::string_view requestId, std::string_view function) {
  currentRequest = {requestId, function};
}

ServerLog::RequestScope::~RequestScope() { currentRequest = {}; }

void ServerLog::Line(std::string_view level, std::string_view message) {
  const RequestContext context = currentRequest;
  const auto now = std::chrono::steady_clock::now();
  std::string line = "time=" + UtcNow() + " level=" + std::string(level);
  if (!context.request.empty()) line += " req=" + LogValue(context.request);
  if (!context.function.empty()) line += " fn=" + LogValue(context.function);
  line += " msg=" + LogValue(message);
  std::lock_guard lock(mutex_);
  // The same failure from every request of an outage: one line a second, with its count.
  auto found = repeats_.find(message);
  if (found != repeats_.end() && now - found->second.last < REPEAT_WINDOW) {
    ++found->second.suppressed;
    return;
  }
  if (found != repeats_.end() && found->second.suppressed > 0) {
    line += " repeated=" + std::to_string(found->second.suppressed);
  }
  if (found == repeats_.end()) {
    if (repeats_.size() >= MAX_REMEMBERED_LINES) repeats_.clear();
    found = repeats_.emplace(std::string(message), Repeats{}).first;
  }
  found->second = {now, 0};
  write_(line);
}

}  // namespace tolvar
