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
#include "records/build_version.h"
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
  const auto port = colon == std::string::npos ? std::nullopt : WholeNumber(listen.substr(colon + 1), 0, 65535);
  if (colon == 0 || !port) return Fail("--listen " + listen + ": expected HOST:PORT");
  options.host = listen.substr(0, colon);
  options.port = static_cast<int>(*port);
  const auto threads = line->Integer("--threads", options.threads, 1, 4096, error);
  if (!threads) return Fail(error);
  options.threads = static_cast<int>(*threads);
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
        GameBackendConfig(std::string(BUILD_VERSION), [] { return static_cast<std::int64_t>(std::time(nullptr)); });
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
