#include "solver/daily_stage.h"

#include <algorithm>
#include <array>
#include <vector>

#include "records/daily.h"
#include "solver/puzzle.h"

namespace tolvar::solver {

namespace {

constexpr std::array<DailyPlan, 7> kWeek = {{
    {1, {3, 5}, 6}, {2, {4, 6}, 7}, {3, {5, 7}, 7}, {4, {7, 9}, 7}, {5, {8, 10}, 7}, {6, {10, 12}, 8}, {7, {12, 14}, 8},
}};

// Each attempt climbs only so far before the next one starts afresh: a date whose first
// climb stalls is still made within its time.
constexpr int kAttempts = 40;
constexpr int kStepsPerAttempt = 150;
constexpr uint64_t kSolveNodes = 30000, kCheckNodes = 80000;
constexpr uint64_t kDailySeed = 0x7D41'1E57'A6E0'0000ull;

}  // namespace

DailyPlan DailyPlanOf(int weekday) { return kWeek[static_cast<size_t>(weekday % 7)]; }

std::optional<Entity::Daily> MakeDailyStage(std::string_view date) {
  const auto day = DayOfDate(date);
  if (!day) return std::nullopt;
  const DailyPlan daily = DailyPlanOf(WeekdayOf(*day));
  const uint64_t seed = kDailySeed ^ static_cast<uint64_t>(*day);
  // A board a phone shows well: of the group's shapes, those of at most `maxRows` rows.
  std::vector<int> positions;
  for (int p = 0; p < StagesPerGroup(); ++p)
    if (ShapeOf(daily.group * StagesPerGroup() + p).rows <= daily.maxRows) positions.push_back(p);
  const int position = positions[static_cast<size_t>(*day) % positions.size()];
  const int target = (daily.band.lo + daily.band.hi + 1) / 2;
  const StagePlan plan = FreePlan(daily.group, position, target, seed);
  GeneratorLimits limits;
  limits.maxSteps = kStepsPerAttempt;
  limits.solveNodes = kSolveNodes;
  limits.checkNodes = kCheckNodes;
  limits.tolerance = std::max(target - daily.band.lo, daily.band.hi - target);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const auto made = Generate(AttemptOf(plan, attempt), limits);
    if (!made || made->optimum < daily.band.lo || made->optimum > daily.band.hi) continue;
    const auto puzzle = MakePuzzle(made->rows, made->word);
    if (!puzzle) continue;
    Entity::Daily stage;
    stage.date = std::string(date);
    stage.word = made->word;
    stage.rows = made->rows;
    stage.drags = made->optimum;
    stage.solution = EncodeMoves(*puzzle, made->solution);
    stage.generator = kGeneratorVersion;
    return stage;
  }
  return std::nullopt;
}

}  // namespace tolvar::solver
