#pragma once
// The background music: one player, three tracks and its own mute switch ("MUSIC").
#include <string>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/services.h"

namespace tolvar {

class BgmManager : public BehaviourOf<BgmManager> {
 public:
  static constexpr std::string_view kClassName = "BgmManager";
  static BgmManager* _instance;
  static inline const std::string BGM_INTRO = "intro";
  static inline const std::string BGM_MAIN = "main";
  static inline const std::string BGM_INGAME = "ingame";

  ~BgmManager() override;
  void Fields(FieldTable& t) override;
  void Awake() override;
  void Start() override;

  // "intro", "main" or "ingame" selects that track; any other name keeps the current one.
  // Either way the track starts again from its beginning.
  void ChangeBgm(const std::string& bgmType);
  // Mutes the player when the stored "MUSIC" is not 0.
  void SetSound();
  // Flips the stored "MUSIC" between 0 and 1, then applies it.
  void SwitchSound();

  MusicPlayer* music = nullptr;
  // The tracks the player knows them by.
  std::string intro = BGM_INTRO, main = BGM_MAIN, ingame = BGM_INGAME;
  // What the player is set up to play when the scene starts; empty for silence.
  std::string playOnStart;
};

}  // namespace tolvar
