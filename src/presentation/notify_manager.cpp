/*
 * Keeps at most one reminder pending by wiping the schedule on every pause event before deciding
 * whether to add one.
 */
#include "presentation/notify_manager.h"

#include "platform/color.h"
#include "platform/scene.h"

namespace tolvar {

void NotifyManager::Fields(FieldTable& t) {
  t("title_short", title_short);
  t("content_short", content_short);
}

void NotifyManager::OnApplicationPause(bool isPause) {
  Notifications& notifications = *scene().services().notifications;
  // Precedes the early return, so that coming back withdraws the pending reminder too.
  notifications.CancelAll();
  if (!isPause) return;
  ScheduledNotification n;
  n.title = title_short;
  n.text = content_short;
  n.smallIcon = "star";
  n.color = Color{0.5f, 0.5f, 0.5f, 1}.ToHtml();
  notifications.Schedule(n, NOTIFY_DELAY_SECONDS);
}

}  // namespace tolvar
