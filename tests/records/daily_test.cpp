#include <gtest/gtest.h>

#include "records/daily.h"

namespace tolvar {
namespace {

TEST(DailyDatesTest, DatesAreDaysOfTheCalendarBothWays) {
  struct Case {
    const char* date;
    std::int64_t day;
    int weekday;  // 0 Monday
  };
  for (const Case c : {Case{"1970-01-01", 0, 3}, {"2000-02-29", 11016, 1}, {"2026-12-24", 20811, 3},
                       {"2026-12-28", 20815, 0}, {"2027-01-03", 20821, 6}, {"1969-12-31", -1, 2}}) {
    EXPECT_EQ(DayOfDate(c.date), c.day) << c.date;
    EXPECT_EQ(DateOfDay(c.day), c.date);
    EXPECT_EQ(WeekdayOf(c.day), c.weekday) << c.date;
  }
  for (const char* bad : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-04-31", "2026-4-01", "26-12-24",
                          "2026/12/24", "2026-12-24 ", "", "2026-12-2x"})
    EXPECT_EQ(DayOfDate(bad), std::nullopt) << bad;
  EXPECT_EQ(DayOfUnixTime(1700000000), *DayOfDate("2023-11-14"));
  EXPECT_EQ(DayOfUnixTime(-1), -1);
  // The next puzzle's wait: a whole day at midnight, one second just before it.
  EXPECT_EQ(SecondsToNextDay(1767225600), 86400);
  EXPECT_EQ(SecondsToNextDay(1767225599), 1);
  EXPECT_EQ(SecondsToNextDay(-1), 1);
}

}  // namespace
}  // namespace tolvar
