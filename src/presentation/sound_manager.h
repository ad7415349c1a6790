#pragma once
// The sound effects: one cue per event, all on one player with one mute switch ("SOUND").
// Each cue plays the effect of its own name ("PlayMoveBlock"), overlapping any still sounding.
#include <string>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/services.h"

namespace tolvar {

class SoundManager : public BehaviourOf<SoundManager> {
 public:
  static constexpr std::string_view kClassName = "SoundManager";
  static SoundManager* instance;

  ~SoundManager() override;
  void Awake() override;
  void Start() override;

  void PlayButton();
  void PlayClock();
  void PlayClosePopup();
  void PlayCount1();
  void PlayCount2();
  void PlayCount3();
  void PlayGetCoin();
  void PlayGetLife();
  void PlayGetStar();
  void PlayHammer();
  void PlayMoveBlock();
  void PlayNextStage();
  void PlayOpenChest();
  void PlayOpenPopup();
  void PlayStageClear();
  void PlayStageFailed();
  void PlaySwap();
  void PlayTeleport();
  void PlayDisable();
  void PlayStar();
  void PlayBestDrags();  // a clear in the proven fewest drags

  // Mutes the player when the stored "SOUND" is not 0.
  void SetSound();
  // Flips the stored "SOUND" between 0 and 1, then applies it.
  void SwitchSound();

  SoundPlayer* myAudio = nullptr;

 private:
  void Play(const char* cue);
};

// Plays `cue` when the scene has a sound manager.
void Cue(void (SoundManager::*cue)());

}  // namespace tolvar
