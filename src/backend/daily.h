#pragma once
// The daily stage on the backend's side (tolvar-daily): one stage per UTC date, made once
// by the generator the programs hand in, and kept in the table as a service item, so that
// every backend over one store serves the same board.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "backend/store.h"
#include "records/entity.h"

namespace tolvar {

// Makes the stage of a date "YYYY-MM-DD" (without its board); nothing when it makes none.
using DailyStageMaker = std::function<std::optional<Entity::Daily>(const std::string& date)>;

// Whether calls may ask for a date: the backend's own UTC day and the one on either side (a
// device's clock and time zone may stand a day off), so no call makes the stages of days
// nobody plays.
bool IsServedDate(std::string_view date, std::int64_t nowUnixSeconds);
// Whether it is that date now somewhere on Earth (clocks run from UTC-12 to UTC+14): a time
// on its board may be believed only then.
bool IsPlayableDate(std::string_view date, std::int64_t nowUnixSeconds);

// The stages of the dates served, each read from the table or, the first time, made and
// stored: of backends that make a date's stage at once, the first to store it wins and they
// all serve its board. One backend makes a date once, however many calls ask at once.
class DailyStages {
 public:
  DailyStages(TableStore& table, DailyStageMaker make) : table_(table), make_(std::move(make)) {}
  std::optional<Entity::Daily> Of(const std::string& date);

 private:
  TableStore& table_;
  DailyStageMaker make_;
  std::mutex mutex_;
  std::map<std::string, Entity::Daily> known_;  // the dates served lately
};

}  // namespace tolvar
