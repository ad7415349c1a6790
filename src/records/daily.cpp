#include "records/daily.h"

#include <charconv>

#include "records/play_proof.h"

namespace tolvar {

namespace {

constexpr std::string_view DAILY_BOARD_PREFIX = "daily:";
constexpr std::int64_t SECONDS_PER_DAY = 86400;

// The proleptic Gregorian calendar in days, after H. Hinnant's civil-date algorithms: eras of
// 400 years (146097 days) counted from 0000-03-01, so the leap day ends each year.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years start in March here, so January and February count to the year before.
  y -= m <= 2;
  // The shift makes negative years round down: year -1 falls in era -1, not era 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Months count from March as 0, and the fraction gives the days before a month: April is 1, and
  // 155 / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The constant is the day count from 0000-03-01 to 1970-01-01, so that the latter comes out as
  // 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before the division. On the era's last day, 146096, this gives 145999
  // / 365 = 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // Values 0 to 9 are March to December; 10 and 11 are January and February, for which the return
  // adds the year back.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

std::optional<unsigned> Digits(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string TwoDigits(unsigned n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

}  // namespace

std::optional<std::int64_t> DayOfDate(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (date[i] < '0' || date[i] > '9') return std::nullopt;
  const auto y = Digits(date.substr(0, 4)), m = Digits(date.substr(5, 2)), d = Digits(date.substr(8, 2));
  if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1) return std::nullopt;
  // The day has no upper check before this: 2023-02-30 is computed as 2023-03-02, and the month
  // read back, 3, gives it away.
  const std::int64_t day = DaysFromCivil(*y, *m, *d);
  // A day past its month's end comes out in the next month: not a date of the calendar.
  if (CivilFromDays(day).month != *m) return std::nullopt;
  return day;
}

std::string DateOfDay(std::int64_t day) {
  const Civil c = CivilFromDays(day);
  std::string year = std::to_string(c.year);
  while (year.size() < 4) year.insert(year.begin(), '0');
  return year + "-" + TwoDigits(c.month) + "-" + TwoDigits(c.day);
}

std::int64_t DayOfUnixTime(std::int64_t unixSeconds) {
  // Rounds down before 1970 too: second -1 gives -(86400 / 86400) = -1, where plain division would
  // give 0.
  return unixSeconds >= 0 ? unixSeconds / SECONDS_PER_DAY : -((-unixSeconds + SECONDS_PER_DAY - 1) / SECONDS_PER_DAY);
}

std::int64_t SecondsToNextDay(std::int64_t unixSeconds) {
  return (DayOfUnixTime(unixSeconds) + 1) * SECONDS_PER_DAY - unixSeconds;
}

// 1970-01-01 was a Thursday.
int WeekdayOf(std::int64_t day) { return static_cast<int>(((day + 3) % 7 + 7) % 7); }

std::string DailyBoardName(std::string_view date) { return std::string(DAILY_BOARD_PREFIX) + std::string(date); }

std::optional<std::string_view> DateOfDailyBoard(std::string_view board) {
  if (!board.starts_with(DAILY_BOARD_PREFIX)) return std::nullopt;
  return board.substr(DAILY_BOARD_PREFIX.size());
}

namespace {

InvokeRequest DailyRequest(std::string_view action, std::string_view uid, std::string_view date) {
  return {std::string(FUNCTION_DAILY), R"({"action":")" + std::string(action) + R"(","uid":")" + Func::EscapeJson(uid) +
                                           R"(","date":")" + Func::EscapeJson(date) + R"("})"};
}

}  // namespace

InvokeRequest DailyStageRequest(std::string_view uid, std::string_view date) {
  return DailyRequest(DAILY_ACTION_STAGE, uid, date);
}

InvokeRequest DailyRecordRequest(std::string_view uid, std::string_view date, std::string_view scr,
                                 std::string_view drags) {
  InvokeRequest request = DailyRequest(DAILY_ACTION_RECORD, uid, date);
  request.payload.pop_back();
  request.payload += R"(,"scr":")" + Func::EscapeJson(scr) + R"("})";
  if (!drags.empty()) AddDrags(request, drags);
  return request;
}

}  // namespace tolvar
