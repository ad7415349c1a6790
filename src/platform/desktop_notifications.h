#pragma once
// Local notifications on the desktop: the scheduled one is kept in the data folder
// (notifications.json), so it survives the game being closed. A notification whose time
// has come is reported in one line the next time the game starts, and then it is gone, as
// a shown notification leaves the phone's schedule.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace tolvar {

class DesktopNotifications : public Notifications {
 public:
  using Report = std::function<void(const std::string& line)>;

  // Reads the folder's schedule and reports (through `report`) what fell due meanwhile. An
  // unreadable schedule is reported and started afresh: a lost reminder harms nobody.
  DesktopNotifications(const std::filesystem::path& folder, const UtcClock& clock, Report report);

  void CancelAll() override;
  void Schedule(const ScheduledNotification& n, int64_t delaySeconds) override;
  std::vector<ScheduledNotification> pending() const override { return pending_; }

 private:
  void Save();

  std::filesystem::path path_;
  const UtcClock& clock_;
  Report report_;
  std::vector<ScheduledNotification> pending_;
};

}  // namespace tolvar
