/*
 * Runs each call on an idle backend and makes callers wait while all are busy. The public calls go
 * through OnFreeBackend, which takes a backend from free_ under the mutex, runs the call with the
 * mutex released and then puts the backend back. backends_ owns the objects; free_ only points to
 * the idle ones.
 */
#include "server/backend_pool.h"


namespace tolvar {

BackendPool::BackendPool(Store& store, const SignInVerifier& verifier, const BackendConfig& config, int instances) {
  // At least one backend, or every call would wait forever.
  for (int i = 0; i < std::max(1, instances); ++i) {
    backends_.push_back(std::make_unique<Backend>(store, verifier, config));
    free_.push_back(backends_.back().get());
  }
}

template <class Call>
Answer BackendPool::OnFreeBackend(Call call) {
  Backend* backend = nullptr;
  {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return !free_.empty(); });
    backend = free_.back();
    free_.pop_back();
  }
  // Returned by a destructor, so a call that throws gives its backend back too.
  struct Release {
    BackendPool& pool;
    Backend* backend;
    ~Release() {
      {
        std::lock_guard lock(pool.mutex_);
        pool.free_.push_back(backend);
      }
      // Notified after the lock is gone, so the woken thread need not wait for the mutex.
      pool.released_.notify_one();
    }
  } release{*this, backend};
  return call(*backend);
}

Answer BackendPool::Invoke(const Caller& caller, std::string_view functionName, std::string_view payloadJson) {
  return OnFreeBackend([&](Backend& backend) { return backend.Invoke(caller, functionName, payloadJson); });
}

Answer BackendPool::GetItem(const Caller& caller, std::string_view uid, std::string_view ctg) {
  return OnFreeBackend([&](Backend& backend) { return backend.GetItem(caller, uid, ctg); });
}

Answer BackendPool::PutItem(const Caller& caller, std::string_view itemJson) {
  return OnFreeBackend([&](Backend& backend) { return backend.PutItem(caller, itemJson); });
}

}  // namespace tolvar
