/*
 * Keeps pending notifications in memory and mirrors them to a JSON file after each change. The
 * constructor loads the file, reports what is already due and keeps the rest. Failures to read or
 * write go to the report callback instead of the caller, so the game runs on without a stored
 * schedule.
 */
#include "platform/desktop_notifications.h"

#include <nlohmann/json.hpp>

#include "platform/durable_file.h"

namespace tolvar {

namespace {

using nlohmann::json;

json ToJson(const ScheduledNotification& n) {
  return {{"title", n.title}, {"text", n.text}, {"smallIcon", n.smallIcon}, {"color", n.color}, {"fireAtUnix", n.fireAtUnix}};
}

// A missing or mistyped member throws, which makes the constructor discard the whole schedule.
ScheduledNotification FromJson(const json& j) {
  ScheduledNotification n;
  n.title = j.at("title").get<std::string>();
  n.text = j.at("text").get<std::string>();
  n.smallIcon = j.at("smallIcon").get<std::string>();
  n.color = j.at("color").get<std::string>();
  n.fireAtUnix = j.at("fireAtUnix").get<int64_t>();
  return n;
}

}  // namespace

DesktopNotifications::DesktopNotifications(const std::filesystem::path& folder, const UtcClock& clock, Report report)
    : path_(folder / "notifications.json"), clock_(clock), report_(std::move(report)) {
  DiscardLeftoverTemporary(path_);
  std::vector<ScheduledNotification> stored;
  try {
    if (auto text = ReadFile(path_)) {
      const json document = json::parse(*text);
      for (const json& item : document.at("pending")) stored.push_back(FromJson(item));
    }
  } catch (const std::exception& e) {
    report_(path_.string() + ": unreadable notification schedule, starting afresh (" + e.what() + ")");
    // Entries read before the failure are dropped too, so a half-read schedule is never used.
    stored.clear();
  }
  const int64_t now = clock_.NowUnix();
  bool shown = false;
  for (ScheduledNotification& n : stored) {
    if (n.fireAtUnix <= now) {
      report_("notification: " + n.title + " - " + n.text);
      shown = true;
    } else {
      pending_.push_back(std::move(n));
    }
  }
  // Rewrites the file without the reported entries; otherwise they would be reported again at the
  // next start.
  if (shown) Save();
}

void DesktopNotifications::CancelAll() {
  if (pending_.empty()) return;
  pending_.clear();
  Save();
}

void DesktopNotifications::Schedule(const ScheduledNotification& n, int64_t delaySeconds) {
  ScheduledNotification copy = n;
  // Replaces whatever time the caller's copy held: at clock 1000, a delay of 3600 gives 4600.
  copy.fireAtUnix = clock_.NowUnix() + delaySeconds;
  pending_.push_back(copy);
  Save();
}

void DesktopNotifications::Save() {
  json items = json::array();
  for (const ScheduledNotification& n : pending_) items.push_back(ToJson(n));
  // A failed write leaves pending_ as it is, and the next successful Save writes the full list.
  try {
    WriteFileDurably(path_, json{{"pending", items}}.dump() + "\n");
  } catch (const std::exception& e) {
    report_(std::string("notification schedule not saved: ") + e.what());
  }
}

}  // namespace tolvar
