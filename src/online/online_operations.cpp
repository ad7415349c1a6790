// The operations of the online flows that scene controls, dialogs and playtests call.
#include "game/game_manager.h"
#include "online/online_operations.h"

namespace tolvar {

void RegisterOnline(BehaviourTypes&, Operations& operations) {
  using G = GameManager;
  operations.Add("CheckAppVersion", &G::CheckAppVersion);
  operations.Add("LoadUserData", &G::LoadUserData);
  operations.Add("LoadStageDataFirstLaunch", &G::LoadStageDataFirstLaunch);
  operations.Add("LoadStageDataReload", &G::LoadStageDataReload);
  operations.Add("GoToPlayStore", &G::GoToPlayStore);
  operations.Add("CheckPlayService", &G::CheckPlayService);
  operations.Add("SaveUserInfo", &G::SaveUserInfo);
  operations.Add("SaveUserInfoTask", &G::SaveUserInfoTask);
  operations.Add("SetUserInfoUi", &G::SetUserInfoUi);
  operations.Add("RefreshPreGrade", &G::RefreshPreGrade);
  operations.Add("SaveGameResult", &G::SaveGameResult);
  operations.Add("SaveMyRecordToDB", &G::SaveMyRecordToDB);
  operations.Add("SaveMyRecordToCache", &G::SaveMyRecordToCache);
  operations.Add("OpenNetworkErrorPopup", &G::OpenNetworkErrorPopup);
}

}  // namespace tolvar
