#pragma once
// The game controller: the hub every subject reaches through GameManager::_instance. One
// declaration; its operations are defined in the folder of their subject
// (play/stage_play.cpp, economy/lives.cpp, online/startup.cpp, ...), so each file reads as
// one topic. Types of the folders above game/ are only named here.
//
// Each subject keeps its own section below; add fields and operations to your section only.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/routine.h"
#include "records/entity.h"

namespace tolvar {

class PowerUp;
class Level;

class GameManager : public BehaviourOf<GameManager> {
 public:
  static constexpr std::string_view kClassName = "GameManager";
  static constexpr int STAGE_NUM_PER_PAGE = 20;
  static GameManager* _instance;

  void Fields(FieldTable& t) override;
  std::vector<ChildPath> ChildPaths() const override;
  void Awake() override;
  void Start() override;
  void Update(float deltaTime) override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // ---- Board (pictures and templates the live board reads) ----
  Template tileTemplate;
  Template blockTemplate;
  Template teleportTemplate;
  bool useSprites = true;
  static inline const std::string letterFolderPath = "Letters/block_";
  std::vector<std::string> tileShapeListTheme1Bright, tileShapeListTheme1Dark;
  std::vector<std::string> tileShapeListTheme2Bright, tileShapeListTheme2Dark;
  std::vector<std::string> tileShapeListTheme3Bright, tileShapeListTheme3Dark;
  std::vector<std::string> tileShapeListTheme4Bright, tileShapeListTheme4Dark;
  std::vector<std::string> tileShapeListTheme5Bright, tileShapeListTheme5Dark;
  void SetHintBlock(const std::string& word);

  // ---- Stage play: play state ----
  bool isReady = false;
  bool isStart = false;
  bool isMoving = false;
  float gameTime = 0;
  PowerUp* powerUp = nullptr;
  bool isGradeComplete = false;
  int nowGrade = 0;
  int counter = 3;
  Entity::Stage nowStage;
  bool hasNowStage = false;
  float finalRecord = 0;
  bool isBonusTime = false;
  bool isBonusTimeEnd = true;
  int clearRewardCoin = 0;

  // ---- Stage play: screen objects and panels ----
  GameObject* timeGauge = nullptr;
  GameObject* remainTime = nullptr;
  std::vector<GameObject*> gradeBadgeList;
  GameObject* adBadge = nullptr;
  GameObject* dummyGauge = nullptr;
  GameObject* startFlag = nullptr;
  GameObject* messageText = nullptr;
  GameObject* fadeOut = nullptr;
  GameObject* glowUiEffect = nullptr;
  GameObject* introUi = nullptr;
  GameObject* introLoadingBar = nullptr;
  GameObject* globalCoinBtn = nullptr;
  GameObject* gameField = nullptr;
  GameObject* stageTitleText = nullptr;
  GameObject* hintBlockParent = nullptr;

  GameObject* menuUi = nullptr;
  GameObject* mainUi = nullptr;
  GameObject* levelSelectionUi = nullptr;
  GameObject* rankingUi = nullptr;
  GameObject* gameUi = nullptr;
  GameObject* pauseMenu = nullptr;
  GameObject* tutorialUi = nullptr;
  GameObject* winPanel = nullptr;
  GameObject* winChest = nullptr;
  GameObject* themeClear = nullptr;
  GameObject* failedPanel = nullptr;
  GameObject* gameExtentionUi = nullptr;
  GameObject* lostLifeUi = nullptr;
  GameObject* outOfLifeUi = nullptr;
  GameObject* boosterShop = nullptr;
  GameObject* coinShopUi = nullptr;
  GameObject* settingUi = nullptr;
  GameObject* nameChangeUi = nullptr;
  GameObject* dailyRewardUi = nullptr;
  GameObject* starRewardUi = nullptr;
  GameObject* updateUi = nullptr;
  GameObject* exitPopupUi = nullptr;
  GameObject* networkErrorUi = nullptr;
  GameObject* lostDataUi = nullptr;

  // ---- Stage play: operations ----
  void SetMessageText(const std::string& s);
  void SetClipAndPlay(GameObject* obj, const std::string& clipName);
  void StopClip(GameObject* obj);
  void WinLevel();

  // ---- Online: the player record and the leaderboard ----
  Entity::User user;
  Entity::LeaderBoard leaderBoard;

  // ---- Presentation ----
  // Writes the localized captions of the panels; once, in the controller's start-up.
  void SetMultiLanguageLabel();
  // The captions it writes, as child paths for the scene check.
  static std::vector<ChildPath> MultiLanguageLabelPaths();
};

}  // namespace tolvar
