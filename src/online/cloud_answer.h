#pragma once
// A cloud answer read as the record the caller expects. An answer that is not that record
// counts as a failed call, so no half-read record ever replaces a good one.
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "records/entity_json.h"

namespace tolvar::online {

// A function's refusal of this type; every cloud client reports one as "Type: message".
inline bool IsRefusal(const CloudAnswer& answer, std::string_view type) {
  return !answer.ok && answer.error.size() > type.size() && answer.error.compare(0, type.size(), type) == 0 &&
         answer.error[type.size()] == ':';
}

template <class T>
std::optional<T> ReadAnswer(const CloudAnswer& answer, std::string& why) {
  if (!answer.ok) return (why = answer.error, std::nullopt);
  if (answer.body.empty()) return (why = "the answer is empty", std::nullopt);
  Decoded<T> decoded = FromJson<T>(answer.body);
  if (!decoded) return (why = decoded.error, std::nullopt);
  return std::move(decoded.value);
}

}  // namespace tolvar::online
