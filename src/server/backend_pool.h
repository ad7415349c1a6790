#pragma once
// Several backends over one store, so calls run side by side: a backend serialises its own
// calls, and the functions are written for many instances over one table (as cloud
// functions run).
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "backend/backend.h"

namespace tolvar {

class BackendPool {
 public:
  // The store and verifier must outlive the pool.
  BackendPool(Store& store, const SignInVerifier& verifier, const BackendConfig& config, int instances);

  Answer Invoke(const Caller& caller, std::string_view functionName, std::string_view payloadJson);
  Answer GetItem(const Caller& caller, std::string_view uid, std::string_view ctg);
  Answer PutItem(const Caller& caller, std::string_view itemJson);

 private:
  template <class Call>
  Answer OnFreeBackend(Call call);

  std::vector<std::unique_ptr<Backend>> backends_;
  std::vector<Backend*> free_;
  std::mutex mutex_;
  std::condition_variable released_;
};

}  // namespace tolvar
