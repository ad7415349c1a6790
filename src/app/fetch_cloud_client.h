#pragma once
// The game's cloud client in a page served by tolvar-server: the network client's calls
// (wire/cloud_calls.h) over the browser's fetch, on the page's own origin, one at a time
// and in order, each signed by the steps of wire/sigv4.h with the hashes taken by the
// browser's Web Crypto. A guest identity is kept in the data folder; short-lived
// credentials are fetched before they expire. Every answer, a failure or a time-out alike,
// reaches the Poster, so the game meets an unreachable server with its own error dialogs.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/headless_services.h"
#include "wire/cloud_calls.h"

namespace tolvar {

class FetchCloudClient : public CloudClient {
 public:
  // `host`: the page's (the Host its requests carry); `now`: Unix seconds.
  FetchCloudClient(std::string poolId, std::string host, std::filesystem::path identityFile, Poster post,
                   std::function<std::int64_t()> now);

  void Invoke(const std::string& function, const std::string& payload, CloudDone done) override;
  void GetItem(const std::string& uid, const std::string& ctg, CloudDone done) override;
  void PutItem(const std::string& itemJson, CloudDone done) override;

 private:
  using Reader = std::function<CloudAnswer(const HttpReply&)>;
  struct Job {
    std::string service;  // lambda, dynamodb
    ServiceCall call;
    Reader read;
    CloudDone done;
  };
  using Then = std::function<void(const HttpReply&)>;

  void Enqueue(Job job);
  void RunNext();
  void Finish(const CloudAnswer& answer);
  void Signed(int attempt);
  // Calls `then` with nothing once credentials are fresh, or with why there are none.
  void WithCredentials(std::function<void(const std::string& failure)> then, int attempt = 0);
  void WithIdentity(std::function<void(const std::string& failure)> then);
  void Send(const std::string& service, ServiceCall call, bool sign, Then then);

  std::string poolId_, region_, host_;
  std::filesystem::path identityFile_;
  Poster post_;
  std::function<std::int64_t()> now_;
  std::string identityId_;
  AwsCredentials credentials_;
  std::deque<Job> jobs_;
  bool running_ = false;
};

}  // namespace tolvar
