// Facebook and Google sign-in. A Facebook sign-in sends the client's proof of the sign-in
// to the user function, which may hand back another account (the one linked to that
// sign-in); the game then keeps using that account's uid, also on later launches.
#include "board/all_levels.h"
#include "game/game_manager.h"
#include "online/cloud_answer.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "presentation/message_handler.h"
#include "records/func.h"

namespace tolvar {

namespace {


constexpr const char* kFacebookUidKey = "facebookUid";
constexpr const char* kGoogleUidKey = "googleUid";
constexpr const char* kDataLoadError = "Data load error. Please restart";

void ShowDataLoadError() {
  if (MessageHandler::_instance) MessageHandler::_instance->ShowMessage(kDataLoadError, 3, MessageColor::red);
}

}  // namespace

void GameManager::FaceBookLogin() {
  Services& s = scene().services();
  if (s.settings->GetString(kFacebookUidKey, "").empty()) {
    // The client asks for "public_profile" and "email".
    s.facebook->LogIn([this](const SignInResult& result) { AuthCallback(result); });
    return;
  }
  // Signing out keeps the adopted account: "uid" and the player record stay.
  s.settings->SetString(kFacebookUidKey, "");
  s.facebook->LogOut();
  SetSettingUi();
}

void GameManager::AuthCallback(const SignInResult& fbLoginresult) {
  SignIn* facebook = scene().services().facebook;
  if (!facebook->isLoggedIn()) {
    WriteLog(scene(), LogLevel::Info,
        "User cancelled login" + (fbLoginresult.error.empty() ? "" : " (" + fbLoginresult.error + ")"));
    return;
  }
  scene().services().settings->SetString(kFacebookUidKey, facebook->userId());
  // What travels as the facebookId is the proof, which the backend verifies: a bare id
  // would let anyone who knows it take over that player's account.
  const InvokeRequest request = Func::GetUserRequest(uid, facebook->token());
  scene().services().cloud->Invoke(request.functionName, request.payload, [this](const CloudAnswer& answer) {
    std::string why;
    auto loaded = online::ReadAnswer<Entity::User>(answer, why);
    if (!loaded) {
      WriteLog(scene(), LogLevel::Error, "facebook: player record load failed: " + why);
      ShowDataLoadError();
      return;
    }
    AdoptProfile(std::move(*loaded));
    uid = user.uid;
    scene().services().settings->SetString("uid", uid);
    SetSettingUi();
    // The adopted account's lives count from its own record.
    if (lifeTimerRoutine) lifeTimerRoutine->Start();
    LoadLeaderBoardAfterSignIn();
  });
}

void GameManager::LoadLeaderBoardAfterSignIn() {
  const InvokeRequest request = Func::GetLeaderBoardRequest(uid, user.nick);
  scene().services().cloud->Invoke(request.functionName, request.payload, [this](const CloudAnswer& answer) {
    std::string why;
    auto loaded = online::ReadAnswer<Entity::LeaderBoard>(answer, why);
    if (!loaded) {
      ShowDataLoadError();
      WriteLog(scene(), LogLevel::Error, "facebook: stage data load failed: " + why);
      return;
    }
    leaderBoard = ConvertNewLeaderBoard(std::move(*loaded));
    if (AllLevels::_instance) AllLevels::_instance->UnlockLevels();
  });
}

void GameManager::InitCallback() {
  SignIn* facebook = scene().services().facebook;
  if (facebook->isInitialized()) WriteLog(scene(), LogLevel::Info, "facebook: app activated");
  else WriteLog(scene(), LogLevel::Error, "facebook: failed to initialize");
}

void GameManager::OnHideGame(bool isGameShown) { scene().time.timeScale = isGameShown ? 1.f : 0.f; }

void GameManager::GoogleLogin() {
  scene().services().playGames->LogIn([this](const SignInResult& result) {
    SignIn* client = scene().services().playGames;
    if (!result.ok || !client->isLoggedIn()) {
      WriteLog(scene(), LogLevel::Info, "google: authentication failed" + (result.error.empty() ? "" : ": " + result.error));
      return;
    }
    // The id token goes with the Google login of the identity credentials; the cloud
    // client keeps the credentials, so the game only remembers who signed in.
    WriteLog(scene(), LogLevel::Info, "google: signed in as " + client->userId());
    scene().services().settings->SetString(kGoogleUidKey, client->userId());
    SetSettingUi();
  });
}

void GameManager::GoogleLoginOrLogout() {
  Services& s = scene().services();
  if (s.settings->GetString(kGoogleUidKey, "").empty()) {
    GoogleLogin();
    return;
  }
  s.settings->SetString(kGoogleUidKey, "");
  s.playGames->LogOut();
  SetSettingUi();
}

}  // namespace tolvar
