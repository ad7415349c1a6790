#pragma once
// The game's cloud client over the network: a guest identity (kept in the data folder so
// the player stays the same), short-lived credentials refreshed before they expire, and
// every function and table call signed. Calls run in order on one worker thread over one
// reused connection; each answer, or the failure of a time-out or transport error, is
// handed to the Poster, which delivers it on the main thread at a later frame.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/headless_services.h"
#include "wire/aws_request.h"

namespace tolvar {

// The pool a tolvar-server answers for unless started with another --pool.
inline constexpr std::string_view LOCAL_POOL_ID = "ap-northeast-2:tolvar-local";

struct CloudEndpoints {
  ServiceAddress identity;
  ServiceAddress functions;
  ServiceAddress table;
  std::string poolId;  // REGION:GUID

  // Everything at one tolvar-server: "http://127.0.0.1:8787". Nothing for a malformed URL
  // or pool id.
  static std::optional<CloudEndpoints> ForServer(std::string_view url, std::string_view poolId);
  // The cloud's own endpoints in the pool's region.
  static std::optional<CloudEndpoints> ForRegion(std::string_view poolId);
  // The game's --backend value: a server URL (LOCAL_POOL_ID), or "aws:REGION:GUID".
  static std::optional<CloudEndpoints> FromBackendFlag(std::string_view backend);
};

class HttpCloudClient : public CloudClient {
 public:
  // `identityFile`: where the identity id is kept. `now`: Unix seconds, for signing.
  // `localAddress`: the address its calls come from (empty: the system's choice).
  HttpCloudClient(CloudEndpoints endpoints, std::filesystem::path identityFile, Poster post,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10),
                  std::function<std::int64_t()> now = nullptr, std::string localAddress = "");
  ~HttpCloudClient() override;

  void Invoke(const std::string& function, const std::string& payload, CloudDone done) override;
  void GetItem(const std::string& uid, const std::string& ctg, CloudDone done) override;
  void PutItem(const std::string& itemJson, CloudDone done) override;

  // Stops the worker after the call in progress; answers not yet handed over are dropped,
  // later calls are dropped. For a shutdown whose Poster goes away first.
  void Close();

 private:
  using Job = std::function<CloudAnswer()>;
  void Enqueue(Job job, CloudDone done);
  void Work();
  // Fresh credentials, or the reason there are none.
  std::optional<std::string> EnsureCredentials();
  std::optional<std::string> FetchIdentity();
  CloudAnswer Signed(const ServiceAddress& address, const ServiceCall& call,
                     const std::function<CloudAnswer(const HttpReply&)>& read);

  CloudEndpoints endpoints_;
  std::filesystem::path identityFile_;
  Poster post_;
  std::function<std::int64_t()> now_;
  std::unique_ptr<HttpConnection> connection_;
  std::string identityId_;
  AwsCredentials credentials_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<Job, CloudDone>> jobs_;
  bool closed_ = false;
  std::thread worker_;
};

}  // namespace tolvar
