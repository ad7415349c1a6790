#include "play/play_rules.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tolvar::play {

namespace {
constexpr int kWorstGrade = 3;
constexpr int kFullLives = 5;
}  // namespace

float FinalRecordFor(const Thresholds& thresholds) {
  if (thresholds.empty()) return 0;
  const float last = thresholds.back();
  // Up to a last threshold of 25 the five seconds win: 20 gives 25, while 60 gives 60 + 12 = 72.
  return last + std::max(0.2f * last, 5.f);
}

int GradeAt(const Thresholds& thresholds, float gameTime) {
  // A threshold equal to the clock counts as reached: with 10, 20, 30 and a clock of 20, the first
  // one above is at index 2, so the grade is 2. Past four thresholds the index is 4, cut to 3.
  const auto firstAbove = std::find_if(thresholds.begin(), thresholds.end(), [&](float t) { return t > gameTime; });
  return std::min(static_cast<int>(firstAbove - thresholds.begin()), kWorstGrade);
}

std::optional<float> BadgePercentile(const Thresholds& thresholds, int k, float finalRecord) {
  if (k < 0 || k >= static_cast<int>(thresholds.size())) return std::nullopt;
  // The last badge marks where the grade settles, wherever the fourth threshold lies.
  if (k == kWorstGrade) return 1.f;
  const float threshold = thresholds[static_cast<size_t>(k)];
  if (threshold == 0) return 0.f;
  return threshold / finalRecord;
}

std::vector<float> SpreadBadges(const std::vector<float>& centres, float badgeWidth, float lowest, float highest) {
  std::vector<size_t> order(centres.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Left to right; of equal places the later grade's badge goes left, as later grades lie.
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return centres[a] < centres[b] || (centres[a] == centres[b] && a > b); });
  // Runs of badges along the gauge, left to right: each sits a width apart about the mean of
  // its badges' own places, and a run that reaches into the one before joins it.
  struct Run {
    size_t first, count;
    float sum;
    float Start(float width) const { return sum / float(count) - width * float(count - 1) / 2; }
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < order.size(); ++i) {
    runs.push_back({i, 1, centres[order[i]]});
    while (runs.size() > 1) {
      const Run& before = runs[runs.size() - 2];
      const Run& last = runs.back();
      if (before.Start(badgeWidth) + badgeWidth * float(before.count) <= last.Start(badgeWidth)) break;
      runs[runs.size() - 2] = {before.first, before.count + last.count, before.sum + last.sum};
      runs.pop_back();
    }
  }
  std::vector<float> spread(centres.size());
  for (const Run& run : runs) {
    const float room = badgeWidth * float(run.count - 1);
    const float start = std::clamp(run.Start(badgeWidth), lowest, std::max(lowest, highest - room));
    for (size_t k = 0; k < run.count; ++k) spread[order[run.first + k]] = start + badgeWidth * float(k);
  }
  return spread;
}

float TimeBonusSeconds(int longAxis) { return longAxis > 9 ? 20.f : 10.f; }

bool OffersBonus(int longAxis) { return longAxis > 7; }

int ClearRewardCoin(bool firstResult, int longCount) {
  if (!firstResult) return 0;
  return longCount >= 6 ? CLEAR_REWARD_COIN_AMOUNT : CLEAR_REWARD_COIN_AMOUNT / 2;
}

int BestGradeStars(const std::vector<int>& gradeList, int levelNum) {
  if (levelNum < 1 || static_cast<int>(gradeList.size()) < levelNum) return 0;
  // The limits keep a stored grade outside 0 to 3 from giving fewer than no stars or more than
  // three.
  return std::clamp(kWorstGrade - gradeList[static_cast<size_t>(levelNum - 1)], 0, kWorstGrade);
}

bool LossRestartsRefill(int livesBefore) { return livesBefore >= kFullLives; }

std::string BonusCaption(const std::string& before, float seconds, const std::string& secondWord) {
  return before + "+" + std::to_string(static_cast<int>(std::lround(seconds))) + secondWord;
}

}  // namespace tolvar::play
