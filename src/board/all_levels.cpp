#include "board/all_levels.h"

#include "board/level.h"
#include "board/stage_optima.h"
#include "records/daily.h"
#include "game/game_manager.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"

namespace tolvar {

void AllLevels::Fields(FieldTable& t) {
  t("maxPageNum", maxPageNum);
  t("currentStageId", currentStageId);
  t("levelButtonTemplate", levelButtonTemplate);
  t("gridParent", gridParent);
  t("stageLock", stageLock);
  t("levelIndicator", levelIndicator);
  t("indicatorSpriteList", indicatorSpriteList);
  t("groupTitleLabel", groupTitleLabel);
  t("unlockPriceLabel", unlockPriceLabel);
  t("levelBoardTemplate", levelBoardTemplate);
  t("levelGroupTitles", levelGroupTitles);
  t("levelGroupTitlesIndonesian", levelGroupTitlesIndonesian);
  t("levelGroupUnlockPrices", levelGroupUnlockPrices);
  t("levelGroupColors1", levelGroupColors1);
  t("levelGroupColors2", levelGroupColors2);
}

void AllLevels::Awake() {
  _instance = this;
  BuildCatalogue();
  maxPageNum = PageCount(static_cast<int>(_levels.size()));

  if (MultiText::lm) MultiText::lm->ReadSystemLanguage();
  const bool indonesian = MultiText::lm && MultiText::lm->isIndonesian();
  levelGroups.clear();
  for (size_t i = 0; i < levelGroupTitles.size(); ++i) {
    LevelGroup g;
    g.id = static_cast<int>(i);
    g.title = indonesian && i < levelGroupTitlesIndonesian.size() ? levelGroupTitlesIndonesian[i] : levelGroupTitles[i];
    if (i < levelGroupUnlockPrices.size()) g.unlockPrice = levelGroupUnlockPrices[i];
    if (i < levelGroupColors1.size()) g.c1 = Color::FromHtml(levelGroupColors1[i]).value_or(Color{});
    if (i < levelGroupColors2.size()) g.c2 = Color::FromHtml(levelGroupColors2[i]).value_or(Color{});
    levelGroups.push_back(std::move(g));
  }
  InitLevelGroups();
}

void AllLevels::OnDestroy() {
  // Clears the pointer only while it is still this object's, so a controller that woke in the
  // meantime stays registered.
  if (_instance == this) _instance = nullptr;
}

Level& AllLevels::InstantiateBoard() {
  return *scene().Instantiate(levelBoardTemplate, *GameManager::_instance->gameField).Get<Level>();
}

// Copies what the board was built from, not where its blocks stand now.
Level& AllLevels::CreateFreshCopy(const Level& board) {
  Level& copy = InstantiateBoard();
  copy.levelNum = board.levelNum;
  copy.stageId = board.stageId;
  copy.color1 = board.color1;
  copy.color2 = board.color2;
  copy.settings = board.settings;
  copy.optimalDrags = board.optimalDrags;
  copy.solution = board.solution;
  return copy;
}

void AllLevels::CreateNewLevel(int levelIndex) {
  // A bad index is logged and dropped before anything is instantiated, so currentLevel stays as it
  // was.
  if (levelIndex < 0 || levelIndex >= static_cast<int>(_levels.size())) {
    scene().services().log->Write(LogLevel::Error, "CreateNewLevel: no stage index " + std::to_string(levelIndex));
    return;
  }
  // A stage started before level selection ever showed a page belongs to its own group.
  const int stageId = currentStageId >= 0 ? currentStageId : levelIndex / GameManager::STAGE_NUM_PER_PAGE;
  // levelIndex alone picks the layout; stageId picks the colours. With no page shown yet, index 45
  // at twenty a page gets group 2.
  Level& level = CreateLiveBoard(_levels[static_cast<size_t>(levelIndex)], stageId);
  level.levelNum = levelIndex + 1;
  // The optima may cover fewer stages than the catalogue; a stage beyond them keeps the board's
  // own optimalDrags and solution.
  if (static_cast<size_t>(levelIndex) < StageOptima().size()) {
    const StageOptimum& best = StageOptima()[static_cast<size_t>(levelIndex)];
    level.optimalDrags = best.moves;
    level.solution = best.solution;
  }
  if (MultiText::lm) SetStageTitle(MultiText::lm->Stage() + " " + std::to_string(level.levelNum));
}

void AllLevels::CreateDailyLevel(const Entity::Daily& daily) {
  // Its floor theme and colours come round with the days of the week.
  const auto day = DayOfDate(daily.date);
  CreateOutsideLevel({daily.word, daily.rows, "", 1.0f}, daily.drags, daily.solution, day ? WeekdayOf(*day) : 0,
                     MultiText::lm ? MultiText::lm->DailyStage() : "");
}

void AllLevels::CreateOutsideLevel(const LevelSettings& stage, int optimalDrags, const std::string& solution, int theme,
                                   const std::string& title) {
  Level& level = CreateLiveBoard(stage, theme);
  level.levelNum = 0;
  level.optimalDrags = optimalDrags;
  level.solution = solution;
  SetStageTitle(title);
}

Level& AllLevels::CreateLiveBoard(const LevelSettings& stage, int stageId) {
  Level& level = InstantiateBoard();
  level.settings = stage;
  level.stageId = stageId;
  // stageId must be 0 or more. One past the last group leaves the board with the template's
  // colours.
  if (stageId < static_cast<int>(levelGroups.size())) {
    level.color1 = levelGroups[static_cast<size_t>(stageId)].c1;
    level.color2 = levelGroups[static_cast<size_t>(stageId)].c2;
  }
  // The previous live board is not destroyed here, only no longer pointed to.
  currentLevel = &level;
  return level;
}

void AllLevels::SetStageTitle(const std::string& title) {
  if (GameObject* label = GameManager::_instance->stageTitleText)
    if (auto* text = label->Get<TextLabel>()) text->text = title;
}

}  // namespace tolvar
