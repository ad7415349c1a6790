#include "game/game_manager.h"

namespace tolvar {

GameManager* GameManager::_instance = nullptr;

void GameManager::Fields(FieldTable& t) {
  // Board
  t("tileTemplate", tileTemplate);
  t("blockTemplate", blockTemplate);
  t("teleportTemplate", teleportTemplate);
  t("focusTemplate", focusTemplate);
  t("useSprites", useSprites);
  t("tileShapeListTheme1Bright", tileShapeListTheme1Bright);
  t("tileShapeListTheme1Dark", tileShapeListTheme1Dark);
  t("tileShapeListTheme2Bright", tileShapeListTheme2Bright);
  t("tileShapeListTheme2Dark", tileShapeListTheme2Dark);
  t("tileShapeListTheme3Bright", tileShapeListTheme3Bright);
  t("tileShapeListTheme3Dark", tileShapeListTheme3Dark);
  t("tileShapeListTheme4Bright", tileShapeListTheme4Bright);
  t("tileShapeListTheme4Dark", tileShapeListTheme4Dark);
  t("tileShapeListTheme5Bright", tileShapeListTheme5Bright);
  t("tileShapeListTheme5Dark", tileShapeListTheme5Dark);
  // Stage play: state
  t("isReady", isReady);
  t("isStart", isStart);
  t("isMoving", isMoving);
  t("gameTime", gameTime);
  t("isGradeComplete", isGradeComplete);
  t("nowGrade", nowGrade);
  t("counter", counter);
  t("finalRecord", finalRecord);
  t("isBonusTime", isBonusTime);
  t("isBonusTimeEnd", isBonusTimeEnd);
  t("clearRewardCoin", clearRewardCoin);
  // Stage play: screen objects and panels
  t("timeGauge", timeGauge);
  t("remainTime", remainTime);
  t("gradeBadgeList", gradeBadgeList);
  t("adBadge", adBadge);
  t("dummyGauge", dummyGauge);
  t("startFlag", startFlag);
  t("messageText", messageText);
  t("fadeOut", fadeOut);
  t("glowUiEffect", glowUiEffect);
  t("introUi", introUi);
  t("introLoadingBar", introLoadingBar);
  t("globalCoinBtn", globalCoinBtn);
  t("gameField", gameField);
  t("stageTitleText", stageTitleText);
  t("hintBlockParent", hintBlockParent);
  t("menuUi", menuUi);
  t("mainUi", mainUi);
  t("levelSelectionUi", levelSelectionUi);
  t("rankingUi", rankingUi);
  t("gameUi", gameUi);
  t("pauseMenu", pauseMenu);
  t("tutorialUi", tutorialUi);
  t("winPanel", winPanel);
  t("winChest", winChest);
  t("themeClear", themeClear);
  t("failedPanel", failedPanel);
  t("gameExtentionUi", gameExtentionUi);
  t("lostLifeUi", lostLifeUi);
  t("outOfLifeUi", outOfLifeUi);
  t("boosterShop", boosterShop);
  t("coinShopUi", coinShopUi);
  t("settingUi", settingUi);
  t("nameChangeUi", nameChangeUi);
  t("dailyRewardUi", dailyRewardUi);
  t("starRewardUi", starRewardUi);
  t("updateUi", updateUi);
  t("exitPopupUi", exitPopupUi);
  t("networkErrorUi", networkErrorUi);
  t("lostDataUi", lostDataUi);
  t("winChestSprite", winChestSprite);
  t("failedPanelTitleLabel", failedPanelTitleLabel);
  // Online
  t("uid", uid);
  t("introLoadingPercentile", introLoadingPercentile);
  t("isIntroLoadingComplete", isIntroLoadingComplete);
  t("lifeLabelList", lifeLabelList);
  t("coinLabel", coinLabel);
  t("starLabel", starLabel);
  t("starGauge", starGauge);
  EconomyFields(t);
  ShellFields(t);
}

std::vector<Behaviour::ChildPath> GameManager::ChildPaths() const {
  std::vector<ChildPath> paths;
  for (auto subject : {&FrameLoopPaths, &MultiLanguageLabelPaths, &StartupPaths, &ErrorDialogPaths, &StagePlayPaths,
                       &StageClearPaths, &StageFailurePaths, &LevelSelectionPaths, &EconomyPaths, &SignInPaths,
                       &StarRewardPaths, &SettingPaths, &PowerUpPaths}) {
    const std::vector<ChildPath> part = subject();
    paths.insert(paths.end(), part.begin(), part.end());
  }
  return paths;
}

void GameManager::Awake() { SetUpDeviceAndSignIn(); }

void GameManager::OnDestroy() {
  // When another controller has already taken the pointer, this one's teardown must leave it
  // alone, or the live controller would become unreachable through _instance.
  if (_instance == this) _instance = nullptr;
}

GameManager::~GameManager() {
  // Covers an object deleted without OnDestroy; when OnDestroy has already cleared the pointer,
  // the test fails and nothing happens.
  if (_instance == this) _instance = nullptr;
}

}  // namespace tolvar
