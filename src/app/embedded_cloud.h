#pragma once
// The backend in-process, as a cloud client: the answer is computed at once but delivered
// on the main thread at a later frame, as a network answer would be.
#include "backend/backend.h"
#include "platform/headless_services.h"

namespace tolvar {

class EmbeddedCloud : public CloudClient {
 public:
  EmbeddedCloud(Backend& backend, Caller caller, Poster post)
      : backend_(backend), caller_(std::move(caller)), post_(std::move(post)) {}
  void Invoke(const std::string& function, const std::string& payload, CloudDone done) override;
  void GetItem(const std::string& uid, const std::string& ctg, CloudDone done) override;
  void PutItem(const std::string& itemJson, CloudDone done) override;

 private:
  void Deliver(const Answer& answer, CloudDone done);
  Backend& backend_;
  Caller caller_;
  Poster post_;
};

}  // namespace tolvar
