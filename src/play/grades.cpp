// The grade gauge: the final record and the badges of a play, and the grade check that
// samples the clock ten times a second until the grade is settled.
#include "board/all_levels.h"
#include "board/level.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "play/play_rules.h"

namespace tolvar {

namespace {

constexpr int kFinalBadge = 3;

bool BoardAtRest() {
  const Level* board = AllLevels::_instance ? AllLevels::_instance->currentLevel : nullptr;
  return !board || board->IsAtRest();
}

}  // namespace

void GameManager::setGradeAndStart() {
  SetShown(adBadge, false);
  SetShown(dummyGauge, false);
  const play::Thresholds& thresholds = nowStage.std;
  finalRecord = play::FinalRecordFor(thresholds);
  if (Image* gauge = ImageOf(timeGauge)) gauge->fillAmount = thresholds.empty() ? 0.f : 1.f;
  for (size_t k = 0; k < gradeBadgeList.size(); ++k) {
    const auto at = play::BadgePercentile(thresholds, static_cast<int>(k), finalRecord);
    if (at) SetBadgePos(gradeBadgeList[k], *at);
    else SetShown(gradeBadgeList[k], false);
  }
  StaggerBadges();
  if (!thresholds.empty() && gradeCheckRoutine) gradeCheckRoutine->Start();
}

void GameManager::StaggerBadges() {
  if (!timeGauge || !timeGauge->rect) return;
  std::vector<GameObject*> shown;
  std::vector<float> centres;
  for (GameObject* badge : gradeBadgeList)
    if (IsShown(badge) && badge->rect) {
      shown.push_back(badge);
      centres.push_back(badge->rect->anchoredPosition.x);
    }
  if (shown.empty()) return;
  const RectTransform& gauge = *timeGauge->rect;
  const float width = shown.front()->rect->sizeDelta.x;
  const float start = gauge.anchoredPosition.x - gauge.sizeDelta.x / 2, end = start + gauge.sizeDelta.x;
  const std::vector<float> spread = play::SpreadBadges(centres, width, start, end);
  for (size_t k = 0; k < shown.size(); ++k) shown[k]->rect->anchoredPosition = {spread[k], gauge.anchoredPosition.y};
}

void GameManager::SetBadgePos(GameObject* obj, float percentile) {
  if (!obj || !timeGauge || !timeGauge->rect || !obj->rect) return;
  const float x = timeGauge->rect->anchoredPosition.x, width = timeGauge->rect->sizeDelta.x;
  obj->rect->anchoredPosition.x = x + width * 0.5f - width * percentile;
  obj->localPosition.z = 0;
  SetShown(obj, true);
}

Task GameManager::CheckGrade() {
  for (;;) {
    if (!isGradeComplete) {
      const play::Thresholds& thresholds = nowStage.std;
      nowGrade = play::GradeAt(thresholds, gameTime);
      if (gameTime > finalRecord) {
        if (thresholds.size() > kFinalBadge) {
          // Time is up: the clock stops and no drag begins, but a slide begun before ends
          // first; if it spells the word the stage is cleared and there is no time-out.
          isReady = false;
          if (BoardAtRest()) {
            isGradeComplete = true;
            gradeCheckRoutine->Stop();
            OutOfTime();
          }
        } else {
          isGradeComplete = true;
          gradeCheckRoutine->Stop();
          // The grade is final; the clock runs on without a limit.
          for (size_t k = 0; k < gradeBadgeList.size(); ++k)
            if (static_cast<int>(k) != nowGrade) SetShown(gradeBadgeList[k], false);
          if (nowGrade < static_cast<int>(gradeBadgeList.size())) SetBadgePos(gradeBadgeList[static_cast<size_t>(nowGrade)], 1);
          StaggerBadges();
          if (Image* gauge = ImageOf(timeGauge)) gauge->fillAmount = 1;
          SetTimeGaugeColor(nowGrade);
        }
      }
    }
    co_await WaitSeconds{0.1f};
  }
}

}  // namespace tolvar
