#pragma once
// One button of the level-selection grid: locked, the next stage to play (start marker), or a
// cleared stage with its number and stars.
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/operations.h"
#include "platform/scene.h"
#include "records/entity.h"

namespace tolvar {

class LevelButton : public BehaviourOf<LevelButton> {
 public:
  static constexpr std::string_view kClassName = "LevelButton";
  static constexpr int STAR_COUNT = 3;

  int level = 0;  // position on the page, 0 to 19
  int group = 0;  // the page it was last unlocked on
  GameObject* locked = nullptr;
  GameObject* unlocked = nullptr;
  GameObject* gradeStarObject = nullptr;
  GameObject* refresh = nullptr;
  GameObject* start = nullptr;
  GameObject* levelText = nullptr;
  std::string defaultPlate;   // picture
  std::string defaultStarBg;  // picture

  void Fields(FieldTable& t) override;
  std::vector<ChildPath> ChildPaths() const override;

  void Lock();
  void Unlock(const Entity::LeaderBoard& leaderBoard);
  void SetGradeStar(int maxGrade, int preGrade, int grade);
  void SetPlateSprite();
  void StopAnimation();
  void OnClickButton();
  void SetMainKey(bool isMain);

  // Star k of the row (0 to 2).
  GameObject* Star(int k);
};

// The behaviour classes and named operations of level selection and the ranking screen.
void RegisterLevelSelection(BehaviourTypes& types, Operations& operations);

}  // namespace tolvar
