/*
 * Runs each call on the backend before returning, then has Deliver flatten the result into a
 * CloudAnswer and leave calling `done` to the poster.
 */
#include "app/embedded_cloud.h"

namespace tolvar {

void EmbeddedCloud::Deliver(const Answer& answer, CloudDone done) {
  CloudAnswer a{answer.ok(), answer.body, answer.ok() ? "" : answer.errorType + ": " + answer.errorMessage};
  // Captures a copy, since `answer` refers to a temporary that is gone once the caller returns.
  post_([a, done = std::move(done)]() { done(a); });
}

void EmbeddedCloud::Invoke(const std::string& function, const std::string& payload, CloudDone done) {
  Deliver(backend_.Invoke(caller_, function, payload), std::move(done));
}

void EmbeddedCloud::GetItem(const std::string& uid, const std::string& ctg, CloudDone done) {
  Deliver(backend_.GetItem(caller_, uid, ctg), std::move(done));
}

void EmbeddedCloud::PutItem(const std::string& itemJson, CloudDone done) {
  Deliver(backend_.PutItem(caller_, itemJson), std::move(done));
}

}  // namespace tolvar
