/*
 * Decides whether a key may act now, refilling its bucket from the time since its last call
 * instead of by a timer. The sweep of full buckets runs inside Take, under the lock that Take
 * already holds.
 */
#include "server/rate_limiter.h"

#include <algorithm>

namespace tolvar {

bool RateLimiter::Take(std::string_view key, Clock::time_point now) {
  if (limit_.unlimited()) return true;
  std::lock_guard lock(mutex_);
  auto [at, added] = buckets_.try_emplace(std::string(key), Bucket{limit_.burst, now});
  Bucket& bucket = at->second;
  const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
  // A `now` older than the bucket's time adds nothing. At 2 tokens a second, 10 tokens and 5 s
  // gone make 20, capped at the burst.
  bucket.tokens = std::min(limit_.burst, bucket.tokens + std::max(0.0, elapsed) * limit_.perSecond);
  bucket.updated = std::max(bucket.updated, now);
  const bool allowed = bucket.tokens >= 1;
  if (allowed) bucket.tokens -= 1;
  if (added && buckets_.size() >= sweepAt_) ForgetFullBuckets(now);
  return allowed;
}

void RateLimiter::ForgetFullBuckets(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const double elapsed = std::chrono::duration<double>(now - entry.second.updated).count();
    return entry.second.tokens + elapsed * limit_.perSecond >= limit_.burst;
  });
  // Sweep again when the active keys have doubled, so each sweep's cost is paid back.
  sweepAt_ = std::max<std::size_t>(1024, buckets_.size() * 2);
}

}  // namespace tolvar
