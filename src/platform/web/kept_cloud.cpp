/*
 * Passes cloud calls on to another client but holds each answer until the data folder has kept the
 * batch that was open when the call was made. Answers queue in order of arrival and leave only
 * from the front, so one still waiting holds back those behind it.
 */
#include "platform/web/kept_cloud.h"

namespace tolvar {

KeptCloud::KeptCloud(std::unique_ptr<CloudClient> calls, KeptDataFolder& folder, Poster post)
    : calls_(std::move(calls)), folder_(folder), post_(std::move(post)) {
  folder_.Listen([this](const DataFolderReport& report) { Heard(report); });
}

void KeptCloud::Invoke(const std::string& function, const std::string& payload, CloudDone done) {
  calls_->Invoke(function, payload, Hold(std::move(done)));
}

void KeptCloud::GetItem(const std::string& uid, const std::string& ctg, CloudDone done) {
  calls_->GetItem(uid, ctg, Hold(std::move(done)));
}

void KeptCloud::PutItem(const std::string& itemJson, CloudDone done) {
  calls_->PutItem(itemJson, Hold(std::move(done)));
}

CloudDone KeptCloud::Hold(CloudDone done) {
  // The batch is read when the call is made, not when the answer comes.
  return [this, batch = folder_.openBatch(), done = std::move(done)](const CloudAnswer& answer) {
    held_.push_back({batch, answer, done, std::nullopt});
    Deliver();
  };
}

// After a failed report through batch 5, an answer waiting on batch 4 fails unless that batch is
// kept, while one on batch 6 waits on.
void KeptCloud::Heard(const DataFolderReport& report) {
  if (held_.empty()) return;
  // A batch lost fails the answers waiting on it; one that comes later waits for the batch
  // that carries the lost files again.
  if (!report.kept)
    for (Held& held : held_)
      if (held.batch <= report.through && !held.lost && !folder_.IsKept(held.batch))
        held.lost = report.failure();
  if (Due()) post_([this] { Deliver(); });
}

bool KeptCloud::Due() const { return !held_.empty() && (held_.front().lost || folder_.IsKept(held_.front().batch)); }

void KeptCloud::Deliver() {
  while (Due()) {
    // The answer leaves the queue before its callback runs, since that callback may make new calls
    // and re-enter Deliver.
    Held held = std::move(held_.front());
    held_.pop_front();
    held.done(held.lost ? CloudAnswer{false, "", *held.lost} : held.answer);
  }
}

}  // namespace tolvar
