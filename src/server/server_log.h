#pragma once
// The server's log: one line per event, `time=... level=... req=... fn=... msg="..."`
// (logfmt: each value plain or quoted), the time in UTC to the millisecond. A worker
// handling a request names it for its thread (`RequestScope`), so whatever is logged on
// the way, a store's failure too, says which request and function it belongs to. A line
// repeated within a second is counted instead, and the count comes with its next line.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace tolvar {

class ServerLog {
 public:
  // `write`: takes each whole line (default: standard error).
  explicit ServerLog(std::function<void(const std::string&)> write = {});

  void Info(std::string_view message) { Line("info", message); }
  void Error(std::string_view message) { Line("error", message); }

  // The request the calling thread works on, while the scope lives.
  class RequestScope {
   public:
    RequestScope(std::string_view requestId, std::string_view function);
    ~RequestScope();
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;
  };

 private:
  struct Repeats {
    std::chrono::steady_clock::time_point last;
    int suppressed = 0;
  };
  void Line(std::string_view level, std::string_view message);

  std::function<void(const std::string&)> write_;
  std::mutex mutex_;
  std::map<std::string, Repeats, std::less<>> repeats_;
};

// `text` as a logfmt value: plain when it holds no blank, quote, '=' or control byte.
std::string LogValue(std::string_view text);

}  // namespace tolvar
