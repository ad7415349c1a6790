// The drags of the player's best clear of each board, kept on this device beside the
// leaderboard's copy: the backend's records carry times only, as its peers read them.
#include <nlohmann/json.hpp>

#include "game/game_manager.h"
#include "game/write_log.h"
#include "platform/scene.h"

namespace tolvar {

namespace {

constexpr const char* kBestDragsKey = "bestDrags";  // {"lb7": 5, ...}

nlohmann::json ReadBestDrags(Scene& scene) {
  const std::string text = scene.services().settings->GetString(kBestDragsKey, "");
  if (text.empty()) return nlohmann::json::object();
  nlohmann::json kept = nlohmann::json::parse(text, nullptr, false);
  if (kept.is_object()) return kept;
  WriteLog(scene, LogLevel::Warning, std::string("the kept drags (") + kBestDragsKey + ") are unreadable; starting afresh");
  return nlohmann::json::object();
}

}  // namespace

int GameManager::GetBestDrags(const std::string& boardName) const {
  const nlohmann::json kept = ReadBestDrags(scene());
  const auto found = kept.find(boardName);
  return found != kept.end() && found->is_number_integer() ? found->get<int>() : 0;
}

void GameManager::KeepBestDrags(const std::string& boardName, int drags) {
  nlohmann::json kept = ReadBestDrags(scene());
  if (drags > 0) kept[boardName] = drags;
  else kept.erase(boardName);
  scene().services().settings->SetString(kBestDragsKey, kept.dump());
}

}  // namespace tolvar
