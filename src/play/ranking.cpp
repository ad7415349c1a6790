#include "play/ranking.h"

#include <charconv>

#include "board/all_levels.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "play/play_rules.h"
#include "presentation/bgm_manager.h"
#include "presentation/multi_text.h"
#include "records/func.h"
#include "records/stages.h"

namespace tolvar {

Ranking* Ranking::_instance = nullptr;

namespace {

using Child = Behaviour::ChildPath;

constexpr Child kArea{"", "Area"};
constexpr Child kStartButton{"", "Area/Container/StartBtn"};
constexpr Child kBonusStartButton{"", "Area/Container/StartWithAdBtn"};
constexpr Child kBonusStartCaption{"", "Area/Container/StartWithAdBtn/Text"};
constexpr Child kBestGradeStars[] = {{"", "Area/GradeBox/starBg1"}, {"", "Area/GradeBox/starBg2"}, {"", "Area/GradeBox/starBg3"}};
constexpr int kNoGrade = 3;
constexpr int kNoStageIndex = -1;  // a play mode's: none of the catalogue

Color Rgba(int r, int g, int b, int a) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

// How a rank is drawn: on a medal (ranks 1 to 3), or plain.
struct RankStyle {
  Color color;
  float fontSize;
  Vec2 position;
  bool shadow;
};
const RankStyle kMedalRank{Rgba(181, 104, 36, 255), 20, {-202, -0.5f}, false};
const RankStyle kPlainRank{Rgba(254, 251, 231, 255), 32, {-202, 0}, true};

// The same cells are restyled for board after board, so both styles set the same properties; one
// left out of a style would keep the value of an earlier board.
void Style(GameObject* rank, const RankStyle& style) {
  if (!rank) return;
  if (auto* label = rank->Get<TextLabel>()) {
    label->color = style.color;
    label->fontSize = style.fontSize;
    label->shadow = style.shadow;
  }
  if (rank->rect) rank->rect->anchoredPosition = style.position;
}

// The backend counts ranks from 0; a rank that is not a number is shown as it came.
std::string ShownRank(const std::string& rank) {
  int value = 0;
  // The whole text has to be a number: "4" becomes "5", while "4th" stops short of the end and is
  // returned unchanged, as are an empty text and a number too large for int.
  const auto [end, error] = std::from_chars(rank.data(), rank.data() + rank.size(), value);
  if (error != std::errc() || end != rank.data() + rank.size()) return rank;
  return std::to_string(value + 1);
}

}  // namespace

Ranking::~Ranking() {
  // The check matters when another Ranking has already taken over _instance: the old one going
  // away must not clear the new one's pointer.
  if (_instance == this) _instance = nullptr;
}

void Ranking::Fields(FieldTable& t) {
  t("selectedLevelIndex", selectedLevelIndex);
  t("noRecordLabel", noRecordLabel);
  t("mainScrollContentView", mainScrollContentView);
  t("starList", starList);
  t("rankIconList", rankIconList);
  t("titleLabel", titleLabel);
  t("myNameLabel", myNameLabel);
  t("myRankLabel", myRankLabel);
  t("myScoreLabel", myScoreLabel);
  t("myDragsLabel", myDragsLabel);
}

std::vector<Behaviour::ChildPath> Ranking::ChildPaths() const {
  // Holds the paths this class passes to ChildAt; keep it in step when a new child is looked up.
  std::vector<ChildPath> paths = {kArea, kStartButton, kBonusStartButton, kBonusStartCaption};
  paths.insert(paths.end(), std::begin(kBestGradeStars), std::end(kBestGradeStars));
  return paths;
}

void Ranking::Awake() {
  _instance = this;
  // The board and start methods use gm unchecked, so GameManager::_instance has to be set before
  // this runs.
  gm = GameManager::_instance;
}

void Ranking::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

std::string Ranking::SummaryText(int count) { return "\u00b7\n\u00b7\n" + std::to_string(count) + "player"; }

void Ranking::ShowRanking(int group, int level) {
  mode_ = nullptr;
  selectedLevelIndex = group * GameManager::STAGE_NUM_PER_PAGE + level;
  const MultiText& texts = *MultiText::lm;
  SetLabel(&ChildAt(kBonusStartCaption), play::BonusCaption(texts.Play(), GameManager::GetTimeBonusValue(selectedLevelIndex), texts.Second()));
  ShowPairOrFirstAlone(&ChildAt(kStartButton), &ChildAt(kBonusStartButton), GameManager::IsBonusEnable(selectedLevelIndex));
  SetLabel(titleLabel, texts.Stage() + " " + std::to_string(selectedLevelIndex + 1));
  ShowLeaderBoard();
}

void Ranking::SetNowStage(int stageIndex) {
  WriteLog(scene(), LogLevel::Info, "SetNowStage " + std::to_string(stageIndex));
  const std::string number = std::to_string(stageIndex + 1);
  for (const Entity::Stage& stage : gm->leaderBoard.stageList) {
    // The number is compared after a two-character prefix, so index 6 looks for a name whose
    // remainder is exactly "7". The size check comes first because substr(2) throws on a shorter
    // name.
    if (stage.boardName.size() >= 2 && stage.boardName.substr(2) == number) {
      gm->nowStage = stage;
      gm->hasNowStage = true;
      return;
    }
  }
  // Keeping the previous stage's board would grade this play by its thresholds and compare
  // it with its times; a board without results or thresholds grades nothing.
  WriteLog(scene(), LogLevel::Warning, "the leaderboard has no board " + BoardName(stageIndex + 1));
  gm->nowStage = Entity::Stage{};
  // The blank board still gets its name and counts as set, so callers find hasNowStage true
  // whether or not a board was found.
  gm->nowStage.boardName = BoardName(stageIndex + 1);
  gm->hasNowStage = true;
}

void Ranking::ShowMode(PlayMode& mode) {
  mode_ = &mode;
  ShowPairOrFirstAlone(&ChildAt(kStartButton), &ChildAt(kBonusStartButton), false);
  SetLabel(titleLabel, mode.Title());
  gm->nowStage = mode.Board();
  gm->hasNowStage = true;
  ShowBoard();
}

void Ranking::ShowLeaderBoard() {
  SetNowStage(selectedLevelIndex);
  ShowBoard();
}

void Ranking::ShowBoard() {
  const Entity::Stage& board = gm->nowStage;
  if (!board.top.empty()) SetShown(noRecordLabel, false);

  if (mainScrollContentView) {
    const auto& cells = mainScrollContentView->children();
    for (size_t k = 0; k < cells.size(); ++k) {
      GameObject& cell = *cells[k];
      if (k < board.top.size()) {
        const Entity::Top& entry = board.top[k];
        GameObject* rank = cell.Child("Rank");
        SetLabel(rank, std::to_string(k + 1));
        SetLabel(cell.Child("Name"), entry.nick);
        SetLabel(cell.Child("Record"), Func::GetTimeStr(entry.score, true));
        SetShown(&cell, true);
        GameObject* icon = cell.Child("Icon");
        const bool medal = k < MEDAL_COUNT && k < rankIconList.size();
        if (medal)
          if (Image* image = ImageOf(icon)) image->picture = rankIconList[k];
        SetShown(icon, medal);
        Style(rank, medal ? kMedalRank : kPlainRank);
      } else if (k >= RANKED_ROW_COUNT) {
        SetLabel(cell.Child("Text"), SummaryText(board.count));
      } else {
        SetShown(&cell, false);
      }
    }
    if (mainScrollContentView->rect) mainScrollContentView->rect->anchoredPosition.y = 0;
  }

  SetLabel(myNameLabel, gm->user.nick);
  int grade = kNoGrade;
  const int bestDrags = board.my.rank.empty() ? 0 : gm->GetBestDrags(board.boardName);
  SetLabel(myDragsLabel, bestDrags > 0 && MultiText::lm ? MultiText::lm->DragCount(bestDrags) : "");
  if (board.my.rank.empty()) {
    SetLabel(myRankLabel, "");
    SetLabel(myScoreLabel, "-");
  } else {
    SetLabel(myRankLabel, ShownRank(board.my.rank));
    SetLabel(myScoreLabel, Func::GetTimeStr(board.my.score, true));
    grade = board.my.grade;
  }
  SetGrade(grade);
  if (board.top.empty()) SetShown(noRecordLabel, true);

  // A play mode's best grade is its board's; a stage's, the grade list's.
  const std::vector<int> grades = GameManager::StrToList(gm->user.grd);
  const size_t index = static_cast<size_t>(selectedLevelIndex);
  int best = index < grades.size() ? kNoGrade - grades[index] : kNoGrade;
  if (mode_) best = board.my.rank.empty() ? kNoGrade : kNoGrade - board.my.grade;
  for (int k = 0; k < kNoGrade; ++k) ChildAt(kBestGradeStars[k]).SetActive(k < best);
  WriteLog(scene(), LogLevel::Info, "best-grade stars " + std::to_string(best));

  gm->SetClipAndPlay(&ChildAt(kArea), "PopupShow");
}

void Ranking::SetGrade(int grade) {
  WriteLog(scene(), LogLevel::Info, "SetGrade " + std::to_string(grade));
  // Stars from position `grade` on are shown: grade 0 shows the whole list, grade 1 hides only the
  // first star.
  for (size_t k = 0; k < starList.size(); ++k) SetShown(starList[k], static_cast<int>(k) >= grade);
}

void GameManager::StartRankedStage(bool isBonusTime) {
  if (Ranking::_instance) Ranking::_instance->StartGamePlay(isBonusTime);
  else WriteLog(scene(), LogLevel::Error, "no ranking screen to start a stage from");
}

void Ranking::StartGamePlay(bool aIsBonusTime) {
  gm->isBonusTime = aIsBonusTime;
  gm->isBonusTimeEnd = !aIsBonusTime;
  gm->playMode = mode_;
  // A play mode asks for no life, as it takes none.
  if (!mode_ && gm->user.life <= 0) {
    SetShown(gm->rankingUi, false);
    gm->SetVisibleOutOfLife(true);
    return;
  }
  if (mode_) mode_->Started();
  else gm->LogLevelStart(selectedLevelIndex, aIsBonusTime ? "Reward_Start" : "Default_Start");
  if (BgmManager::_instance) BgmManager::_instance->ChangeBgm(BgmManager::BGM_INGAME);
  gm->OnClickRankingToLevelSelection();
  gm->FadeScreen();
  gm->GameReady(mode_ ? kNoStageIndex : selectedLevelIndex);
  if (mode_) mode_->CreateBoard();
  else AllLevels::_instance->CreateNewLevel(selectedLevelIndex);
}

}  // namespace tolvar
