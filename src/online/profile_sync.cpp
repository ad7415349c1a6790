// The player record after start-up: applying a clear, saving the profile item, the profile
// display, and the reload of the stage data on the way back to the menu.
#include <algorithm>

#include "board/all_levels.h"
#include "board/level.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "online/cloud_answer.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"
#include "records/entity_json.h"
#include "records/func.h"

namespace tolvar {

namespace {

constexpr int kStarsPerReward = 20;

}  // namespace

std::vector<int> GameManager::StrToList(std::string_view intListStr) { return Func::StrToList(intListStr); }

std::string GameManager::ListToStr(const std::vector<int>& intList) { return Func::ListToStr(intList); }

void GameManager::SaveUserInfo(int levelNum) { SaveClearAndProfile(levelNum, nowGrade); }

void GameManager::SaveClearAndProfile(int levelNum, int grade) {
  if (user.pgs < levelNum) user.pgs = levelNum;
  if (levelNum > 0) {
    std::vector<int> grades = StrToList(user.grd);
    if (static_cast<int>(grades.size()) < levelNum) {
      grades.push_back(grade);
      user.star += 3 - grade;
    } else if (int& best = grades[static_cast<size_t>(levelNum - 1)]; grade < best) {
      user.star += best - grade;
      best = grade;
    }
    user.grd = ListToStr(grades);
    isClearUnsaved_ = true;
  }
  SetUserInfoUi();
  SaveUserInfoTask();
}

void GameManager::SaveUserInfoTask() {
  // Two saves in flight could land in either order and an older snapshot would overwrite a
  // newer one; a save asked for meanwhile goes out, with the newest record, after this one.
  if (isSavingUserInfo_) {
    isUserInfoSaveWaiting_ = true;
    return;
  }
  isSavingUserInfo_ = true;
  const bool carriesClear = isClearUnsaved_;
  scene().services().cloud->PutItem(ToJson(Entity::UserToInfo(user)), [this, carriesClear](const CloudAnswer& answer) {
    if (!answer.ok) WriteLog(scene(), LogLevel::Error, "profile save failed: " + answer.error);
    OnUserInfoSaved(answer.ok, carriesClear);
  });
}

void GameManager::OnUserInfoSaved(bool ok, bool carriedClear) {
  isSavingUserInfo_ = false;
  const bool newerWaiting = isUserInfoSaveWaiting_;
  isUserInfoSaveWaiting_ = false;
  if (!ok) {
    OpenNetworkErrorPopup(NETWORK_ERROR_TYPE_SAVE_USER_INFO_TO_DB);  // its Retry sends the newest record
    return;
  }
  // Only the save that carries the clear unlocks its popup: another save landing meanwhile
  // (a life granted, a purchase) holds an older record.
  if (carriedClear) {
    isClearUnsaved_ = false;
    clearInSaving_.reset();
    SetClearExitsClickable(true);
  }
  if (newerWaiting) SaveUserInfoTask();
}

void GameManager::AdoptProfile(Entity::User loaded) {
  user = std::move(loaded);
  // Builds before lives stopped at 0 could store -1, which the backend now refuses to save.
  user.life = std::max(user.life, 0);
  SetUserInfoUi();
}

void GameManager::SetUserInfoUi() {
  for (GameObject* label : lifeLabelList) SetLabel(label, std::to_string(user.life));
  SetLabel(coinLabel, CoinText(user.coin));
  const std::string stars = user.star >= kStarsPerReward && MultiText::lm
                                ? MultiText::lm->Max()
                                : std::to_string(user.star) + "/" + std::to_string(kStarsPerReward);
  SetLabel(starLabel, stars);
  if (starGauge)
    if (auto* image = starGauge->Get<Image>())
      image->fillAmount = std::min(1.f, static_cast<float>(user.star) / kStarsPerReward);
}

void GameManager::LoadStageDataReload() {
  const InvokeRequest request = Func::GetLeaderBoardRequest(user.uid, user.nick);
  scene().services().cloud->Invoke(request.functionName, request.payload, [this](const CloudAnswer& answer) {
    std::string why;
    auto loaded = online::ReadAnswer<Entity::LeaderBoard>(answer, why);
    if (!loaded) {
      WriteLog(scene(), LogLevel::Error, "stage data reload failed: " + why);
      OpenNetworkErrorPopup(NETWORK_ERROR_TYPE_LOAD_STAGE_RELOAD);
      return;
    }
    leaderBoard = ConvertNewLeaderBoard(std::move(*loaded));
    isReturningToMenu_ = false;
    AllLevels* levels = AllLevels::_instance;
    // Past a theme clear the player goes on to the next theme: its page, with the next stage.
    const Level* played = levels ? levels->currentLevel : nullptr;
    const int nextThemePage = IsShown(themeClear) && played ? played->levelNum / STAGE_NUM_PER_PAGE : -1;
    if (levels && nextThemePage >= 0 && nextThemePage < levels->maxPageNum) levels->SetLevelGroup(nextThemePage);
    else if (levels) levels->UnlockLevels();
    for (GameObject* panel : {pauseMenu, failedPanel, winPanel, lostLifeUi, themeClear, gameUi})
      SetShown(panel, false);
    if (menuUi)
      if (auto* canvas = menuUi->Get<Canvas>()) canvas->enabled = true;
    if (levels && levels->currentLevel) levels->currentLevel->DestroyBoard();
    SetShown(gameField, false);
    FadeScreen();
  });
}

}  // namespace tolvar
