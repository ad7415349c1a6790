#pragma once
// The level controller: the catalogue of 220 stages (built once, shared read-only),
// the page of level selection on screen and the live board.
#include <string>
#include <string_view>
#include <vector>

#include "board/level_settings.h"
#include "platform/behaviour.h"
#include "platform/fields.h"
#include "records/entity.h"

namespace tolvar {

class Level;
class LevelButton;

class AllLevels : public BehaviourOf<AllLevels> {
 public:
  static constexpr std::string_view kClassName = "AllLevels";

  static AllLevels* _instance;
  static std::vector<LevelSettings> _levels;

  // Fills _levels with the 220 built-in entries, in level order (idempotent).
  static void BuildCatalogue();
  static void AddStage1();
  static void AddStage2();
  static void AddStage3();
  static void AddStage4();
  static void AddStage5();
  static void AddStage6();
  static void AddStage7();
  static void AddStage8();
  static void AddStage9();
  static void AddStage10();
  static void AddStage11();
  // The larger of the entry's row count and the length of its first row.
  static int GetLongAxis(int levelIndex);
  // Pages of twenty for a catalogue of `count` entries.
  static int PageCount(int count);

  int maxPageNum = 0;
  std::vector<LevelGroup> levelGroups;  // one per page, from the scene
  int currentStageId = -1;
  Level* currentLevel = nullptr;
  // Level selection: the grid of twenty buttons, the lock overlay, the page dots (picture 0
  // marks the page shown, 1 the others) and the group's title and unlock price.
  Template levelButtonTemplate;
  std::vector<LevelButton*> levelButtons;
  GameObject* gridParent = nullptr;
  GameObject* stageLock = nullptr;
  GameObject* levelIndicator = nullptr;
  std::vector<std::string> indicatorSpriteList;
  GameObject* groupTitleLabel = nullptr;
  GameObject* unlockPriceLabel = nullptr;
  Template levelBoardTemplate;

  void Fields(FieldTable& t) override;
  // Builds the catalogue and the stage groups.
  void Awake() override;
  void OnDestroy() override;

  // Builds the board of stage index `levelIndex` (0-based) under the game field; it sets
  // itself up when it first runs.
  void CreateNewLevel(int levelIndex);
  // The board of the day's stage (it has no level number: 0).
  void CreateDailyLevel(const Entity::Daily& daily);
  // The board of a stage from outside the catalogue (level number 0), with its proven
  // optimum and solution, in the colours of `theme` (a stage group) and under `title`.
  void CreateOutsideLevel(const LevelSettings& stage, int optimalDrags, const std::string& solution, int theme,
                          const std::string& title);
  // A board of the same stage as `board` was built, beside it under the game field; not the
  // live board, so no drag of the player reaches it and it declares no win.
  Level& CreateFreshCopy(const Level& board);

  // Level selection (defined with the screen, in play/).
  void InitLevelGroups();
  void SetLevelGroup(int n);
  void ChangeGroup(int n);
  void UnlockLevels();
  void DoNextLevel(bool isWithAD);
  void DoRestartLevel(bool isWithAD);
  // Page n's dot scale: the page shown stands out.
  static constexpr float CURRENT_DOT_SCALE = 1.2f;

 private:
  static void AddLevel(std::string word, std::vector<std::string> board);
  Level& InstantiateBoard();
  Level& CreateLiveBoard(const LevelSettings& stage, int stageId);  // made the live board
  static void SetStageTitle(const std::string& title);

  // The scene describes each stage group by parallel lists, one element per group: its
  // title in English and in Indonesian, its unlock price and its two colours.
  std::vector<std::string> levelGroupTitles, levelGroupTitlesIndonesian;
  std::vector<int> levelGroupUnlockPrices;
  std::vector<std::string> levelGroupColors1, levelGroupColors2;  // HTML colour texts
};

}  // namespace tolvar
