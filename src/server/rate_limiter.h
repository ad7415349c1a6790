#pragma once
// Token buckets by key (a client's address): each key may take `burst` at once and then
// `perSecond` a second. Buckets that filled up again are forgotten, so the memory follows
// the keys active in the last `burst / perSecond` seconds. Thread-safe.
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tolvar {

struct RateLimit {
  double perSecond = 1;
  double burst = 100;
  bool unlimited() const { return perSecond <= 0; }
};

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimiter(RateLimit limit) : limit_(limit) {}

  // Takes one token of `key`; false (and nothing taken) when its bucket is empty.
  bool Take(std::string_view key, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };
  void ForgetFullBuckets(Clock::time_point now);

  RateLimit limit_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::size_t sweepAt_ = 1024;
};

}  // namespace tolvar
