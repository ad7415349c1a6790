/*
 * Shows one stage button as locked, next to play or cleared, and passes its click on to the
 * ranking screen. Lock and Unlock both reset the pictures and stop the animations, because the
 * same button serves a different stage on each page. Unlock works out the stage from level and
 * group, so both must be set before it runs. For a cleared stage it looks up the board's grades
 * and leaves the stars to SetGradeStar.
 */
#include "play/level_button.h"

#include "game/game_manager.h"
#include "game/panels.h"
#include "platform/components.h"
#include "records/stages.h"

namespace tolvar {

namespace {

// White with zero alpha: the icon keeps its image but is not seen.
constexpr Color kHiddenIcon{1, 1, 1, 0};

void SetPicture(GameObject* object, const std::string& picture) {
  if (!object) return;
  if (auto* image = object->Get<Image>()) image->picture = picture;
}

void PlayClip(GameObject* object, const std::string& clip) {
  if (!object) return;
  if (auto* animation = object->Get<Animation>()) animation->Play(clip);
}

void StopClip(GameObject* object) {
  if (!object) return;
  if (auto* animation = object->Get<Animation>()) animation->Stop();
}

}  // namespace

void LevelButton::Fields(FieldTable& t) {
  t("level", level);
  t("group", group);
  t("locked", locked);
  t("unlocked", unlocked);
  t("gradeStarObject", gradeStarObject);
  t("refresh", refresh);
  t("start", start);
  t("levelText", levelText);
  t("defaultPlate", defaultPlate);
  t("defaultStarBg", defaultStarBg);
}

namespace {

// Each grade star, and its icon and background.
struct StarParts {
  Behaviour::ChildPath star, icon, bg;
};
// Star k is row k, and the first part of each path repeats the name registered in Fields.
constexpr StarParts kStars[LevelButton::STAR_COUNT] = {
    {{"gradeStarObject", "star1"}, {"gradeStarObject", "star1/icon"}, {"gradeStarObject", "star1/bg"}},
    {{"gradeStarObject", "star2"}, {"gradeStarObject", "star2/icon"}, {"gradeStarObject", "star2/bg"}},
    {{"gradeStarObject", "star3"}, {"gradeStarObject", "star3/icon"}, {"gradeStarObject", "star3/bg"}},
};

}  // namespace

std::vector<Behaviour::ChildPath> LevelButton::ChildPaths() const {
  std::vector<ChildPath> paths;
  // Nine paths, three for each star; the same ones are later passed to ChildAt.
  for (const StarParts& parts : kStars) paths.insert(paths.end(), {parts.star, parts.icon, parts.bg});
  return paths;
}

GameObject* LevelButton::Star(int k) { return &ChildAt(kStars[k].star); }

void LevelButton::Lock() {
  SetPlateSprite();
  SetShown(locked, true);
  SetShown(unlocked, false);
  StopAnimation();
  // Its group is not set while locked, so a touch would open the wrong stage.
  SetClickable(&gameObject(), false);
  SetMainKey(false);
}

void LevelButton::Unlock(const Entity::LeaderBoard& leaderBoard) {
  const Entity::User& user = GameManager::_instance->user;
  // The stage index counts from 0 over all pages: with 20 stages a page, level 3 of group 2 is 3 +
  // 40 = 43, labelled 44.
  const int s = level + group * GameManager::STAGE_NUM_PER_PAGE;
  SetPlateSprite();
  SetShown(locked, false);
  SetShown(unlocked, true);
  StopAnimation();
  SetClickable(&gameObject(), true);
  // Return on the page opens the stage to play next.
  SetMainKey(user.pgs < s + 1);
  // Progress counts cleared stages. With pgs at 5, index 4 is cleared (5 < 5 fails) and index 5 is
  // the next to play, which has a start marker but no number or stars.
  if (user.pgs < s + 1) {
    SetShown(gradeStarObject, false);
    SetShown(levelText, false);
    SetShown(start, true);
    return;
  }
  SetLabel(levelText, std::to_string(s + 1));
  SetShown(gradeStarObject, true);
  SetShown(levelText, true);
  SetShown(start, false);

  const std::string boardName = BoardName(s + 1);
  // Boards are matched by name, and the first match ends the search. Without a match no star clip
  // is played and the refresh object stays as it was.
  for (const Entity::Stage& board : leaderBoard.stageList) {
    if (board.boardName != boardName) continue;
    SetShown(refresh, false);
    // A grade list shorter than the progress says nothing about this stage: no star earned.
    const std::vector<int> grades = GameManager::StrToList(user.grd);
    const int best = static_cast<size_t>(s) < grades.size() ? grades[static_cast<size_t>(s)] : STAR_COUNT;
    SetGradeStar(best, board.my.preGrade, board.my.grade);
    return;
  }
}

void LevelButton::SetMainKey(bool isMain) {
  if (auto* button = gameObject().Get<Button>()) button->mainKey = isMain;
}

// A lower grade is better: 0 gives three stars and 3 gives none. The best grade decides which
// stars are shown, the other two which clips play. With preGrade 0 and grade 2, star 0 plays
// starOn while stars 1 and 2 play starOff; the two ranges never overlap.
void LevelButton::SetGradeStar(int maxGrade, int preGrade, int grade) {
  for (int k = 0; k < STAR_COUNT; ++k) {
    GameObject* star = Star(k);
    SetShown(star, k < STAR_COUNT - maxGrade);
    if (grade > preGrade && k >= STAR_COUNT - grade) PlayClip(star, "starOff");
    if (k < STAR_COUNT - grade) PlayClip(star, "starOn");
  }
}

void LevelButton::SetPlateSprite() {
  SetPicture(locked, defaultPlate);
  SetPicture(unlocked, defaultPlate);
  for (int k = 0; k < STAR_COUNT; ++k)
    SetPicture(&ChildAt(kStars[k].bg), defaultStarBg);
}

void LevelButton::StopAnimation() {
  StopClip(&gameObject());
  for (int k = 0; k < STAR_COUNT; ++k) {
    StopClip(Star(k));
    // The icon is made transparent as well, so that a star lit for the previous page's stage does
    // not linger.
    if (auto* image = ChildAt(kStars[k].icon).Get<Image>()) image->color = kHiddenIcon;
  }
}

// The group is the one AllLevels::UnlockLevels stored when it last opened this button.
void LevelButton::OnClickButton() { GameManager::_instance->OnClickLevelSelectionToRanking(group, level); }

}  // namespace tolvar
