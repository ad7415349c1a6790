#pragma once
// What the server tests share: the stand-in services from the environment (set by
// scripts/test-services), stores on them kept apart by a fresh name prefix, and a
// tolvar-server running in-process on a free loopback port with a movable clock.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "backend/backend.h"
#include "platform/crypto.h"
#include "server/cloud_server.h"
#include "server/server_stores.h"
#include "served_on_a_thread.h"

namespace tolvar {

inline std::string TestEnv(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A folder of its own for the running test, removed with it.
class TestFolder {
 public:
  TestFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    path_ = std::filesystem::temp_directory_path() / ("tolvar-server-" + Hex(RandomBytes(4)) + "-" + name);
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Which store the table and the rankings use; empty text when its stand-in is not running.
struct StoreKind {
  const char* name;
  const char* table;    // "sqlite" or "dynamodb"
  const char* ranking;  // "sqlite", "redis" or "cluster" (a Redis Cluster)
  // Listed and named by this, not as a dump of its bytes.
  friend void PrintTo(const StoreKind& c, std::ostream* out) { *out << c.name; }

  // Why this kind cannot run here, or empty.
  std::string Missing() const {
    if (std::string(table) == "dynamodb" && TestEnv("TOLVAR_TEST_DYNAMODB").empty()) return "TOLVAR_TEST_DYNAMODB not set";
    if (std::string(ranking) != "sqlite" && RedisSpec().empty()) return std::string(RedisVariable()) + " not set";
    return "";
  }
  const char* RedisVariable() const {
    return std::string(ranking) == "cluster" ? "TOLVAR_TEST_REDIS_CLUSTER" : "TOLVAR_TEST_REDIS";
  }
  std::string RedisSpec() const { return TestEnv(RedisVariable()); }
  // `prefix` names the data: the same prefix opens the same data again.
  ServerStores Open(const std::filesystem::path& folder, const std::string& prefix) const {
    if (TestEnv("AWS_ACCESS_KEY_ID").empty()) {
      // The stand-in checks that a signature is present, not whose it is.
      setenv("AWS_ACCESS_KEY_ID", "tolvar-test", 0);
      setenv("AWS_SECRET_ACCESS_KEY", Hex(RandomBytes(20)).c_str(), 0);
    }
    const std::string storeSpec = std::string(table) == "sqlite" ? "sqlite:" + (folder / "tolvar.db").string()
                                                                 : "dynamodb:" + TestEnv("TOLVAR_TEST_DYNAMODB");
    const std::string rankingSpec = std::string(ranking) == "sqlite" ? "sqlite" : "redis:" + RedisSpec();
    return OpenServerStores(storeSpec, rankingSpec, "us-east-1", prefix);
  }
};

inline const StoreKind STORE_KINDS[] = {
    {"Sqlite", "sqlite", "sqlite"},
    {"SqliteRedis", "sqlite", "redis"},
    {"DynamoRedis", "dynamodb", "redis"},
    {"SqliteRedisCluster", "sqlite", "cluster"},
};

inline std::string FreshPrefix() { return std::string("t").append(Hex(RandomBytes(6))).append("-"); }

inline constexpr std::string_view TEST_POOL = "ap-northeast-2:tolvar-test";

// A server on a free loopback port over the stores, answering for TEST_POOL.
class RunningServer {
 public:
  // `signIn`: the verifier of sign-ins (none by default); `secret`: the identity pool's,
  // the same one for a restarted server that its players' identities stay valid on.
  RunningServer(TableStore& table, RankingStore& rankings, BackendConfig config = {},
                const SignInVerifier* signIn = nullptr, std::string secret = Hex(RandomBytes(32)))
      : backend_(table, rankings, signIn != nullptr ? *signIn : noSignIn_, std::move(config)),
        pool_(std::string(TEST_POOL), std::move(secret), [this] { return clock.load(); }) {
    CloudServerOptions options;
    options.http.port = 0;
    served_ = std::make_unique<ServedOnAThread<CloudServer>>(std::make_unique<CloudServer>(backend_, pool_, log_, options));
  }
  std::string url() const { return served_->url(); }
  const IdentityPool& pool() const { return pool_; }

  // The server's clock, Unix seconds; tests move it.
  std::atomic<std::int64_t> clock{static_cast<std::int64_t>(std::time(nullptr))};

 private:
  NoSignIn noSignIn_;
  ServerLog log_{[](const std::string&) {}};
  Backend backend_;
  IdentityPool pool_;
  std::unique_ptr<ServedOnAThread<CloudServer>> served_;
};

}  // namespace tolvar
