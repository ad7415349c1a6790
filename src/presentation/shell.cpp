// The application shell: quitting, the maker's store page, and going to the background.
#include "game/game_manager.h"
#include "game/panels.h"
#include "platform/scene.h"
#include "presentation/store_pages.h"

namespace tolvar {

void GameManager::QuitGame() {
  scene().services().device->Quit();
}

void GameManager::CloseExitPopup() { SetShown(exitPopupUi, false); }

void GameManager::MoreGame() {
  scene().services().device->OpenLink(kMakerStorePage);
}

// The notification is NotifyManager's; the controller notes the change in the log, so a
// report from the field shows when the game left and came back. A stage in play when the
// player goes away waits under the pause menu: its clock stands, and the player who comes
// back finds it as left and resumes when ready.
void GameManager::OnApplicationPause(bool paused) {
  scene().services().log->Write(LogLevel::Info,
                                paused ? "application: gone to the background" : "application: back from the background");
  if (paused && isReady && stageEnding == StageEnding::None && IsShown(gameUi)) PauseGame();
}

}  // namespace tolvar
