// tolvar-server probed at the wire as an attacker and an operator would: a real server
// process per test, plain sockets for what no client library sends.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/func.h"
#include "records/play_proof.h"
#include "wire/blocking_cloud.h"
#include "server/server_secret.h"
#include "wire/sigv4.h"
#include "server_harness.h"
#include "server_process.h"

namespace tolvar {
namespace {

using nlohmann::json;

class WireProbe : public ServerProcessTest {};

struct OversizedRequest {
  const char* what;
  std::string head;
  std::string feed;  // sent again and again after the head until an answer comes
  int status;
};

// Past a limit the answer comes at once, with nothing more read: memory stays bounded
// per connection however much a client sends.
TEST_F(WireProbe, RequestsPastALimitAreRefusedBeforeTheyAreRead) {
  ASSERT_TRUE(Start());
  const std::string invoke = "POST /2015-03-31/functions/tolvar-user/invocations HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  std::string manyHeaders, longHeaders;
  for (int i = 0; i < 1000; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": x\r\n";
  for (int i = 0; i < 40; ++i) longHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'x') + "\r\n";
  const OversizedRequest requests[] = {
      {"chunked body", invoke + "Transfer-Encoding: chunked\r\n\r\n", "4000\r\n" + std::string(0x4000, 'x') + "\r\n", 413},
      {"announced body", invoke + "Content-Length: 300000000\r\n\r\n", std::string(0x4000, 'x'), 413},
      {"many header lines", invoke + manyHeaders + "\r\n", "", 431},
      {"long header lines", invoke + longHeaders + "\r\n", "", 431},
      {"endless head", invoke, "X-Filler: " + std::string(0x4000, 'x') + "\r\n", 431},
  };
  constexpr std::size_t MOST_SENT = 1 << 22;
  for (const OversizedRequest& request : requests) {
    RawConnection connection(port_);
    std::size_t sent = request.head.size();
    connection.Send(request.head);
    while (connection.Receive(std::chrono::milliseconds(2)).empty() && !connection.closed() && sent < MOST_SENT &&
           (request.feed.empty() || connection.Send(request.feed))) {
      sent += request.feed.size();
      if (request.feed.empty()) connection.Receive(std::chrono::seconds(2));
    }
    connection.Receive(std::chrono::seconds(2));
    EXPECT_EQ(connection.status(), request.status) << request.what;
    EXPECT_LT(sent, 512u * 1024) << request.what << ": read on past the limit";
    EXPECT_TRUE(connection.closed()) << request.what;
  }
  EXPECT_EQ(GetIdStatus(port_), 200);
}

// Connections that stay open and say nothing, or a byte now and then, cost the server a
// descriptor, not a worker: others' calls go on, and a request has a deadline of its own.
TEST_F(WireProbe, IdleAndTricklingConnectionsStallNoPlayer) {
  ASSERT_TRUE(Start({"--request-timeout", "1"}));
  std::vector<std::unique_ptr<RawConnection>> idle, trickling;
  for (int i = 0; i < 600; ++i) idle.push_back(std::make_unique<RawConnection>(port_, "127.0.0." + std::to_string(2 + i / 100)));
  for (int i = 0; i < 300; ++i) {
    trickling.push_back(std::make_unique<RawConnection>(port_, "127.0.0." + std::to_string(10 + i / 100)));
    trickling.back()->Send("P");
  }
  const auto start = std::chrono::steady_clock::now();
  for (int call = 0; call < 20; ++call) {
    for (auto& connection : trickling) connection->Send("O");  // a byte each, well within any read time-out
    EXPECT_EQ(GetIdStatus(port_, "127.0.0.1", std::chrono::seconds(2)), 200) << "call " << call;
  }
  // The whole-request deadline (1 s) ends the trickling ones, however often a byte came.
  std::this_thread::sleep_until(start + std::chrono::milliseconds(1500));
  int ended = 0;
  for (auto& connection : trickling) {
    connection->Receive(std::chrono::milliseconds(500));
    if (connection->closed() && connection->status() == 408) ++ended;
  }
  EXPECT_EQ(ended, 300);
}

// A stop closes the listening socket before anything else: every connection the system
// completed is answered, and later clients are refused, not cut after sending.
TEST_F(WireProbe, AStopAnswersEveryConnectionTakenAndRefusesLaterOnes) {
  ASSERT_TRUE(Start());
  constexpr int CLIENTS = 32;
  std::atomic<int> answered{0}, cut{0}, refused{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < CLIENTS; ++i) {
    clients.emplace_back([&] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
      while (std::chrono::steady_clock::now() < until) {
        RawConnection connection(port_);
        if (!connection.connected()) {
          ++refused;
          return;
        }
        connection.Send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        connection.Receive(std::chrono::seconds(5));
        ++(connection.status() == 200 ? answered : cut);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int status = server_->Signal(SIGTERM);
  for (std::thread& client : clients) client.join();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GT(answered.load(), 0);
  EXPECT_EQ(cut.load(), 0) << "connections taken but not answered";
  EXPECT_EQ(refused.load(), CLIENTS);
}

TEST_F(WireProbe, ListensOnAnIpv6AddressInBrackets) {
  if (!RawConnection(FreeLoopbackPort(), "::1").connected() && errno == EADDRNOTAVAIL) GTEST_SKIP() << "no IPv6 loopback";
  ChildProcess server(BuiltProgram("tolvar-server").string(),
                      {"--listen", "[::1]:" + std::to_string(port_), "--store",
                       "sqlite:" + (folder_.path() / "v6.db").string(), "--secret-file",
                       (folder_.path() / "v6.secret").string()},
                      folder_.path() / "v6.log");
  RawHttp::Reply health;
  for (int attempt = 0; attempt < 100 && health.status != 200; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    health = RawHttp::Request(port_, "GET", "/health", "", "", "::1");
  }
  EXPECT_EQ(health.status, 200) << server.Log();
  EXPECT_NE(server.Log().find(" on http://[::1]:" + std::to_string(port_) + "\""), std::string::npos) << server.Log();
}

// A body of brackets is refused before any parser builds it, on every path, signed or not.
TEST_F(WireProbe, DeeplyNestedBodiesAreRefusedUnparsed) {
  ASSERT_TRUE(Start());
  const std::string nested = std::string(30'000, '[') + std::string(30'000, ']');
  struct Path {
    const char* path;
    const char* target;
    const char* errorType;
  };
  for (const Path& path : {Path{"/", "AWSCognitoIdentityService.GetId", "InvalidParameterException"},
                           Path{"/", "DynamoDB_20120810.GetItem", "SerializationException"},
                           Path{"/2015-03-31/functions/tolvar-user/invocations", "", "InvalidRequestContentException"}}) {
    const RawHttp::Reply reply =
        RawHttp::Request(port_, "POST", path.path, std::string("X-Amz-Target: ") + path.target + "\r\n", nested);
    EXPECT_EQ(reply.status, 400) << path.errorType;
    EXPECT_NE(reply.body.find("nests JSON deeper than"), std::string::npos) << path.errorType << ": " << reply.body;
  }
  // Brackets in a string are text, not nesting.
  const std::string bracketsInText = R"({"IdentityPoolId":")" + std::string(LOCAL_POOL_ID) + R"(","Note":")" +
                                     std::string(100, '[') + R"("})";
  EXPECT_EQ(RawHttp::Request(port_, "POST", "/", "X-Amz-Target: AWSCognitoIdentityService.GetId\r\n", bracketsInText).status,
            200);
}

TEST_F(WireProbe, SignedCallsAreLimitedPerPlayer) {
  ASSERT_TRUE(Start({"--calls-per-player-rate", "0.01", "--calls-per-player-burst", "3"}));
  auto flooder = Player("flooder");
  auto other = Player("other");  // from the same address
  for (int call = 0; call < 3; ++call) {
    EXPECT_TRUE(flooder->Invoke("tolvar-user", Func::GetUserRequest("F1", "").payload).ok) << call;
  }
  const CloudAnswer function = flooder->Invoke("tolvar-user", Func::GetUserRequest("F1", "").payload);
  EXPECT_NE(function.error.find("TooManyRequestsException"), std::string::npos) << function.error;
  // Told to come back in a second, its connection is not read before: a flood costs the
  // server one answer a second per connection.
  const auto refused = std::chrono::steady_clock::now();
  const CloudAnswer item = flooder->GetItem("F1", "info");
  EXPECT_NE(item.error.find("ThrottlingException"), std::string::npos) << item.error;
  EXPECT_GE(std::chrono::steady_clock::now() - refused, std::chrono::milliseconds(900));
  EXPECT_TRUE(other->Invoke("tolvar-user", Func::GetUserRequest("O1", "").payload).ok);
}

// Many players behind one address (a school's or a carrier's NAT) all start at once.
TEST_F(WireProbe, ManyNewPlayersBehindOneAddressAllStart) {
  ASSERT_TRUE(Start());
  constexpr int PLAYERS = 150;
  std::atomic<int> started{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 10; ++t) {
    threads.emplace_back([&, t] {
      for (int i = t; i < PLAYERS; i += 10) {
        BlockingCloud player(*CloudEndpoints::ForServer(server_->url(), LOCAL_POOL_ID),
                             folder_.path() / ("nat-" + std::to_string(i) + ".identity"), std::chrono::seconds(5), nullptr,
                             "127.0.0.9");
        if (player.Invoke("tolvar-user", Func::GetUserRequest("N" + std::to_string(i), "").payload).ok) ++started;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(started.load(), PLAYERS);
}

// One client holding all of an address's connections costs the others behind it only
// its own idle ones.
TEST_F(WireProbe, AnAddressAtItsConnectionLimitMakesRoomWithItsOwnIdleOnes) {
  ASSERT_TRUE(Start({"--connections-per-address", "10"}));
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 10; ++i) {
    held.push_back(std::make_unique<RawConnection>(port_, "127.0.0.7"));
    held.back()->Send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    held.back()->Receive(std::chrono::milliseconds(100));
    ASSERT_EQ(held.back()->status(), 200) << i;
  }
  EXPECT_EQ(RawHttp::Request(port_, "GET", "/health", "", "", "127.0.0.7").status, 200);
  held.front()->Receive(std::chrono::milliseconds(500));
  EXPECT_TRUE(held.front()->closed()) << "the longest idle one made room";
}

// Behind a trusted proxy the client is the rightmost address it did not add itself, and
// an IPv6 /64 counts as one address; from anyone else X-Forwarded-For is only text.
TEST_F(WireProbe, ATrustedProxyNamesTheClient) {
  ASSERT_TRUE(Start({"--trusted-proxy", "127.0.0.1/32", "--new-players-rate", "0.01", "--new-players-burst", "1"}));
  struct Case {
    const char* from;
    const char* forwardedFor;
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1", "2001:db8:1:2::5", 200},
      {"127.0.0.1", "2001:db8:1:2::6", 429},                    // the same /64
      {"127.0.0.1", "203.0.113.9, 2001:db8:1:3::5", 200},       // what the client wrote itself is not it
      {"127.0.0.1", "2001:db8:1:3:ffff::1", 429},
      {"127.0.0.2", "198.51.100.1", 200},                       // not a trusted proxy: its own address
      {"127.0.0.2", "198.51.100.2", 429},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetIdStatus(port_, c.from, std::chrono::seconds(5), std::string("X-Forwarded-For: ") + c.forwardedFor + "\r\n"),
              c.status)
        << c.from << " for " << c.forwardedFor;
  }
}

TEST_F(WireProbe, ASecondServerOnAPortInUseRefusesToStart) {
  ASSERT_TRUE(Start());
  ChildProcess second(BuiltProgram("tolvar-server").string(),
                      {"--listen", "127.0.0.1:" + std::to_string(port_), "--store",
                       "sqlite:" + (folder_.path() / "second.db").string(), "--secret-file",
                       (folder_.path() / "second.secret").string()},
                      folder_.path() / "second.log");
  const int status = second.Wait(std::chrono::seconds(5));
  ASSERT_NE(status, -1) << "the second server serves too";
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(second.Log(), "tolvar-server: cannot listen on 127.0.0.1:" + std::to_string(port_) +
                              ": the port is in use by another program\n");
}

// Names a client makes up may hold any bytes; the answer is the service's refusal.
TEST_F(WireProbe, BadBytesInNamesGetTheServicesRefusal) {
  ASSERT_TRUE(Start());
  // Credentials the server takes: derived from its secret, as it derives them itself.
  const IdentityPool pool(std::string(LOCAL_POOL_ID), LoadOrCreateSecret(folder_.path() / "secret"),
                          [] { return static_cast<std::int64_t>(std::time(nullptr)); });
  const AwsCredentials credentials = pool.CredentialsFor(pool.NewIdentity());
  for (const auto& [target, service] : {std::pair<std::string, const char*>{"AWSCognitoIdentityService.\xff\xfe", nullptr},
                                        {"DynamoDB_20120810.Get\xffItem", "dynamodb"}}) {
    const std::string body = R"({"TableName":"tolvar"})";
    RequestToSign request{"POST", "/", {}, {{"Host", "127.0.0.1"}, {"X-Amz-Target", target}}, body};
    if (service != nullptr) Sign(request, credentials, pool.region(), service, std::time(nullptr));
    std::string headers;
    for (const auto& [name, value] : request.headers) headers += name + ": " + value + "\r\n";
    RawConnection connection(port_);
    connection.Send("POST / HTTP/1.1\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n" + headers + "\r\n" + body);
    connection.Receive(std::chrono::seconds(5));
    EXPECT_EQ(connection.status(), 400) << connection.body();
    const json refusal = json::parse(connection.body(), nullptr, false);
    ASSERT_TRUE(refusal.is_object()) << connection.body();
    EXPECT_NE(refusal.value("__type", "").find("UnknownOperationException"), std::string::npos) << target << ": " << connection.body();
  }
  auto player = Player("alice");
  std::string cutInTwo;
  while (cutInTwo.size() < 257) cutInTwo += "\xc3\xa9";  // é: a cut at 256 bytes splits one
  for (const std::string& name : {std::string("tolvar-\xff"), cutInTwo}) {
    const CloudAnswer answer = player->Invoke(name, Func::GetUserRequest("A1", "").payload);
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.error.find("ValidationException"), std::string::npos) << answer.error;
  }
}

TEST_F(WireProbe, ARankingPeerThatIsNotRedisStopsTheStart) {
  ASSERT_TRUE(Start());  // an HTTP server where Redis should be
  ChildProcess misled(BuiltProgram("tolvar-server").string(),
                      {"--listen", "127.0.0.1:" + std::to_string(FreeLoopbackPort()), "--store",
                       "sqlite:" + (folder_.path() / "misled.db").string(), "--secret-file",
                       (folder_.path() / "misled.secret").string(), "--ranking",
                       "redis:127.0.0.1:" + std::to_string(port_)},
                      folder_.path() / "misled.log");
  const int status = misled.Wait(std::chrono::seconds(5));
  ASSERT_NE(status, -1) << "it started on a peer that is not Redis";
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string log = misled.Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("does not answer PING as Redis does"), std::string::npos) << log;
}

TEST_F(WireProbe, NewIdentitiesAndAccountsFromOneAddressAreLimited) {
  ASSERT_TRUE(Start({"--new-players-rate", "0.01", "--new-players-burst", "3"}));  // one identity made
  auto player = Player("maker");                                                  // its own: two
  for (const char* uid : {"M1", "M2", "M3"}) {
    EXPECT_TRUE(player->Invoke("tolvar-user", Func::GetUserRequest(uid, "").payload).ok) << uid;
  }
  const CloudAnswer fourth = player->Invoke("tolvar-user", Func::GetUserRequest("M4", "").payload);
  EXPECT_FALSE(fourth.ok);
  EXPECT_NE(fourth.error.find("TooManyRequestsException"), std::string::npos) << fourth.error;
  EXPECT_TRUE(player->Invoke("tolvar-user", Func::GetUserRequest("M1", "").payload).ok) << "an account made before";
  EXPECT_EQ(GetIdStatus(port_), 200);  // three
  EXPECT_EQ(GetIdStatus(port_), 429);
  EXPECT_EQ(GetIdStatus(port_, "127.0.0.2"), 200);  // another address has its own share
}

TEST_F(WireProbe, TheOperatorsEndpointsAnswer) {
  ASSERT_TRUE(Start());
  auto player = Player("alice");
  ASSERT_TRUE(player->Invoke("tolvar-user", Func::GetUserRequest("A1", "").payload).ok);
  const RawHttp::Reply health = RawHttp::Get(port_, "/health");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(json::parse(health.body, nullptr, false), json({{"status", "ok"}}));
  EXPECT_EQ(RawHttp::Get(port_, "/ready").status, 200);
  const RawHttp::Reply metrics = RawHttp::Get(port_, "/metrics");
  EXPECT_EQ(metrics.status, 200);
  for (const char* line : {"tolvar_calls_total{function=\"tolvar-user\"} 1\n",
                           "tolvar_calls_seconds_bucket{function=\"tolvar-user\",le=\"+Inf\"} 1\n",
                           "tolvar_calls_failures_total{function=\"tolvar-user\"} 0\n",
                           "# TYPE tolvar_store_calls_seconds histogram\n", "tolvar_store_calls_total{store=\"sqlite\"} ",
                           "tolvar_sqlite_log_bytes ", "tolvar_open_connections "}) {
    EXPECT_NE(metrics.body.find(line), std::string::npos) << line;
  }
}

// A restarted Redis leaves every pooled connection dead: each is dropped as it fails and
// the calls go on over new ones, without a failure once Redis is back.
TEST_F(WireProbe, RankingsRecoverAtOnceWhenRedisComesBack) {
  if (std::system("command -v redis-server >/dev/null 2>&1") != 0) GTEST_SKIP() << "no redis-server";
  RedisProcess redis(folder_.path(), FreeLoopbackPort());
  ASSERT_TRUE(Start({"--ranking", "redis:" + redis.address()}));
  constexpr int PLAYERS = 8;
  std::vector<std::unique_ptr<BlockingCloud>> players;
  for (int i = 0; i < PLAYERS; ++i) {
    players.push_back(Player("p" + std::to_string(i)));
    ASSERT_TRUE(players.back()->Invoke("tolvar-user", Func::GetUserRequest(std::string("P").append(std::to_string(i)), "").payload).ok);
  }
  // A time the rankings take: a play of stage 1 as the game reports it, its start and its
  // drags, in no less than a second's play.
  const auto play = [&](int i, float seconds) {
    const std::string uid = std::string("P").append(std::to_string(i));
    const InvokeRequest start = PlayStartRequest(uid, "lb1");
    if (!players[i]->Invoke(start.functionName, start.payload).ok) return CloudAnswer{};
    InvokeRequest request = Func::GetScoreToCache_Record(uid, "lb1", "x", Func::ScoreText(seconds));
    AddDrags(request, "3U 2U");
    return players[i]->Invoke(request.functionName, request.payload);
  };
  // All at once, so the server's pool holds several connections.
  const auto recordAll = [&](float seconds) {
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int i = 0; i < PLAYERS; ++i) {
      threads.emplace_back([&, i] {
        if (!play(i, seconds).ok) ++failed;
      });
    }
    for (auto& thread : threads) thread.join();
    return failed.load();
  };
  ASSERT_EQ(recordAll(0.9f), 0);

  redis.Kill();
  const CloudAnswer down = play(0, 0.8f);
  EXPECT_FALSE(down.ok);
  EXPECT_EQ(down.error, "StoreError: The service could not complete this call; try again.");  // no cause shown
  EXPECT_EQ(RawHttp::Get(port_, "/ready").status, 503);

  redis.Start();
  EXPECT_EQ(recordAll(0.7f), 0);
  EXPECT_EQ(RawHttp::Get(port_, "/ready").status, 200);
  // The cause went to the log, with the request and the function it failed.
  const std::string log = server_->Log();
  const std::size_t failure = log.find("fn=tolvar-score-to-cache msg=\"redis");
  ASSERT_NE(failure, std::string::npos) << log;
  const std::string line = log.substr(log.rfind('\n', failure) + 1, log.find('\n', failure) - log.rfind('\n', failure));
  EXPECT_NE(line.find("time=20"), std::string::npos) << line;
  EXPECT_NE(line.find(" level=error req="), std::string::npos) << line;
}

}  // namespace
}  // namespace tolvar
