#pragma once
// The ranking screen of a stage, shown before every play: the stage board's best times, the
// player's own row and stars, and the start of the play.
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "records/entity.h"

namespace tolvar {

class GameManager;
class PlayMode;

class Ranking : public BehaviourOf<Ranking> {
 public:
  static constexpr std::string_view kClassName = "Ranking";
  static Ranking* _instance;
  static constexpr int RANKED_ROW_COUNT = 10;  // cells from the eleventh on hold the summary
  static constexpr int MEDAL_COUNT = 3;

  GameManager* gm = nullptr;
  int selectedLevelIndex = 0;
  GameObject* noRecordLabel = nullptr;
  GameObject* mainScrollContentView = nullptr;
  std::vector<GameObject*> starList;
  std::vector<std::string> rankIconList;  // medal pictures for ranks 1 to 3
  GameObject* titleLabel = nullptr;
  GameObject* myNameLabel = nullptr;
  GameObject* myRankLabel = nullptr;
  GameObject* myScoreLabel = nullptr;
  GameObject* myDragsLabel = nullptr;  // the drags of that best time, as this device kept them

  ~Ranking() override;
  void Fields(FieldTable& t) override;
  std::vector<ChildPath> ChildPaths() const override;
  void Awake() override;
  void OnDestroy() override;

  void ShowRanking(int group, int level);
  // A play mode's board (the daily stage's), started as a stage is, in that mode.
  void ShowMode(PlayMode& mode);
  PlayMode* mode() const { return mode_; }  // the mode shown, if any
  void ShowLeaderBoard();
  void ShowBoard();  // nowStage's rows, the player's own and the best-grade stars
  void SetNowStage(int stageIndex);
  void SetGrade(int grade);
  void StartGamePlay(bool aIsBonusTime);

  // The summary cell's text: two dotted lines, then the player count.
  static std::string SummaryText(int count);

 private:
  PlayMode* mode_ = nullptr;
};

}  // namespace tolvar
