#include "backend/daily.h"

#include "backend/backend.h"
#include "records/daily.h"
#include "records/entity_json.h"

namespace tolvar {

namespace {

constexpr std::size_t KNOWN_DATES = 4;  // today, the days either side, and one just past
constexpr std::int64_t SECONDS_PER_DAY = 86400;
constexpr std::int64_t EARLIEST_OFFSET_SECONDS = 14 * 3600;  // UTC+14 begins a date first
constexpr std::int64_t LATEST_OFFSET_SECONDS = 12 * 3600;    // UTC-12 ends it last

}  // namespace

bool IsServedDate(std::string_view date, std::int64_t nowUnixSeconds) {
  const auto day = DayOfDate(date);
  if (!day) return false;
  const std::int64_t today = DayOfUnixTime(nowUnixSeconds);
  return *day >= today - 1 && *day <= today + 1;
}

bool IsPlayableDate(std::string_view date, std::int64_t nowUnixSeconds) {
  const auto day = DayOfDate(date);
  if (!day) return false;
  const std::int64_t begins = *day * SECONDS_PER_DAY - EARLIEST_OFFSET_SECONDS;
  const std::int64_t ends = (*day + 1) * SECONDS_PER_DAY + LATEST_OFFSET_SECONDS;
  return nowUnixSeconds >= begins && nowUnixSeconds < ends;
}

std::optional<Entity::Daily> DailyStages::Of(const std::string& date) {
  std::lock_guard lock(mutex_);
  if (const auto known = known_.find(date); known != known_.end()) return known->second;
  std::optional<Entity::Daily> stage;
  const std::string ctg = DailyBoardName(date);  // the service's item of a date: named as its board
  if (const auto stored = table_.GetItem(ADMIN_UID, ctg)) {
    if (Decoded<Entity::Daily> read = FromJson<Entity::Daily>(stored->attributes)) stage = std::move(read.value);
  }
  if (!stage && make_) {
    stage = make_(date);
    // Written only where none is yet; a backend that lost the race serves the stored one.
    if (stage && !table_.PutItem(ADMIN_UID, ctg, ToJson(*stage), 0)) {
      const auto stored = table_.GetItem(ADMIN_UID, ctg);
      Decoded<Entity::Daily> read = stored ? FromJson<Entity::Daily>(stored->attributes) : Decoded<Entity::Daily>{};
      if (read) stage = std::move(read.value);
    }
  }
  if (!stage) return std::nullopt;
  if (known_.size() >= KNOWN_DATES) known_.erase(known_.begin());  // the earliest date
  known_[date] = *stage;
  return stage;
}

}  // namespace tolvar
