#pragma once
// The arithmetic of one play, as plain functions: grades against a board's thresholds, the
// clock value at which the grade settles, where the badges sit on the gauge, the bonus
// seconds, the clear reward, the best-grade stars and when a lost life restarts the refill.
#include <optional>
#include <string>
#include <vector>

namespace tolvar::play {

// A board's thresholds: ascending seconds, at most four in use; empty when it has none yet.
using Thresholds = std::vector<float>;

// The clock value past which the grade is settled: the last threshold plus a fifth of it,
// but at least five seconds more; 0 for a board without thresholds.
float FinalRecordFor(const Thresholds& thresholds);

// How many thresholds the clock has reached, at most 3; 0 without thresholds.
int GradeAt(const Thresholds& thresholds, float gameTime);

// Where badge k sits along the gauge, 0 at the start of the drain and 1 at its far end;
// none when the board has no threshold k (the badge is hidden).
std::optional<float> BadgePercentile(const Thresholds& thresholds, int k, float finalRecord);

// Badges of close thresholds would cover each other: given the centres of the shown badges
// along the gauge, their centres moved apart along it, all on the gauge's line: a run of
// badges closer than a badge's width is spread a width apart about the run's middle, in
// their order, and kept within [lowest, highest].
std::vector<float> SpreadBadges(const std::vector<float>& centres, float badgeWidth, float lowest, float highest);

// Free seconds before the graded clock: 20 on boards whose long axis exceeds 9, else 10.
float TimeBonusSeconds(int longAxis);
// Only boards whose long axis exceeds 7 offer the bonus.
bool OffersBonus(int longAxis);

inline constexpr int CLEAR_REWARD_COIN_AMOUNT = 40;
// Coins for a clear: 40 for the first result on a board with a long axis of 6 or more, 20 on
// smaller boards, nothing once the player has a result there.
int ClearRewardCoin(bool firstResult, int longCount);

// Stars of the best grade so far on stage `levelNum` (from 1), from the grade list: 3 − the
// stored grade, or 0 when the stage has never been cleared.
int BestGradeStars(const std::vector<int>& gradeList, int levelNum);

// A loss restarts the refill interval only when it breaks a full set of lives.
bool LossRestartsRefill(int livesBefore);

// "+10sec": the bonus caption shared by the time-out offer, the failure popup's bonus
// restart and the clear popup's bonus next (after its own word).
std::string BonusCaption(const std::string& before, float seconds, const std::string& secondWord);

}  // namespace tolvar::play
