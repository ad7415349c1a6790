// The play of one stage: preparing it, its message line and clips, the win.
#include "game/game_manager.h"

namespace tolvar {

void GameManager::SetMessageText(const std::string& s) {
  if (!messageText) return;
  if (auto* label = messageText->Get<TextLabel>()) {
    label->text = s;
    label->enabled = false;  // holds the text, not drawn
  }
}

void GameManager::SetClipAndPlay(GameObject* obj, const std::string& clipName) {
  if (!obj) return;
  if (auto* animation = obj->Get<Animation>()) animation->Play(clipName);
}

void GameManager::StopClip(GameObject* obj) {
  if (!obj) return;
  if (auto* animation = obj->Get<Animation>()) animation->Stop();
}

void GameManager::WinLevel() { isReady = false; }

void GameManager::OnApplicationPause(bool) {}

}  // namespace tolvar
