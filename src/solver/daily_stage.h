#pragma once
// The daily stage, made from its date alone: everything it draws comes from the date through
// the generator's own seeded randomness, so a date gives the same board on every run and
// every machine. Its band rises over the week (Monday easy, Sunday hard) on the boards of
// later stage groups, and its optimum is proven.
#include <optional>
#include <string_view>

#include "records/entity.h"
#include "solver/generator.h"

namespace tolvar::solver {

// What a weekday's stage is authored to (0 Monday to 6 Sunday): the stage group whose boards
// it takes the shape of, and its band of optimal drags.
struct DailyPlan {
  int group = 0;
  Band band;
  int maxRows = 0;  // of the group's shapes, those of no more rows
};
DailyPlan DailyPlanOf(int weekday);

// The stage of a date "YYYY-MM-DD", without its board (the backend's to fill); nothing for
// a malformed date, or in the unlikely case that no attempt is proven within the limits.
std::optional<Entity::Daily> MakeDailyStage(std::string_view date);

}  // namespace tolvar::solver
