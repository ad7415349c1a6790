#pragma once
// The game controller: the hub every subject reaches through GameManager::_instance. One
// declaration; its operations are defined in the folder of their subject
// (play/stage_play.cpp, economy/lives.cpp, online/startup.cpp, ...), so each file reads as
// one topic. Types of the folders above game/ are only named here.
//
// Each subject keeps its own section below, which names the files that define it; add
// fields and operations to your section only, and define them in its files.
// docs/architecture.md says why the hub is one declaration and how a tap reaches it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/play_mode.h"
#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/routine.h"
#include "platform/services.h"
#include "records/build_version.h"
#include "records/entity.h"

namespace tolvar {

class PowerUp;
class RewardedVideo;
class Level;

class GameManager : public BehaviourOf<GameManager> {
 public:
  static constexpr std::string_view kClassName = "GameManager";
  static constexpr int STAGE_NUM_PER_PAGE = 20;
  static GameManager* _instance;

  // game/game_manager.cpp: the fields, the child paths, Awake and the end; Start in
  // online/startup.cpp, Update in play/frame_loop.cpp, OnApplicationPause in
  // presentation/shell.cpp.
  void Fields(FieldTable& t) override;
  std::vector<ChildPath> ChildPaths() const override;
  // Each subject's part of ChildPaths: the children it looks up, as the constants its lookups
  // use, in the file of the lookups.
  static std::vector<ChildPath> FrameLoopPaths();
  static std::vector<ChildPath> MultiLanguageLabelPaths();
  static std::vector<ChildPath> StartupPaths();
  static std::vector<ChildPath> ErrorDialogPaths();
  static std::vector<ChildPath> SignInPaths();
  static std::vector<ChildPath> StagePlayPaths();
  static std::vector<ChildPath> StageClearPaths();
  static std::vector<ChildPath> StageFailurePaths();
  static std::vector<ChildPath> LevelSelectionPaths();
  static std::vector<ChildPath> EconomyPaths();  // the popups' parts the scene wires
  static std::vector<ChildPath> StarRewardPaths();
  static std::vector<ChildPath> SettingPaths();
  static std::vector<ChildPath> PowerUpPaths();
  void Awake() override;
  void Start() override;
  void Update(float deltaTime) override;
  void OnDestroy() override;
  ~GameManager() override;
  void OnApplicationPause(bool paused) override;

  // ---- Board (pictures and templates the live board reads) ----
  // board/hint_strip.cpp, board/board_operations.cpp.
  Template tileTemplate;
  Template blockTemplate;
  Template teleportTemplate;
  Template focusTemplate;  // the keyboard's selection mark
  bool useSprites = true;
  static inline const std::string letterFolderPath = "Letters/block_";
  std::vector<std::string> tileShapeListTheme1Bright, tileShapeListTheme1Dark;
  std::vector<std::string> tileShapeListTheme2Bright, tileShapeListTheme2Dark;
  std::vector<std::string> tileShapeListTheme3Bright, tileShapeListTheme3Dark;
  std::vector<std::string> tileShapeListTheme4Bright, tileShapeListTheme4Dark;
  std::vector<std::string> tileShapeListTheme5Bright, tileShapeListTheme5Dark;
  void SetHintBlock(const std::string& word);
  // Lets the blocks answer drags at once, without the start signal: for board playtests
  // until the stage's own start signal exists.
  void SkipStartSignal();

  // ---- Stage play: play state ----
  // Kept by play/stage_play.cpp, play/frame_loop.cpp and play/grades.cpp.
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
  // The play under way when it is no stage of a group (the daily stage); null otherwise.
  PlayMode* playMode = nullptr;
  int clearRewardCoin = 0;
  static constexpr int GAME_EXTENTION_REQUIRE_COIN_AMOUNT = 100;
  // How the attempt under way has ended. An attempt has one ending: once it is settled no
  // other applies, and nothing makes the stage ready again short of a new attempt.
  enum class StageEnding { None, TimeOut, Clear, Failure, Leave };
  StageEnding stageEnding = StageEnding::None;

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
  std::vector<std::string> winChestSprite;  // 0 the closed chest, 1 the open one
  GameObject* failedPanelTitleLabel = nullptr;

  // ---- Stage play: operations ----
  // play/stage_play.cpp; the level numbers in play/frame_loop.cpp; the grades in
  // play/grades.cpp; the clear in play/stage_clear.cpp; the other ends in
  // play/stage_failure.cpp.
  // Prepares the play screen for stage `levelIndex` (0-based), whose board is built next.
  // The caller sets nowStage and the bonus flags first.
  void GameReady(int levelIndex);
  void PauseGame();
  // A panel that pauses the play stands over it: the pause menu, the leave warning, the
  // settings, the booster shop or an error dialog. Whatever makes the stage ready again
  // leaves it paused.
  bool IsStageCovered() const;
  // A panel over the stage has closed: play goes on, unless another panel still covers it
  // or the attempt has ended.
  void ResumePlay();
  // Started, ready, not ended: the only time drags and power-ups act.
  bool IsStageRunning() const;
  void Resume();
  void SetTimeGauge(float amount, float speed);
  void SetTimeGaugeColor(int index);
  static float GetTimeBonusValue(int levelIndex);
  static bool IsBonusEnable(int levelIndex);
  int GetCurrentLevelNum() const;  // the live board's level number, from 1
  int GetCurrentLevelIndex() const;
  void FadeScreen();
  void SetMessageText(const std::string& s);
  void SetClipAndPlay(GameObject* obj, const std::string& clipName);
  void StopClip(GameObject* obj);
  void StartTutorial();
  void HideTutorial();
  // Whether the stage under way was cleared before: a stage of a group by its grade, a
  // play mode by its board.
  bool HasClearedCurrentStage() const;

  // Grades: the final record and badges, then the grade check.
  void setGradeAndStart();
  void SetBadgePos(GameObject* obj, float percentile);
  void StaggerBadges();  // close badges move apart along the gauge line

  // The end of a play: won, out of time, failed, extended, restarted or left.
  void WinLevel();
  void ShowClearPopup();
  void ShowClearReward(bool isStageClear);
  Task OpenChest();
  // Whether the clear took no more drags than the proven best, with no power-up.
  bool isBestDragsClear = false;
  void NextStage();  // the clear popup's plain next
  void OutOfTime();
  void GameExtention();
  void FailedLevel();
  // One life gone (a failed or a left stage); losing one from a full set starts the refill.
  void LoseLife();
  void RestartStage(bool isWithAd);
  void BackToMenu(bool isCancel);
  bool IsReturningToMenu() const { return isReturningToMenu_; }
  void ShowLostLifeUi(bool isShow);

  // The analytics event of a play begun; only stages that offer the bonus count theirs.
  void LogLevelStart(int levelIndex, const std::string& levelName);

 private:
  void ServeBackKey();
  void StopStartSignal();
  // The stars of the clear popup shown: the stage clear's, or the theme clear's.
  void RunStars(bool isStageClear);
  // The clear popups' exits: locked from the clear until its own profile save succeeds,
  // and again once the way back to the menu has begun.
  void SetClearExitsClickable(bool clickable);
  // From BackToMenu until the reload lands: the way back is under way, and no other exit of
  // the ended attempt applies meanwhile.
  bool isReturningToMenu_ = false;

 public:

  // ---- Level selection ----
  // play/level_selection.cpp; StartRankedStage in play/ranking.cpp.
  // The first press of Play offers the tutorial instead; closing that goes on to level
  // selection, where Play was going (HideTutorial).
  void OnClickMainToLevelSelection();
  bool isTutorialFromPlay = false;
  void OnClickLevelSelectionToMain();
  void OnClickLevelSelectionToRanking(int group, int level);
  void OnClickRankingToLevelSelection();
  // The ranking screen's start of its stage, for the subjects below the play (a rewarded
  // video's bonus start).
  void StartRankedStage(bool isBonusTime);

  // ---- Online: the player record and the leaderboard ----
  Entity::User user;
  Entity::LeaderBoard leaderBoard;

  // ---- Online: start-up, profile saving, records and the error dialogs ----
  // online/startup.cpp, online/profile_sync.cpp, online/leaderboard_records.cpp,
  // online/best_drags.cpp, online/error_dialogs.cpp.
  static constexpr float VERSION_CODE = BUILD_VERSION_NUMBER;
  static constexpr const char* NETWORK_ERROR_TYPE_LOAD_APP_VERSION = "loadAppVersion";
  static constexpr const char* NETWORK_ERROR_TYPE_LOAD_USER_DATA = "loadUserData";
  static constexpr const char* NETWORK_ERROR_TYPE_LOAD_STAGE_FIRST = "loadStageFirst";
  static constexpr const char* NETWORK_ERROR_TYPE_LOAD_STAGE_RELOAD = "loadStageReload";
  static constexpr const char* NETWORK_ERROR_TYPE_SAVE_MY_RECORD_TO_DB = "saveMyRecordToDb";
  static constexpr const char* NETWORK_ERROR_TYPE_SAVE_MY_RECORD_TO_CACHE = "saveMyRecordToCache";
  static constexpr const char* NETWORK_ERROR_TYPE_SAVE_USER_INFO_TO_DB = "saveUserInfoToDb";
  static constexpr const char* NETWORK_ERROR_TYPE_CHANGE_USER_NICK = "changeUserNick";

  std::string uid;                    // names the player in the start-up requests
  float introLoadingPercentile = 0;   // the fill the intro bar moves towards
  bool isIntroLoadingComplete = false;
  Entity::Record myRecord;            // the last record built for saving; retries resend it
  // The drags of the last clear as a solution's text, which its record sends for the backend
  // to believe the time by; empty when none are known or they are too many to send.
  std::string myRecordDrags;
  // The profile display of the main screen.
  std::vector<GameObject*> lifeLabelList;
  GameObject* coinLabel = nullptr;
  GameObject* starLabel = nullptr;
  GameObject* starGauge = nullptr;

  // The long-running routines, created once at scene start and restarted for every use.
  std::unique_ptr<Routine> gradeCheckRoutine, startFlagRoutine, lifeTimerRoutine;
  Task CheckGrade();     // the grade check (stage play)
  Task StartFlagTask();  // the start signal (stage play)
  Task LifeTimer();      // the life refill timer (economy)

  // Scene load: system bars, frame rate and the sign-in clients.
  void SetUpDeviceAndSignIn();
  void CheckPlayService();
  static Entity::ServiceInfo GetServiceInfo();
  void CheckAppVersion();
  void LoadUserData();
  void LoadStageDataFirstLaunch();
  void LoadStageDataReload();
  void GoToPlayStore();
  void SaveUserInfo(int levelNum);
  void SaveUserInfoTask();
  // A profile loaded from the backend (at start-up, by a sign-in) becomes the player's.
  void AdoptProfile(Entity::User loaded);
  void SetUserInfoUi();
  static std::vector<int> StrToList(std::string_view intListStr);
  static std::string ListToStr(const std::vector<int>& intList);

  Entity::LeaderBoard GetPreLeaderBoard() const;
  void SetPreLeaderBoard(const Entity::LeaderBoard& board);
  Entity::LeaderBoard ConvertNewLeaderBoard(Entity::LeaderBoard newLeaderBoard);
  void RefreshPreGrade();
  float ClearTime() const;  // the time a clear files: none (0) for one solved in the bonus
  void SaveGameResult();
  void SaveMyRecordToDB();
  void SaveMyRecordToCache();
  // A play of a stage (an index) or of the daily stage begins: the backend notes when, so
  // the time of its record can be believed. Nothing waits for the answer.
  void ReportPlayStart(int levelIndex);
  // The drags of the player's best clear of a board, kept on this device; 0 when unknown.
  int GetBestDrags(const std::string& boardName) const;
  void KeepBestDrags(const std::string& boardName, int drags);  // 0 forgets them

  void OpenNetworkErrorPopup(const std::string& errorType);  // one of the types above
  // The error dialog of a subject with calls of its own (the daily stage): what Retry does
  // again and, unless giving up loses a game result (the lost-data dialog asks then), Close.
  struct NetworkError {
    std::string type;  // for the log
    std::string message;
    std::function<void()> retry, close;
    bool losesResult = false;
  };
  void ShowNetworkError(const NetworkError& error);
  // From a clear until its own profile save succeeds (or the player gives the result up).
  bool IsClearSaving() const { return clearInSaving_.has_value() || (playMode && playMode->IsSaving()); }

 private:
  void OpenLostDataPopup(const NetworkError& error);
  // One profile save travels at a time, so an older snapshot never lands after a newer one.
  bool isSavingUserInfo_ = false;
  bool isUserInfoSaveWaiting_ = false;
  void OnUserInfoSaved(bool ok, bool carriedClear);
  // The clear the saving chain carries, as it stood when the stage was solved: the chain's
  // answers may land when another board is live, or none.
  struct ClearInSaving {
    int levelNum = 0;
    int grade = 0;
    bool firstResult = false;
    int rewardCoin = 0;
    int drags = 0;  // kept with its time once the record stands; 0: none (power-ups helped)
  };
  std::optional<ClearInSaving> clearInSaving_;
  // A clear is applied to the record in memory and not yet saved; the save that carries it
  // is the clear's own.
  bool isClearUnsaved_ = false;
  void SaveClearAndProfile(int levelNum, int grade);

 public:

  // ---- Economy ----
  // economy/lives.cpp, economy/rewarded_ads.cpp, economy/star_reward.cpp; the fields in
  // economy/economy_operations.cpp.
  static constexpr int LIFE_REWARD_TIME = 1800;  // seconds per refilled life
  static constexpr int MAX_LIFE = 5;
  static constexpr int LIFE_FULL_PRICE = 100;
  static constexpr int FREE_COIN_REWARD_AMOUNT = 100;
  static constexpr int STAR_REWARD_REQUIRE_AMOUNT = 20;
  static constexpr const char* AD_REWARD_BONUS_TIME = "bonusTime";
  static constexpr const char* AD_REWARD_BONUS_NEXT_TIME = "bonusNextTime";
  static constexpr const char* AD_REWARD_BONUS_RESTART_TIME = "bonusRestartTime";
  static constexpr const char* AD_REWARD_FREE_COIN = "freeCoin";
  static constexpr const char* AD_REWARD_REFILL_LIFE = "refillLife";
  static constexpr const char* AD_REWARD_TYPE_KEY = "adRewardType";

  std::vector<GameObject*> lifeRemainTimeLabelList;  // "full" or the time to the next life
  std::string videoID;                               // the ad unit of this build
  RewardedVideo* videoAd = nullptr;
  int rewardType = 0;  // the star reward drawn when its panel opened: 0 coins, 1-4 the items
  int rewardAmount = 0;
  std::vector<std::string> rewardIconList;  // a picture per reward type

  int GetUnixTime() const;
  void BuyLifeFull();
  void SetVisibleOutOfLife(bool isVisible);
  void CloseOutOfLife();

  // Start-up: the video object with its handlers, loading at once.
  void SetUpRewardedVideo();
  void ShowAD(const std::string& type);
  Task ShowRewardAd();
  void Handle(RewardedVideo& video);
  void Load();
  RewardedVideo* ReloadAd();
  void SaveAdRewardType(const std::string& type);
  std::string LoadAdRewardType() const;
  void HandleOnAdClosed();
  void HandleOnUserEarnedReward();
  // A reward that starts a stage (the bonus videos) starts it once the video has closed.
  void StartRewardedStage(const std::string& type);
  bool isVideoShowing = false;
  bool isStageRewardWaiting = false;
  void ShowBecauseNotEnoughCoin();
  void OpenCoinShop();
  void CloseCoinShop();

  void ShowStarReward();
  void GetStarReward();
  void CloseStarReward();

  // Economy fields for the scene.
  void EconomyFields(FieldTable& t);

 private:
  void ShowLifeRemainTime(const std::string& text);
  void GrantDueLives();  // one pass of the life timer below the maximum

 public:

  // ---- Presentation ----
  // presentation/multi_language_label.cpp.
  // Writes the localized captions of the panels; once, in the controller's start-up.
  void SetMultiLanguageLabel();

  // ---- Sign-in ----
  // online/sign_in.cpp; the nickname in online/nickname.cpp.
  std::string nickInput;  // the nickname being sent: the input field's text at the confirm
  void FaceBookLogin();
  // Reads the outcome from the client, not from its argument.
  void AuthCallback(const SignInResult& fbLoginresult);
  void InitCallback();
  void OnHideGame(bool isGameShown);
  void GoogleLogin();
  // The Google control of the settings panel: signs in when "googleUid" is empty, out otherwise.
  void GoogleLoginOrLogout();
  void OpenNameChanger();
  void CloseNameChange();
  void ChangeNick();
  void ChangeNickTask();

 private:
  void SetNickButtonsClickable(bool clickable);
  void LoadLeaderBoardAfterSignIn();
  void ReloadLeaderBoardAfterNickChange(const std::string& resultMessage);

 public:

  // ---- Settings and shell ----
  // presentation/setting_ui.cpp, presentation/shell.cpp.
  GameObject* facebookLoginLabel = nullptr;
  GameObject* googleLoginLabel = nullptr;
  GameObject* nickChangeBtn = nullptr;
  // The desktop's stand-in for Facebook's own screen (platform/local_sign_in_screen.h): it
  // shows and answers it; its captions are the game's.
  GameObject* signInScreen = nullptr;
  static constexpr float SETTING_PANEL_HEIGHT_WITH_NICK = 722;
  static constexpr float SETTING_PANEL_HEIGHT = 563;
  void SetSettingUi();
  void OnSettingUi();
  void OffSettingUi();
  // The settings' Tutorial entry: the navigator in place of the panel, which comes back when
  // the tutorial closes (HideTutorial), as it does after the name changer.
  void OnTutorialUi();
  bool isTutorialFromSetting = false;
  void QuitGame();
  void CloseExitPopup();  // the quit prompt's Cancel and a tap outside its frame
  void MoreGame();
  void ShellFields(FieldTable& t);
};

}  // namespace tolvar
