/*
 * Chooses a track name and hands it to the scene's music player, whose mute flag follows a stored
 * setting. Awake fetches the player that the other methods use, so it has to run before them.
 */
#include "presentation/bgm_manager.h"

#include "platform/scene.h"
#include "presentation/mute_setting.h"

namespace tolvar {

namespace {
constexpr const char* kMusicKey = "MUSIC";
}

BgmManager* BgmManager::_instance = nullptr;

BgmManager::~BgmManager() {
  if (_instance == this) _instance = nullptr;
}

void BgmManager::Fields(FieldTable& t) {
  t("intro", intro);
  t("main", main);
  t("ingame", ingame);
  t("playOnStart", playOnStart);
}

void BgmManager::Awake() {
  _instance = this;
  music = scene().services().music;
}

void BgmManager::Start() {
  // The mute flag is set before anything plays, so a muted game starts silent.
  SetSound();
  if (!playOnStart.empty()) music->Play(playOnStart);
}

void BgmManager::ChangeBgm(const std::string& bgmType) {
  std::string track = music->track();
  if (bgmType == BGM_INTRO) track = intro;
  else if (bgmType == BGM_MAIN) track = main;
  else if (bgmType == BGM_INGAME) track = ingame;
  // The name is empty when bgmType is unknown and the player has no track; the player is then left
  // alone.
  if (!track.empty()) music->Play(track);
}

void BgmManager::SetSound() {
  music->mute = IsMutedSetting(*scene().services().settings, kMusicKey);
}

void BgmManager::SwitchSound() {
  FlipMuteSetting(*scene().services().settings, kMusicKey);
  SetSound();
}

}  // namespace tolvar
