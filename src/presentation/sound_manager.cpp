/*
 * Turns each cue method into a one-shot effect chosen by a string and sent through a single
 * player. Start fetches that player and applies the stored mute, so a cue fired earlier is dropped
 * silently. Callers holding no instance go through Cue, which does nothing when no sound service
 * exists. The settings store holds the mute state, and the player's flag is a copy that SetSound
 * refreshes.
 */
#include "presentation/sound_manager.h"

#include "platform/scene.h"
#include "presentation/mute_setting.h"

namespace tolvar {

namespace {
constexpr const char* kSoundKey = "SOUND";
}

SoundManager* SoundManager::instance = nullptr;

void Cue(void (SoundManager::*cue)()) {
  if (SoundManager::instance) (SoundManager::instance->*cue)();
}

// Just the registered instance clears the pointer, so destroying a later duplicate leaves the
// first one reachable.
SoundManager::~SoundManager() {
  if (instance == this) instance = nullptr;
}

// The first sound service stays the one everybody reaches.
void SoundManager::Awake() {
  if (!instance) instance = this;
}

void SoundManager::Start() {
  myAudio = scene().services().sound;
  SetSound();
}

void SoundManager::Play(const char* cue) {
  if (myAudio) myAudio->PlayOneShot(cue);
}

void SoundManager::PlayButton() { Play("PlayButton"); }
void SoundManager::PlayClock() { Play("PlayClock"); }
void SoundManager::PlayClosePopup() { Play("PlayClosePopup"); }
void SoundManager::PlayCount1() { Play("PlayCount1"); }
void SoundManager::PlayCount2() { Play("PlayCount2"); }
void SoundManager::PlayCount3() { Play("PlayCount3"); }
void SoundManager::PlayGetCoin() { Play("PlayGetCoin"); }
void SoundManager::PlayGetLife() { Play("PlayGetLife"); }
void SoundManager::PlayGetStar() { Play("PlayGetStar"); }
void SoundManager::PlayHammer() { Play("PlayHammer"); }
void SoundManager::PlayMoveBlock() { Play("PlayMoveBlock"); }
void SoundManager::PlayNextStage() { Play("PlayNextStage"); }
void SoundManager::PlayOpenChest() { Play("PlayOpenChest"); }
void SoundManager::PlayOpenPopup() { Play("PlayOpenPopup"); }
void SoundManager::PlayStageClear() { Play("PlayStageClear"); }
void SoundManager::PlayStageFailed() { Play("PlayStageFailed"); }
void SoundManager::PlaySwap() { Play("PlaySwap"); }
void SoundManager::PlayTeleport() { Play("PlayTeleport"); }
void SoundManager::PlayDisable() { Play("PlayDisable"); }
void SoundManager::PlayStar() { Play("PlayStar"); }
void SoundManager::PlayBestDrags() { Play("PlayBestDrags"); }

void SoundManager::SetSound() {
  if (myAudio) myAudio->mute = IsMutedSetting(*scene().services().settings, kSoundKey);
}

void SoundManager::SwitchSound() {
  // The store is written first because SetSound rereads it. A stored 0 becomes 1, and 1 or any
  // other nonzero value becomes 0.
  FlipMuteSetting(*scene().services().settings, kSoundKey);
  SetSound();
}

}  // namespace tolvar
