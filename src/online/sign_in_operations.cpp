// The sign-in and nickname operations that scene controls, the Facebook client, the error
// dialog and playtests call.
#include "online/sign_in_operations.h"

#include "game/game_manager.h"

namespace tolvar {

void RegisterSignIn(BehaviourTypes&, Operations& operations) {
  using G = GameManager;
  operations.Add("FaceBookLogin", &G::FaceBookLogin);
  operations.Add("InitCallback", &G::InitCallback);
  operations.Add("OnHideGame", &G::OnHideGame);
  operations.Add("GoogleLogin", &G::GoogleLogin);
  operations.Add("GoogleLoginOrLogout", &G::GoogleLoginOrLogout);
  operations.Add("OpenNameChanger", &G::OpenNameChanger);
  operations.Add("CloseNameChange", &G::CloseNameChange);
  operations.Add("ChangeNick", &G::ChangeNick);
  operations.Add("ChangeNickTask", &G::ChangeNickTask);
}

}  // namespace tolvar
