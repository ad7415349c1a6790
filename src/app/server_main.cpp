// tolvar-server: the backend as a network service. See docs/server.md.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include <pthread.h>

#include <algorithm>

#include "app/backend_config.h"
#include "app/command_line.h"
#include "backend/backend.h"
#include "server/cloud_server.h"
#include "server/http_cloud_client.h"
#include "server/server_secret.h"
#include "server/server_stores.h"

namespace {

constexpr const char* USAGE = R"(usage: tolvar-server [flags]
  --listen HOST:PORT        address to serve (default 127.0.0.1:8787)
  --store sqlite:PATH       table, links and rankings in one SQLite file (default sqlite:tolvar-server.db)
  --store dynamodb:URL      the table in DynamoDB at URL (signed with AWS_ACCESS_KEY_ID/AWS_SECRET_ACCESS_KEY)
  --ranking sqlite|redis:HOST:PORT
                            where the rankings live (default sqlite; DynamoDB needs redis)
  --pool REGION:GUID        the identity pool id this server answers for
                            (default ap-northeast-2:tolvar-local)
  --secret-file PATH        the signing secret; created (mode 0600) when absent
                            (default tolvar-server.secret)
  --threads N               connections served at once (default 256)
  --help                    this text
Stops cleanly on SIGTERM or SIGINT: requests in flight are answered first.
)";

int Fail(const std::string& line) {
  std::cerr << "tolvar-server: " << line << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvar;
  std::string error;
  const auto line = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc),
                                       {"--listen", "--store", "--ranking", "--pool", "--secret-file", "--threads"},
                                       {"--help"}, error);
  if (!line) return Fail(error);
  if (line->Has("--help")) {
    std::cout << USAGE;
    return 0;
  }
  if (!line->positional.empty()) return Fail("unexpected argument " + line->positional.front() + " (see --help)");

  CloudServerOptions options;
  const std::string listen = line->Value("--listen", "127.0.0.1:8787");
  const std::size_t colon = listen.rfind(':');
  try {
    if (colon == std::string::npos || colon == 0) throw std::invalid_argument(listen);
    options.host = listen.substr(0, colon);
    std::size_t used = 0;
    options.port = std::stoi(listen.substr(colon + 1), &used);
    if (used != listen.size() - colon - 1 || options.port < 0 || options.port > 65535) throw std::invalid_argument(listen);
    std::size_t threadsUsed = 0;
    const std::string threads = line->Value("--threads", "256");
    const bool digits = !threads.empty() && threads.size() <= 4 && threads.find_first_not_of("0123456789") == std::string::npos;
    if (digits) options.threads = std::stoi(threads, &threadsUsed);
    if (!digits || threadsUsed != threads.size() || options.threads < 1 || options.threads > 4096) {
      return Fail("--threads " + threads + ": expected 1 to 4096");
    }
  } catch (const std::exception&) {
    return Fail("--listen " + listen + ": expected HOST:PORT");
  }
  options.log = [](const std::string& text) { std::cerr << "tolvar-server: " << text << "\n"; };

  // Signals go to one waiting thread, which stops the server; every other thread ignores them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    const std::string poolId = line->Value("--pool", std::string(LOCAL_POOL_ID));
    const IdentityPool pool(poolId, LoadOrCreateSecret(line->Value("--secret-file", "tolvar-server.secret")),
                            [] { return static_cast<std::int64_t>(std::time(nullptr)); });
    const BackendConfig config =
        GameBackendConfig(TOLVAR_VERSION, [] { return static_cast<std::int64_t>(std::time(nullptr)); });
    ServerStores stores =
        OpenServerStores(line->Value("--store", "sqlite:tolvar-server.db"), line->Value("--ranking", "sqlite"),
                         pool.region());
    NoSignIn verifier;
    Backend backend(*stores.table, *stores.rankings, verifier, config);
    CloudServer server(backend, pool, options);
    if (!server.Bind(error)) return Fail(error);
    std::thread stopper([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      server.Stop();
    });
    std::cerr << "tolvar-server: serving pool " << pool.poolId() << " on http://" << options.host << ":" << server.port()
              << std::endl;
    server.Run();
    // Run returns only once the server stopped; a stop by any other path still frees the waiter.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::cerr << "tolvar-server: stopped" << std::endl;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}
