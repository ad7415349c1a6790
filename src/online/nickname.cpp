// The one-time nickname change: checked on the device, carried out by the backend's
// name-change function, then passed on to the leaderboard cache and a fresh leaderboard.
#include <string_view>

#include "board/all_levels.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "online/cloud_answer.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "presentation/message_handler.h"
#include "presentation/multi_text.h"
#include "records/func.h"

namespace tolvar {

namespace {


constexpr Behaviour::ChildPath kConfirm{"nameChangeUi", "GameObject/Panel/ChangeName"};
constexpr Behaviour::ChildPath kClose{"nameChangeUi", "GameObject/Panel/Close"};
constexpr Behaviour::ChildPath kInput{"nameChangeUi", "GameObject/Panel/InputField"};
constexpr const char* kPleaseWait = "Please wait..";
// Both bounds are themselves allowed, counted in UTF-16 units.
constexpr int kNickMin = 4, kNickMax = 12;

void ShowWhite(const std::string& text, float seconds) {
  if (MessageHandler::_instance) MessageHandler::_instance->ShowMessage(text, seconds, MessageColor::white);
}

// The length as the phone's text counts it: 16-bit units of the UTF-8 text, so a character
// beyond the basic plane counts twice.
int Utf16Length(std::string_view text) {
  int units = 0;
  // For example, C3 A9 (é) adds 1 at C3 and skips A9, while the emoji F0 9F 98 80 adds 2 at F0 and
  // skips the other three bytes. The bytes are read as unsigned so that the comparison with F0
  // works.
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += parts[i];
  }
  return joined;
}

void SetCanvas(GameObject* panel, bool enabled) {
  if (!panel) return;
  if (auto* canvas = panel->Get<Canvas>()) canvas->enabled = enabled;
}

}  // namespace

void GameManager::OpenNameChanger() {
  SetCanvas(settingUi, false);
  SetShown(settingUi, false);
  SetCanvas(nameChangeUi, true);
  SetShown(nameChangeUi, true);
}

// Undoes OpenNameChanger and the button lock of ChangeNick. It is reached at the end of a
// successful change and from the error dialog when the player gives up.
void GameManager::CloseNameChange() {
  SetCanvas(settingUi, true);
  SetShown(settingUi, true);
  SetNickButtonsClickable(true);
  if (auto* input = ChildAt(kInput).Get<InputField>()) input->SetText("");
  SetCanvas(nameChangeUi, false);
  SetShown(nameChangeUi, false);
}

void GameManager::SetNickButtonsClickable(bool clickable) {
  for (const Behaviour::ChildPath& button : {kConfirm, kClose}) SetClickable(&ChildAt(button), clickable);
}

void GameManager::ChangeNick() {
  // ChangeNickTask sets isNkCg to 1 once the backend accepts a change; after that no request is
  // sent from here.
  if (user.isNkCg > 0) {
    if (MultiText::lm) ShowWhite(MultiText::lm->AlreadyNickChange(), 2);
    return;
  }
  const InputField* input = ChildAt(kInput).Get<InputField>();
  // Without an input field the text is empty, and length 0 fails the minimum below.
  const std::string entered = input ? input->text : "";
  const int length = Utf16Length(entered);
  if (length < kNickMin || length > kNickMax) {
    if (MultiText::lm) ShowWhite(MultiText::lm->NickLength(), 2);
    return;
  }
  nickInput = entered;  // a retry sends the nickname that was checked
  // Locked until a refusal or CloseNameChange unlocks them, so a second press cannot start another
  // request meanwhile.
  SetNickButtonsClickable(false);
  ShowWhite(kPleaseWait, 4);
  ChangeNickTask();
}

// Also the retry action of the network error dialog, so it works from nickInput and not from the
// input field.
void GameManager::ChangeNickTask() {
  ShowWhite(kPleaseWait, 3);
  const InvokeRequest request = Func::GetUserNameChangeRequest(uid, nickInput);
  scene().services().cloud->Invoke(request.functionName, request.payload, [this](const CloudAnswer& answer) {
    std::string why;
    const auto result = online::ReadAnswer<Entity::Result>(answer, why);
    if (!result) {
      WriteLog(scene(), LogLevel::Error, "nickname change failed: " + why);
      OpenNetworkErrorPopup(NETWORK_ERROR_TYPE_CHANGE_USER_NICK);
      return;
    }
    // A nonzero code is the backend's refusal, not a failed call: its message is shown, user stays
    // as it was and the player can enter another name.
    if (result->code != 0) {
      ShowWhite(result->msg, 3);
      SetNickButtonsClickable(true);
      return;
    }
    // The cache request needs both names, so the old one is kept before user.nick is overwritten.
    const std::string oldNick = user.nick;
    user.nick = nickInput;
    user.isNkCg = 1;
    const InvokeRequest toCache = Func::GetScoreToCache_NameChange(user.uid, oldNick, user.nick, Join(result->data, ","));
    // Copied for the inner callback, which may run when result is already gone.
    const std::string message = result->msg;
    scene().services().cloud->Invoke(toCache.functionName, toCache.payload, [this, message](const CloudAnswer& cached) {
      // The backend has already changed the name, so a failed cache update is logged and the chain
      // goes on.
      if (!cached.ok) WriteLog(scene(), LogLevel::Error, "nickname change: cache update failed: " + cached.error);
      ReloadLeaderBoardAfterNickChange(message);
    });
  });
}

void GameManager::ReloadLeaderBoardAfterNickChange(const std::string& resultMessage) {
  const InvokeRequest request = Func::GetLeaderBoardRequest(user.uid, user.nick);
  scene().services().cloud->Invoke(
      request.functionName, request.payload, [this, resultMessage](const CloudAnswer& answer) {
        std::string why;
        auto loaded = online::ReadAnswer<Entity::LeaderBoard>(answer, why);
        if (loaded) {
          // ConvertNewLeaderBoard carries over the grades last shown to the player and stores the
          // merged board as the new local copy.
          leaderBoard = ConvertNewLeaderBoard(std::move(*loaded));
          if (AllLevels::_instance) AllLevels::_instance->UnlockLevels();
        } else {
          // The old leaderBoard stays in place; the player still sees the result message and the
          // name dialog still closes.
          WriteLog(scene(), LogLevel::Error, "nickname change: stage data load failed: " + why);
        }
        ShowWhite(resultMessage, 3);
        CloseNameChange();
        SetSettingUi();
      });
}

std::vector<Behaviour::ChildPath> GameManager::SignInPaths() {
  return {kConfirm, kClose, kInput};
}

}  // namespace tolvar
