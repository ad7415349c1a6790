#pragma once
// The backend as an HTTP service on the cloud's own wire: guest identities (identity-pool
// JSON 1.1), signed function invocations, and the table's GetItem/PutItem (DynamoDB JSON
// 1.0). The caller of every signed call is the identity its credentials were issued to.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "backend/backend.h"
#include "server/identity_pool.h"

namespace tolvar {

inline constexpr std::string_view TABLE_NAME = "tolvar";
inline constexpr std::size_t MAX_REQUEST_BODY_BYTES = 64 * 1024;

struct CloudServerOptions {
  std::string host = "127.0.0.1";
  int port = 8787;  // 0: any free port
  int threads = 256;  // connections served at once
  std::function<void(const std::string&)> log;
};

class CloudServer {
 public:
  // The backend and pool must outlive the server; the backend answers calls side by side.
  CloudServer(Backend& backend, const IdentityPool& pool, CloudServerOptions options);
  ~CloudServer();
  CloudServer(const CloudServer&) = delete;
  CloudServer& operator=(const CloudServer&) = delete;

  // False with one line in `error` when the address cannot be bound.
  bool Bind(std::string& error);
  int port() const { return port_; }
  // Serves until Stop; the requests in flight are answered before it returns.
  void Run();
  // Safe from any thread.
  void Stop();

 private:
  struct Http;
  Backend& backend_;
  const IdentityPool& pool_;
  CloudServerOptions options_;
  std::unique_ptr<Http> http_;
  int port_ = 0;
  std::atomic<bool> inRun_{false};
  std::atomic<bool> stopping_{false};
};

}  // namespace tolvar
