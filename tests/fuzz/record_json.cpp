// Every answer kind the game decodes: any text either becomes a whole record or is refused
// with a reason, and a decoded record survives its own encoding unchanged.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "records/entity_json.h"

namespace tolvar::fuzz {
namespace {

template <class T>
void DecodeAs(std::string_view text) {
  const Decoded<T> first = FromJson<T>(text);
  if (!first) {
    Check(!first.error.empty(), "a refused record names no reason");
    return;
  }
  const Decoded<T> again = FromJson<T>(ToJson(*first.value));
  Check(again && *again.value == *first.value, "a decoded record changes through its own encoding");
}

}  // namespace
}  // namespace tolvar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvar;
  const std::string_view text = fuzz::AsText(data, size);
  fuzz::DecodeAs<Entity::ServiceInfo>(text);
  fuzz::DecodeAs<Entity::Record>(text);
  fuzz::DecodeAs<Entity::Info>(text);
  fuzz::DecodeAs<Entity::User>(text);
  fuzz::DecodeAs<Entity::Top>(text);
  fuzz::DecodeAs<Entity::My>(text);
  fuzz::DecodeAs<Entity::Stage>(text);
  fuzz::DecodeAs<Entity::LeaderBoard>(text);
  fuzz::DecodeAs<Entity::Result>(text);
  return 0;
}
