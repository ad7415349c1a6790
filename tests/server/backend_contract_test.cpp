// The backend's contract on the server's stores, called in-process and through
// tolvar-server with signed calls.
#include <map>

#include "../backend/backend_contract.h"
#include "wire/blocking_cloud.h"
#include "server_harness.h"

namespace tolvar {
namespace {

OpenedStores OpenKind(const StoreKind& kind, const BackendSetup& setup) {
  auto stores = std::make_shared<ServerStores>(kind.Open(setup.folder, setup.prefix));
  return {stores, stores->table, stores->rankings};
}

// The backend's error types for the table's names of them.
std::string BackendType(const std::string& type) {
  static const std::map<std::string, std::string> TYPES = {{"AccessDeniedException", std::string(ERROR_ACCESS_DENIED)},
                                                           {"ValidationException", std::string(ERROR_INVALID_REQUEST)},
                                                           {"ResourceNotFoundException", std::string(ERROR_NOT_FOUND)},
                                                           {"ConditionalCheckFailedException", std::string(ERROR_STALE)},
                                                           {"InternalServerError", std::string(ERROR_STORE)}};
  const auto found = TYPES.find(type);
  return found == TYPES.end() ? type : found->second;
}

// A tolvar-server in this process over the test's store; each caller is a player with its
// own identity file, so a caller keeps its identity across restarts of the server.
class HttpBackend : public BackendUnderTest {
 public:
  HttpBackend(StoreKind kind, BackendSetup setup) : kind_(kind), setup_(std::move(setup)), service_(std::make_shared<Service>()) {
    Reopen();
  }

  Answer Invoke(const Caller& caller, const InvokeRequest& request) override {
    if (caller.identity.empty()) return Unsigned(request);
    return Answered(Client(caller).Invoke(request.functionName, request.payload));
  }
  Answer GetItem(const Caller& caller, const std::string& uid, const std::string& ctg) override {
    return Answered(Client(caller).GetItem(uid, ctg));
  }
  Answer PutItem(const Caller& caller, const std::string& itemJson) override {
    return Answered(Client(caller).PutItem(itemJson));
  }

  // The operator's tool writes them beside the server, which reads them when it starts.
  void SetThresholds(int stage, const std::vector<float>& thresholds) override {
    Backend(*service_->stores->table, *service_->stores->rankings, *setup_.signIn, setup_.config).SetThresholds(stage, thresholds);
    Restart();
  }
  void Reopen() override {
    clients_.clear();  // their idle connections would hold the stopping server up
    service_->server.reset();
    service_->stores.reset();
    service_->stores = std::make_shared<ServerStores>(kind_.Open(setup_.folder, setup_.prefix));
    Restart();
  }
  std::unique_ptr<BackendUnderTest> Twin() override { return std::make_unique<HttpBackend>(*this); }

  HttpBackend(const HttpBackend& other) : kind_(other.kind_), setup_(other.setup_), service_(other.service_) {}

 private:
  struct Service {
    std::string secret = Hex(RandomBytes(32));
    std::shared_ptr<ServerStores> stores;
    std::unique_ptr<RunningServer> server;
  };

  void Restart() {
    clients_.clear();  // their idle connections would hold the stopping server up
    service_->server.reset();
    service_->server = std::make_unique<RunningServer>(*service_->stores->table, *service_->stores->rankings, setup_.config, setup_.signIn,
                                                       service_->secret);
  }
  // The caller's player, signing at the caller's time when it has one.
  BlockingCloud& Client(const Caller& caller) {
    signingTime_ = caller.signedAt;
    auto& client = clients_[caller.identity];
    if (!client) {
      client = std::make_unique<BlockingCloud>(
          *CloudEndpoints::ForServer(service_->server->url(), TEST_POOL), setup_.folder / (caller.identity + ".identity"),
          std::chrono::seconds(10),
          [this] { return signingTime_ != 0 ? signingTime_ : static_cast<std::int64_t>(std::time(nullptr)); });
    }
    return *client;
  }
  static Answer Answered(const CloudAnswer& answer) {
    if (answer.ok) return Answer::Success(answer.body);
    const std::size_t colon = answer.error.find(": ");
    return Answer::Error(BackendType(answer.error.substr(0, colon)), answer.error.substr(colon + 2));
  }
  // A call without credentials: the service refuses it before any function runs.
  Answer Unsigned(const InvokeRequest& request) {
    const std::string url = service_->server->url();
    const HttpReply reply = HttpConnection().Post(url + "/2015-03-31/functions/" + request.functionName + "/invocations",
                                                  {{"Host", Endpoint::Parse(url)->host}}, request.payload);
    if (reply.status == 403) return Answer::Error(ERROR_ACCESS_DENIED, reply.body);
    return Answer::Error("Unexpected", "status " + std::to_string(reply.status) + ": " + reply.body);
  }

  StoreKind kind_;
  BackendSetup setup_;
  std::shared_ptr<Service> service_;
  std::map<std::string, std::unique_ptr<BlockingCloud>> clients_;
  std::int64_t signingTime_ = 0;
};

BackendWay Direct(const char* name, const StoreKind& kind) {
  return {name, [kind] { return kind.Missing(); },
          [kind](const BackendSetup& setup) {
            return std::make_unique<DirectBackend>([kind](const BackendSetup& s) { return OpenKind(kind, s); }, setup);
          }};
}

BackendWay OverHttp(const char* name, const StoreKind& kind) {
  return {name, [kind] { return kind.Missing(); },
          [kind](const BackendSetup& setup) { return std::make_unique<HttpBackend>(kind, setup); }};
}

const BackendWay WAYS[] = {
    Direct("SqliteRedisInProcess", STORE_KINDS[1]),
    Direct("DynamoRedisInProcess", STORE_KINDS[2]),
    OverHttp("SqliteOverHttp", STORE_KINDS[0]),
    OverHttp("SqliteRedisOverHttp", STORE_KINDS[1]),
    OverHttp("DynamoRedisOverHttp", STORE_KINDS[2]),
    OverHttp("SqliteRedisClusterOverHttp", STORE_KINDS[3]),
};

INSTANTIATE_TEST_SUITE_P(Ways, BackendContract, ::testing::ValuesIn(WAYS),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace tolvar
