// The presentation services' behaviour classes and the operations scene controls call.
#include "game/game_manager.h"
#include "platform/operations.h"
#include "platform/scene.h"
#include "presentation/background_manager.h"
#include "presentation/bgm_manager.h"
#include "presentation/camera_scaler.h"
#include "presentation/loader.h"
#include "presentation/message_handler.h"
#include "presentation/multi_text.h"
#include "presentation/presentation_operations.h"
#include "presentation/sound_manager.h"

namespace tolvar {

void RegisterPresentation(BehaviourTypes& types, Operations& operations) {
  types.Add<MultiText, MessageHandler, SoundManager, BgmManager, CameraScaler, BackgroundManager, Loader>();

  operations.Add("SetMultiLanguageLabel", &GameManager::SetMultiLanguageLabel);

  using S = SoundManager;
  for (auto [name, cue] : std::initializer_list<std::pair<const char*, void (S::*)()>>{
           {"PlayButton", &S::PlayButton},         {"PlayClock", &S::PlayClock},
           {"PlayClosePopup", &S::PlayClosePopup}, {"PlayCount1", &S::PlayCount1},
           {"PlayCount2", &S::PlayCount2},         {"PlayCount3", &S::PlayCount3},
           {"PlayGetCoin", &S::PlayGetCoin},       {"PlayGetLife", &S::PlayGetLife},
           {"PlayGetStar", &S::PlayGetStar},       {"PlayHammer", &S::PlayHammer},
           {"PlayMoveBlock", &S::PlayMoveBlock},   {"PlayNextStage", &S::PlayNextStage},
           {"PlayOpenChest", &S::PlayOpenChest},   {"PlayOpenPopup", &S::PlayOpenPopup},
           {"PlayStageClear", &S::PlayStageClear}, {"PlayStageFailed", &S::PlayStageFailed},
           {"PlaySwap", &S::PlaySwap},             {"PlayTeleport", &S::PlayTeleport},
           {"PlayDisable", &S::PlayDisable},       {"PlayStar", &S::PlayStar},
           {"PlayBestDrags", &S::PlayBestDrags},
           {"SetSound", &S::SetSound},             {"SwitchSound", &S::SwitchSound},
       })
    operations.Add(name, cue);

  operations.Add("ChangeBgm", &BgmManager::ChangeBgm);
  operations.Add("SetSound", &BgmManager::SetSound);
  operations.Add("SwitchSound", &BgmManager::SwitchSound);
  operations.Add("SetBg", &BackgroundManager::SetBg);
}

}  // namespace tolvar
