#pragma once
// A cloud client whose calls wait for their answer: for tools and tests that play one
// player per thread. Answers are taken on the client's worker thread.
#include <future>

#include "wire/http_cloud_client.h"

namespace tolvar {

class BlockingCloud {
 public:
  BlockingCloud(CloudEndpoints endpoints, std::filesystem::path identityFile,
                std::chrono::milliseconds timeout = std::chrono::seconds(10),
                std::function<std::int64_t()> now = nullptr, std::string localAddress = "")
      : client_(std::move(endpoints), std::move(identityFile), [](std::function<void()> f) { f(); }, timeout,
                std::move(now), std::move(localAddress)) {}

  CloudAnswer Invoke(const std::string& function, const std::string& payload) {
    return Wait([&](CloudDone done) { client_.Invoke(function, payload, std::move(done)); });
  }
  CloudAnswer GetItem(const std::string& uid, const std::string& ctg) {
    return Wait([&](CloudDone done) { client_.GetItem(uid, ctg, std::move(done)); });
  }
  CloudAnswer PutItem(const std::string& itemJson) {
    return Wait([&](CloudDone done) { client_.PutItem(itemJson, std::move(done)); });
  }

 private:
  template <class Call>
  CloudAnswer Wait(Call call) {
    auto answer = std::make_shared<std::promise<CloudAnswer>>();
    auto result = answer->get_future();
    call([answer](const CloudAnswer& a) { answer->set_value(a); });
    return result.get();
  }
  HttpCloudClient client_;
};

}  // namespace tolvar
