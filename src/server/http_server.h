#pragma once
// The service's HTTP/1.1 server. A pool of threads waits on one epoll set in which every
// connection is armed for one event at a time: the thread that gets a connection's event
// reads what arrived without blocking, and once a request is whole it answers it there
// (blocking on the stores if it must) and writes the answer. So an idle or slow
// connection costs a descriptor and a bounded buffer, never a thread, and a request costs
// no hand-over between threads. A request has a deadline from its first byte to its last,
// a connection between requests closes when idle, one address holds a bounded share of
// the connections (when its share is taken, its own longest idle one makes room), and
// when they all run out the longest idle one makes room.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/client_address.h"
#include "server/http_request_reader.h"

namespace tolvar {

struct HttpServerOptions {
  std::string host = "127.0.0.1";
  int port = 8787;    // 0: any free port
  int workers = 256;  // threads: requests handled at once
  HttpLimits limits;
  std::chrono::milliseconds requestDeadline{10'000};  // first byte to last of one request
  std::chrono::milliseconds idleTimeout{5'000};       // between requests
  std::chrono::milliseconds writeTimeout{5'000};      // to send one answer
  std::size_t maxConnections = 10'000;
  std::size_t maxConnectionsPerAddress = 256;  // counted by LimitKeyOf; a trusted proxy has no limit
  // Proxies whose X-Forwarded-For names the client (HttpRequest::peer).
  TrustedProxies trustedProxies;
  std::function<void(const std::string&)> log;  // one line per event worth an operator's eye
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class HttpServer {
 public:
  // Runs on the pool's threads, side by side; what it throws is answered 500.
  using Handler = std::function<HttpResponse(HttpRequest&)>;

  HttpServer(HttpServerOptions options, Handler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // False with one line in `error` when the address cannot be had (in use, say): a second
  // server on a port would split the players between two stores.
  bool Bind(std::string& error);
  int port() const { return port_; }
  // Serves until Stop; the requests being handled are answered before it returns.
  void Run();
  // Safe from any thread, before or during Run. It stops listening first: connections
  // the system completed by then are taken and answered, later ones are refused.
  void Stop();

  std::size_t openConnections() const { return openConnections_.load(std::memory_order_relaxed); }

 private:
  class Pool;
  HttpServerOptions options_;
  Handler handler_;
  int listenFd_ = -1;
  int port_ = 0;
  std::unique_ptr<Pool> pool_;
  std::atomic<std::size_t> openConnections_{0};
};

// The reason phrase of a status code.
std::string_view ReasonPhrase(int status);

}  // namespace tolvar
