// The network error dialog and the lost-data dialog. Every opening replaces the buttons'
// actions, so a dialog opened many times still runs each action once per press.
#include <functional>
#include <string>

#include "game/game_manager.h"
#include "game/panels.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "presentation/sound_manager.h"

namespace tolvar {

namespace {

using Child = Behaviour::ChildPath;

// A path joins a panel's field name with the child's place under it. ErrorDialogPaths returns the
// whole set, so a path added here goes into that list too.
constexpr Child kErrorMessage{"networkErrorUi", "GameObject/Panel/ErrorMessageBox/Text"};
constexpr Child kErrorRetry{"networkErrorUi", "GameObject/Panel/Retry"};
constexpr Child kErrorClose{"networkErrorUi", "GameObject/Panel/Close"};
constexpr Child kLostDataMessage{"lostDataUi", "GameObject/Panel/ErrorMessageBox/Text"};
constexpr Child kLostDataQuit{"lostDataUi", "GameObject/Panel/Quit"};
constexpr Child kLostDataQuitCaption{"lostDataUi", "GameObject/Panel/Quit/Text"};
constexpr Child kLostDataBack{"lostDataUi", "GameObject/Panel/Close"};

void PlayClosePopup() {
  Cue(&SoundManager::PlayClosePopup);
}
void PlayOpenPopup() {
  Cue(&SoundManager::PlayOpenPopup);
}

// The button's actions, after removing those of earlier openings.
Button* ButtonAt(GameManager& gm, const Child& child) {
  Button* button = gm.ChildAt(child).Get<Button>();
  if (button) button->RemoveAllListeners();
  return button;
}

void Add(Button* button, std::function<void()> action) {
  if (button) button->AddListener(std::move(action));
}

}  // namespace

std::vector<Behaviour::ChildPath> GameManager::ErrorDialogPaths() {
  return {kErrorMessage, kErrorRetry, kErrorClose, kLostDataMessage, kLostDataQuit, kLostDataQuitCaption, kLostDataBack};
}

void GameManager::OpenNetworkErrorPopup(const std::string& errorType) {
  const auto quit = [this] { scene().services().device->Quit(); };
  const NetworkError kinds[] = {
      {NETWORK_ERROR_TYPE_LOAD_APP_VERSION, "Failed to get the game version.", [this] { CheckAppVersion(); }, quit},
      {NETWORK_ERROR_TYPE_LOAD_USER_DATA, "Failed to get the user info.", [this] { LoadUserData(); }, quit},
      {NETWORK_ERROR_TYPE_LOAD_STAGE_FIRST, "Failed to get the stage data.", [this] { LoadStageDataFirstLaunch(); },
       quit},
      {NETWORK_ERROR_TYPE_LOAD_STAGE_RELOAD, "Failed to get the stage data.", [this] { LoadStageDataReload(); }, quit},
      {NETWORK_ERROR_TYPE_SAVE_MY_RECORD_TO_DB, "Failed to save my game record to database.",
       [this] { SaveMyRecordToDB(); }, {}, true},
      {NETWORK_ERROR_TYPE_SAVE_MY_RECORD_TO_CACHE, "Failed to save my game record to cache server.",
       [this] { SaveMyRecordToCache(); }, {}, true},
      {NETWORK_ERROR_TYPE_SAVE_USER_INFO_TO_DB, "Failed to save user info to database.",
       [this] { SaveUserInfoTask(); }, {}, true},
      {NETWORK_ERROR_TYPE_CHANGE_USER_NICK, "Failed to change user nickname.",
       [this] { ChangeNickTask(); },
       [this] {
         CloseNameChange();
         SetShown(networkErrorUi, false);
       }},
  };
  for (const NetworkError& kind : kinds)
    if (errorType == kind.type) return ShowNetworkError(kind);
  WriteLog(scene(), LogLevel::Error, "network error of unknown type \"" + errorType + "\"");
  ShowNetworkError(NetworkError{errorType, "", {}, {}});
}

void GameManager::ShowNetworkError(const NetworkError& error) {
  Button* retry = ButtonAt(*this, kErrorRetry);
  Add(retry, [this] {
    SetShown(networkErrorUi, false);
    PlayClosePopup();
    if (IsShown(gameUi)) ResumePlay();
  });
  if (error.retry) Add(retry, error.retry);
  Button* close = ButtonAt(*this, kErrorClose);
  Add(close, PlayClosePopup);
  if (error.losesResult) Add(close, [this, error] { OpenLostDataPopup(error); });
  else if (error.close) Add(close, error.close);
  SetLabel(&ChildAt(kErrorMessage), error.message + "\nPlease check the network status.");

  SetShown(lostDataUi, false);
  SetShown(networkErrorUi, true);
  isReady = false;  // a stage under the dialog waits for it, clock and all
  PlayOpenPopup();
}

void GameManager::OpenLostDataPopup(const NetworkError& error) {
  Button* confirm = ButtonAt(*this, kLostDataQuit);
  Button* back = ButtonAt(*this, kLostDataBack);
  Add(back, [this, error] { ShowNetworkError(error); });
  if (error.losesResult) {
    GameObject* message = &ChildAt(kLostDataMessage);
    SetLabel(message, "Then the game result is lost.\nAre you sure?");
    GameObject* caption = &ChildAt(kLostDataQuitCaption);
    SetLabel(caption, "GoToMain");
    Add(confirm, [this] {
      // Giving up: the rest of the saving chain is not sent again.
      clearInSaving_.reset();
      if (playMode) playMode->GiveUpSaving();
      SetShown(lostDataUi, false);
      BackToMenu(false);
    });
  }
  SetShown(networkErrorUi, false);
  SetShown(lostDataUi, true);
  PlayOpenPopup();
}

}  // namespace tolvar
