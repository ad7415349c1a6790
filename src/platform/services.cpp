#include "platform/services.h"

#include <utility>

namespace tolvar {

std::optional<std::string> EmptySlotOf(const Services& s) {
  const std::pair<const void*, const char*> slots[] = {
      {s.sound, "sound"},         {s.music, "music"},
      {s.settings, "settings"},   {s.stages, "stages"},
      {s.random, "random"},
      {s.clock, "clock"},         {s.device, "device"},
      {s.cloud, "cloud"},         {s.facebook, "facebook"},
      {s.playGames, "playGames"}, {s.analytics, "analytics"},
      {s.rewardedVideo, "rewardedVideo"}, {s.notifications, "notifications"},
      {s.systemBars, "systemBars"}, {s.sharing, "sharing"},
      {s.log, "log"},
  };
  for (const auto& [slot, name] : slots)
    if (!slot) return name;
  if (!s.loadScene) return "loadScene";
  return std::nullopt;
}

}  // namespace tolvar
