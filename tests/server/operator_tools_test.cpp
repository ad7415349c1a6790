// The operator's small tools: rate limits, the log's lines and the figures' text.
#include <gtest/gtest.h>

#include "server/metrics.h"
#include "server/rate_limiter.h"
#include "server/server_log.h"

namespace tolvar {
namespace {

using std::chrono::milliseconds;

// Take is given the time, so the refill is checked at exact instants without sleeping.
TEST(RateLimiter, EachKeyTakesItsBurstThenItsRate) {
  RateLimiter limiter({.perSecond = 2, .burst = 3});
  const auto start = RateLimiter::Clock::now();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Take("10.0.0.1", start)) << i;
  EXPECT_FALSE(limiter.Take("10.0.0.1", start));
  EXPECT_TRUE(limiter.Take("10.0.0.2", start));  // another key, a bucket of its own
  // At 2 tokens a second, 400 ms earn 0.8 of a token, too little for a call. The refusal must not
  // use that up, since the next line needs a whole token at 500 ms.
  EXPECT_FALSE(limiter.Take("10.0.0.1", start + milliseconds(400)));
  EXPECT_TRUE(limiter.Take("10.0.0.1", start + milliseconds(500)));  // one token a half second
  EXPECT_FALSE(limiter.Take("10.0.0.1", start + milliseconds(500)));
  EXPECT_TRUE(limiter.Take("10.0.0.1", start + std::chrono::seconds(60)));

  // A rate of 0 means no limit: 100 calls at one instant pass despite a burst of 1.
  RateLimiter unlimited({.perSecond = 0, .burst = 1});
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(unlimited.Take("10.0.0.1", start));
}

TEST(ServerLog, LinesAreLogfmtWithTheRequestAndTheRepeatsCounted) {
  std::vector<std::string> lines;
  ServerLog log([&](const std::string& line) { lines.push_back(line); });
  log.Info("serving");
  {
    const ServerLog::RequestScope scope("0123abcd", "tolvar-user");
    log.Error("redis: Connection \"refused\"");
    log.Error("redis: Connection \"refused\"");  // within the second: counted, not written
  }
  // Three calls give two lines. ASSERT ends the test on any other count, because the checks below
  // index lines[1].
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("time=20")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("Z level=info msg=serving")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with(R"(Z level=error req=0123abcd fn=tolvar-user msg="redis: Connection \"refused\"")"))
      << lines[1];
  // Only the length of this sample matters: "time=" and 24 characters put " level" at index 29, so
  // the time must keep its milliseconds.
  EXPECT_EQ(lines[1].find(" level"), std::string("time=2026-12-24T10:00:00.000Z").size()) << lines[1];
}

TEST(Metrics, HistogramsAreCumulativeAndUnknownNamesCountAsTheLast) {
  CallFigures calls("tolvar_calls", "Calls", "function", {"GetId", "other"});
  // 0.0007 falls between the bounds 0.0005 and 0.001, and 3.0 between 2.5 and 5. Buckets are
  // cumulative, so GetId's count is 0, then 1 from 0.001 to 2.5, and 2 from 5 on.
  calls.Record("GetId", 0.0007, false);
  calls.Record("GetId", 3.0, true);
  calls.Record("made-up\"name", 0.02, false);
  std::string text;
  calls.Write(text);
  for (const char* line : {"# TYPE tolvar_calls_total counter\n", "tolvar_calls_total{function=\"GetId\"} 2\n",
                           "tolvar_calls_failures_total{function=\"GetId\"} 1\n",
                           "tolvar_calls_total{function=\"other\"} 1\n",
                           "tolvar_calls_seconds_bucket{function=\"GetId\",le=\"0.0005\"} 0\n",
                           "tolvar_calls_seconds_bucket{function=\"GetId\",le=\"0.001\"} 1\n",
                           "tolvar_calls_seconds_bucket{function=\"GetId\",le=\"2.5\"} 1\n",
                           "tolvar_calls_seconds_bucket{function=\"GetId\",le=\"5\"} 2\n",
                           "tolvar_calls_seconds_bucket{function=\"GetId\",le=\"+Inf\"} 2\n",
                           "tolvar_calls_seconds_sum{function=\"GetId\"} 3.0007\n",
                           "tolvar_calls_seconds_count{function=\"GetId\"} 2\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // The unknown name is counted under "other" and must not reach the text, where its quote could
  // end a label early.
  EXPECT_EQ(text.find("made-up"), std::string::npos);
}

}  // namespace
}  // namespace tolvar
