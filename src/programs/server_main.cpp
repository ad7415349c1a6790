// tolvar-server: the backend as a network service. See docs/server.md.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <ctime>
#include <iostream>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>

#include "app/backend_config.h"
#include "app/command_line.h"
#include "backend/backend.h"
#include "records/build_version.h"
#include "server/cloud_server.h"
#include "wire/http_cloud_client.h"
#include "server/server_secret.h"
#include "server/server_stores.h"

namespace {

constexpr const char* USAGE = R"(usage: tolvar-server [flags]
  --listen HOST:PORT        address to serve (default 127.0.0.1:8787; an IPv6 host in
                            brackets: [::1]:8787); a port that another program holds is refused
  --store sqlite:PATH       table, links and rankings in one SQLite file (default sqlite:tolvar-server.db)
  --store dynamodb:URL      the table in DynamoDB at URL (signed with AWS_ACCESS_KEY_ID/AWS_SECRET_ACCESS_KEY)
  --ranking sqlite|redis:HOST:PORT
                            where the rankings live (default sqlite; DynamoDB needs redis);
                            a Redis cluster is found from any one of its nodes
  --pool REGION:GUID        the identity pool id this server answers for
                            (default ap-northeast-2:tolvar-local)
  --secret-file PATH        the signing secret; created (mode 0600) when absent
                            (default tolvar-server.secret)
  --threads N               requests handled at once (default 256)
  --max-connections N       client connections open at once (default 10000); when all are
                            taken, the longest idle one is closed for a new one
  --connections-per-address N
                            of those, from one address (an IPv6 /64; default 256); past it
                            that address's longest idle one is closed for a new one
  --request-timeout S       a request must arrive whole within S seconds of its first
                            byte (default 10); idle connections close after 5
  --new-players-rate R      new identities and new accounts one address may make each
                            second (default 1; 0: no limit) ...
  --new-players-burst B     ... after a first B at once (default 300)
  --calls-per-player-rate R signed calls one player (identity) may make each second
                            (default 50; 0: no limit) ...
  --calls-per-player-burst B
                            ... after a first B at once (default 500)
  --trusted-proxy CIDR      a reverse proxy in front (10.0.0.0/8, ::1): the client of its
                            requests is the rightmost address in X-Forwarded-For that is
                            not a trusted proxy; it has no limit on its connections.
                            May be given again
  --web DIR                 also serve the web build's site in DIR (build/web/site), whose
                            page then plays on this backend
  --site-only               serve only the site of --web, with no backend and no store:
                            its page then plays on the backend inside it
  --backup-to FILE          copy the SQLite store to FILE and exit: a consistent copy, also
                            while another tolvar-server serves it
  --restore-from FILE       put the copy FILE in place of the SQLite store and exit
                            (checked whole first; refused while a server has the store open)
  --help                    this text
Beside the cloud's wire it answers GET /health, /ready (the stores answer) and /metrics
(Prometheus text). It logs one line per event on standard error. SIGTERM or SIGINT stop
it cleanly: the requests in flight are answered first.
)";

int Fail(const std::string& line) {
  std::cerr << "tolvar-server: " << line << "\n";
  return 2;
}

std::int64_t UnixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

// --backup-to and --restore-from: the SQLite store's file copied out or back; no serving.
int CopyStore(const tolvar::CommandLine& line) {
  const std::string store = line.Value("--store", "sqlite:tolvar-server.db");
  if (store.rfind("sqlite:", 0) != 0 || store.size() <= 7) {
    return Fail("--backup-to and --restore-from copy a --store sqlite:PATH; DynamoDB and Redis keep their own backups");
  }
  const std::filesystem::path file = store.substr(7);
  const auto start = std::chrono::steady_clock::now();
  const bool backup = line.Has("--backup-to");
  const std::filesystem::path other = line.Value(backup ? "--backup-to" : "--restore-from");
  try {
    if (backup) {
      tolvar::SqliteStore::Backup(file, other);
    } else {
      tolvar::SqliteStore::Restore(other, file);
    }
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cerr << "tolvar-server: " << (backup ? "backed up " + file.string() + " to " : "restored " + file.string() + " from ")
            << other.string() << " (" << std::filesystem::file_size(backup ? other : file) << " bytes, " << seconds
            << " s)\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvar;
  std::string error;
  const auto line = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc),
                                       {"--listen", "--store", "--ranking", "--pool", "--secret-file", "--threads", "--web",
                                        "--max-connections", "--connections-per-address", "--request-timeout", "--new-players-rate",
                                        "--new-players-burst", "--calls-per-player-rate", "--calls-per-player-burst",
                                        "--trusted-proxy", "--backup-to", "--restore-from"},
                                       {"--help", "--site-only"}, error);
  if (!line) return Fail(error);
  if (line->Has("--help")) {
    std::cout << USAGE;
    return 0;
  }
  if (!line->positional.empty()) return Fail("unexpected argument " + line->positional.front() + " (see --help)");
  if (line->Has("--backup-to") && line->Has("--restore-from")) return Fail("--backup-to or --restore-from, not both");
  if (line->Has("--backup-to") || line->Has("--restore-from")) return CopyStore(*line);
  if (line->Has("--site-only") && !line->Has("--web")) return Fail("--site-only serves the site of --web DIR");

  CloudServerOptions options;
  RateLimit newPlayers{1, 300};
  const std::string listen = line->Value("--listen", "127.0.0.1:8787");
  const std::size_t colon = listen.rfind(':');
  const auto port = colon == std::string::npos ? std::nullopt : WholeNumber(listen.substr(colon + 1), 0, 65535);
  std::string host = colon == std::string::npos ? std::string() : listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty() || !port) return Fail("--listen " + listen + ": expected HOST:PORT ([ADDRESS]:PORT for IPv6)");
  options.http.host = host;
  options.http.port = static_cast<int>(*port);
  std::vector<AddressRange> proxies;
  for (const std::string& proxy : line->Values("--trusted-proxy")) {
    const auto range = AddressRange::Parse(proxy);
    if (!range) return Fail("--trusted-proxy " + proxy + ": expected an address or a range such as 10.0.0.0/8");
    proxies.push_back(*range);
  }
  options.http.trustedProxies = TrustedProxies(std::move(proxies));
  const auto threads = line->Integer("--threads", options.http.workers, 1, 4096, error);
  const auto connections = line->Integer("--max-connections", 10'000, 1, 1'000'000, error);
  const auto perAddress = line->Integer("--connections-per-address", 256, 1, 1'000'000, error);
  const auto requestSeconds = line->Decimal("--request-timeout", 10, 0.1, 3600, error);
  const auto rate = line->Decimal("--new-players-rate", newPlayers.perSecond, 0, 1e6, error);
  const auto burst = line->Decimal("--new-players-burst", newPlayers.burst, 1, 1e9, error);
  const auto callRate = line->Decimal("--calls-per-player-rate", options.callsPerIdentity.perSecond, 0, 1e6, error);
  const auto callBurst = line->Decimal("--calls-per-player-burst", options.callsPerIdentity.burst, 1, 1e9, error);
  if (!threads || !connections || !perAddress || !requestSeconds || !rate || !burst || !callRate || !callBurst) {
    return Fail(error);
  }
  options.callsPerIdentity = {*callRate, *callBurst};
  options.http.workers = static_cast<int>(*threads);
  options.http.maxConnections = static_cast<std::size_t>(*connections);
  options.http.maxConnectionsPerAddress = static_cast<std::size_t>(*perAddress);
  options.http.requestDeadline = std::chrono::milliseconds(static_cast<long long>(*requestSeconds * 1000));
  newPlayers = {*rate, *burst};
  options.newIdentities = newPlayers;
  ServerLog log;
  options.http.log = [&log](const std::string& text) { log.Error(text); };

  // Every connection is a descriptor: take what the system allows this process.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }

  // Signals go to one waiting thread, which stops the server; every other thread ignores them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  // Serves until a signal comes, then answers what is in flight and returns.
  const auto serveUntilStopped = [&stopSignals](auto& server) {
    std::thread stopper([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      server.Stop();
    });
    server.Run();
    // Run returns only once the server stopped; a stop by any other path still frees the waiter.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  };

  try {
    if (line->Has("--site-only")) {
      const WebSite site(line->Value("--web"), "");
      HttpServer server(options.http, [&site](HttpRequest& request) {
        if (auto file = site.Answer(request)) return std::move(*file);
        return HttpResponse{404, "application/json", {}, R"({"message":"the site has no such file"})"};
      });
      if (!server.Bind(error)) return Fail(error);
      log.Info("serving the site alone on http://" + HostPortText(options.http.host, server.port()));
      serveUntilStopped(server);
      log.Info("stopped");
      return 0;
    }
    const std::string poolId = line->Value("--pool", std::string(LOCAL_POOL_ID));
    const IdentityPool pool(poolId, LoadOrCreateSecret(line->Value("--secret-file", "tolvar-server.secret")), UnixNow);
    BackendConfig config = GameBackendConfig(std::string(BUILD_VERSION), UnixNow);
    RateLimiter newAccounts(newPlayers);
    config.admitNewAccount = [&newAccounts](const Caller& caller) { return newAccounts.Take(LimitKeyOf(caller.origin)); };
    CallFigures storeCalls("tolvar_store_calls", "Calls of the stores to what keeps their data", "store",
                           StoreNames());
    const auto observe = [&storeCalls, &log](std::string_view store, double seconds, std::string_view failure) {
      storeCalls.Record(store, seconds, !failure.empty());
      if (!failure.empty()) log.Error(std::string(store) + ": " + std::string(failure));
    };
    ServerStores stores = OpenServerStores(line->Value("--store", "sqlite:tolvar-server.db"),
                                           line->Value("--ranking", "sqlite"), pool.region(), "", observe);
    options.unready = [&stores] { return UnreadyStores(stores); };
    options.storeCalls = &storeCalls;
    options.gauges = StoreGauges(stores);
    std::optional<WebSite> site;
    if (line->Has("--web")) {
      site.emplace(line->Value("--web"), pool.poolId());
      options.webSite = &*site;
    }
    NoSignIn verifier;
    Backend backend(*stores.table, *stores.rankings, verifier, config);
    CloudServer server(backend, pool, log, options);
    if (!server.Bind(error)) return Fail(error);
    log.Info("serving pool " + pool.poolId() + " on http://" + HostPortText(options.http.host, server.port()));
    serveUntilStopped(server);
    log.Info("stopped");
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}
