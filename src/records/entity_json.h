#pragma once
// JSON of the records by field name. Reading is strict: text that is not JSON (or not
// UTF-8), a missing declared key or a value of the wrong kind fails with the path of the
// offending value and never yields a half-filled record. Undeclared keys are ignored.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/entity.h"

namespace tolvar {

// Why a JSON value could not become a record, e.g. "stageList[3].my: missing key".
class RecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T>
struct Decoded {
  std::optional<T> value;
  std::string error;
  explicit operator bool() const { return value.has_value(); }
};

// Any record type of Entity.
template <class T>
nlohmann::json ToJsonValue(const T& record);
template <class T>
T FromJsonValue(const nlohmann::json& value);  // throws RecordError

template <class T>
std::string ToJson(const T& record) {
  return ToJsonValue(record).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class T>
Decoded<T> FromJson(std::string_view text) {
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {  // also numbers too large for any type
    return {std::nullopt, std::string("not valid JSON: ") + error.what()};
  }
  try {
    return {FromJsonValue<T>(value), {}};
  } catch (const RecordError& error) {
    return {std::nullopt, error.what()};
  }
}

// A single-precision value as the JSON number of its shortest text, so 12.3f travels as
// 12.3 rather than the digits of its widened double.
nlohmann::json FloatToJson(float value);

}  // namespace tolvar
