// The DynamoDB store against a stand-in of our own that holds each GetItem until several
// are in flight: a server's calls must reach the service side by side, not one at a time,
// and a throttled call is tried again.
#include "server/dynamo_table.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "server/http_server.h"
#include "served_on_a_thread.h"

namespace tolvar {
namespace {

constexpr int CALLERS = 8;

class HoldingDynamo {
 public:
  HoldingDynamo() {
    HttpServerOptions options;
    options.port = 0;
    options.workers = CALLERS + 2;
    served_ = std::make_unique<ServedOnAThread<HttpServer>>(
        std::make_unique<HttpServer>(options, [this](HttpRequest& request) { return Answer(request); }));
  }
  std::string url() const { return served_->url(); }
  int mostAtOnce() const { return mostAtOnce_; }
  // The next `calls` GetItems are refused as throttled; the others answered at once.
  void Throttle(int calls) {
    std::lock_guard lock(mutex_);
    throttleNext_ = calls;
    released_ = true;
  }

 private:
  HttpResponse Answer(const HttpRequest& request) {
    const std::string* target = request.Header("X-Amz-Target");
    const std::string operation = target == nullptr ? "" : target->substr(target->find('.') + 1);
    if (operation == "DescribeTable") return {200, "application/x-amz-json-1.0", {}, R"({"Table":{"TableStatus":"ACTIVE"}})"};
    std::unique_lock lock(mutex_);
    if (throttleNext_ > 0) {
      --throttleNext_;
      return {400, "application/x-amz-json-1.0", {},
              R"({"__type":"com.amazonaws.dynamodb.v20120810#ProvisionedThroughputExceededException","message":"slow down"})"};
    }
    // Held until all callers are in, or a while: one call at a time never gets there.
    mostAtOnce_ = std::max(mostAtOnce_, ++inFlight_);
    arrived_.notify_all();
    arrived_.wait_for(lock, std::chrono::seconds(2), [this] { return inFlight_ >= CALLERS || released_; });
    released_ = true;
    --inFlight_;
    return {200, "application/x-amz-json-1.0", {}, "{}"};
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  int throttleNext_ = 0;
  int inFlight_ = 0;
  int mostAtOnce_ = 0;
  bool released_ = false;
  std::unique_ptr<ServedOnAThread<HttpServer>> served_;
};

DynamoTableConfig ConfigFor(const std::string& url) {
  DynamoTableConfig config;
  config.address = {*Endpoint::Parse(url), "us-east-1", "dynamodb"};
  config.credentials = {"tolvar-test", "secret", "", 0};
  return config;
}

TEST(DynamoTable, CallsOfOneServerReachTheServiceSideBySide) {
  HoldingDynamo dynamo;
  DynamoTable table(ConfigFor(dynamo.url()));
  std::vector<std::thread> callers;
  for (int i = 0; i < CALLERS; ++i) callers.emplace_back([&] { EXPECT_FALSE(table.GetItem("A1", "info")); });
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(dynamo.mostAtOnce(), CALLERS);
}

TEST(DynamoTable, AThrottledCallIsTriedAgain) {
  HoldingDynamo dynamo;
  DynamoTable table(ConfigFor(dynamo.url()));
  dynamo.Throttle(2);
  EXPECT_FALSE(table.GetItem("A1", "info"));
  dynamo.Throttle(10);
  EXPECT_THROW(table.GetItem("A1", "info"), DynamoError);  // past its tries: the throttling shows
}

}  // namespace
}  // namespace tolvar
