#include "presentation/setting_operations.h"

#include "game/game_manager.h"
#include "presentation/notify_manager.h"
#include "presentation/rotator.h"
#include "presentation/store_link.h"
#include "presentation/toggle_controller.h"

namespace tolvar {

void RegisterSettingsAndShell(BehaviourTypes& types, Operations& operations) {
  types.Add<ToggleController, NotifyManager, Rotator, StoreLink>();
  using G = GameManager;
  operations.Add("SetSettingUi", &G::SetSettingUi);
  operations.Add("OnSettingUi", &G::OnSettingUi);
  operations.Add("OffSettingUi", &G::OffSettingUi);
  operations.Add("OnTutorialUi", &G::OnTutorialUi);
  operations.Add("QuitGame", &G::QuitGame);
  operations.Add("CloseExitPopup", &G::CloseExitPopup);
  operations.Add("MoreGame", &G::MoreGame);
  operations.Add("Switching", &ToggleController::Switching);
}

}  // namespace tolvar
