#pragma once
// The daily stage as the game and its backend both know it: one stage per UTC date, the
// same for every player, asked of the function tolvar-daily; its dates and its board.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/func.h"

namespace tolvar {

inline constexpr std::string_view FUNCTION_DAILY = "tolvar-daily";
inline constexpr std::string_view DAILY_ACTION_STAGE = "stage";    // the date's stage and its board
inline constexpr std::string_view DAILY_ACTION_RECORD = "record";  // a time on the date's board

// Days since 1970-01-01 (UTC) of a date written "YYYY-MM-DD"; nothing for any other text or
// a day the calendar does not have.
std::optional<std::int64_t> DayOfDate(std::string_view date);
// The date of such a day, "YYYY-MM-DD".
std::string DateOfDay(std::int64_t day);
// The UTC day of a Unix time, and the seconds from it to the next day's start.
std::int64_t DayOfUnixTime(std::int64_t unixSeconds);
std::int64_t SecondsToNextDay(std::int64_t unixSeconds);
// 0 for a Monday up to 6 for a Sunday.
int WeekdayOf(std::int64_t day);

// The leaderboard board of a date's stage: "daily:2026-12-24"; and the date of such a board.
std::string DailyBoardName(std::string_view date);
std::optional<std::string_view> DateOfDailyBoard(std::string_view board);

// The calls: the date's stage with its board; a time on that board (`scr` as ScoreText
// writes it) with the play's drags (empty: none sent; play_proof.h).
InvokeRequest DailyStageRequest(std::string_view uid, std::string_view date);
InvokeRequest DailyRecordRequest(std::string_view uid, std::string_view date, std::string_view scr,
                                 std::string_view drags);

}  // namespace tolvar
