#pragma once
// The backend as an HTTP service on the cloud's own wire: guest identities (identity-pool
// JSON 1.1), signed function invocations, and the table's GetItem/PutItem (DynamoDB JSON
// 1.0). The caller of every signed call is the identity its credentials were issued to.
// Beside the wire, the operator's GET /health, /ready and /metrics.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "server/http_server.h"
#include "server/identity_pool.h"
#include "server/metrics.h"
#include "server/rate_limiter.h"
#include "server/web_site.h"
#include "server/server_log.h"

namespace tolvar {

inline constexpr std::string_view TABLE_NAME = "tolvar";

struct CloudServerOptions {
  HttpServerOptions http;
  // New guest identities (GetId) one address may ask for.
  RateLimit newIdentities;
  // Signed calls (functions and items) one identity may make: a player flooding the
  // service is answered 429 past it, and the others' calls go on.
  RateLimit callsPerIdentity{50, 500};
  // Why the stores cannot serve now, or empty: asked by GET /ready.
  std::function<std::string()> unready;
  // More figures for GET /metrics: the stores' calls and gauges such as the log's size.
  const CallFigures* storeCalls = nullptr;
  std::vector<Gauge> gauges;
  // The web build's site, served beside the backend on GET; null: none.
  const WebSite* webSite = nullptr;
};

class CloudServer {
 public:
  // The backend, pool and log must outlive the server; the backend answers calls side by side.
  CloudServer(Backend& backend, const IdentityPool& pool, ServerLog& log, CloudServerOptions options);
  ~CloudServer();
  CloudServer(const CloudServer&) = delete;
  CloudServer& operator=(const CloudServer&) = delete;

  // False with one line in `error` when the address cannot be had.
  bool Bind(std::string& error) { return http_.Bind(error); }
  int port() const { return http_.port(); }
  // Serves until Stop; the requests in flight are answered before it returns.
  void Run() { http_.Run(); }
  // Safe from any thread.
  void Stop() { http_.Stop(); }

 private:
  struct Call;
  HttpResponse Handle(HttpRequest& request);
  HttpResponse Invoke(Call& call, const HttpRequest& request, const std::string& function);
  HttpResponse Identity(Call& call, const HttpRequest& request, const std::string& operation);
  HttpResponse Table(Call& call, const HttpRequest& request, const std::string& operation);
  HttpResponse Ready();
  HttpResponse Metrics() const;

  Backend& backend_;
  const IdentityPool& pool_;
  ServerLog& log_;
  CloudServerOptions options_;
  RateLimiter identityLimiter_;
  RateLimiter callLimiter_;
  CallFigures calls_;
  HttpServer http_;
};

}  // namespace tolvar
