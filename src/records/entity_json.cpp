/*
 * Converts the records of Entity to JSON and back from a single list of their fields. Both
 * directions walk that list, the template Fields, with a visitor: ToJsonValue writes each member
 * through ToValue, while ReadRecord finds each key and parses it with the Read overload for the
 * member's type. Nested records and lists recurse the same way. A missing key, a wrong type or a
 * number out of range throws RecordError with the path of the bad value, and keys that no field
 * names are ignored.
 */
#include "records/entity_json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace tolvar {
namespace {

using nlohmann::json;

// Grows the path used in error texts: "stageList[0].my" and "rank" give "stageList[0].my.rank". At
// the root the path is empty, and no leading dot is written.
std::string At(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

const json& Member(const json& object, std::string_view key, const std::string& path) {
  const auto found = object.find(key);
  // Every field is required; an absent key is not filled with the member's default.
  if (found == object.end()) throw RecordError(At(path, key) + ": missing key");
  return *found;
}

void ExpectObject(const json& value, const std::string& path) {
  if (!value.is_object()) throw RecordError((path.empty() ? "answer" : path) + ": expected an object");
}

void Read(const json& value, const std::string& path, std::string& out) {
  if (!value.is_string()) throw RecordError(path + ": expected a string");
  out = value.get<std::string>();
}

void Read(const json& value, const std::string& path, std::int32_t& out) {
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  if (!value.is_number()) throw RecordError(path + ": expected a number");
  const double number = value.get<double>();
  // The range is tested before the cast, since converting a double outside it to an integer is
  // undefined. 5.0 is accepted as 5, while 5.5 is refused.
  if (number != std::floor(number) || number < low || number > high) {
    throw RecordError(path + ": expected a 32-bit integer");
  }
  out = static_cast<std::int32_t>(number);
}

void Read(const json& value, const std::string& path, float& out) {
  if (!value.is_number()) throw RecordError(path + ": expected a number");
  const double number = value.get<double>();
  // A finite double can still be too large for a float: 1e39 becomes infinity and is refused. Lost
  // precision is accepted.
  if (!std::isfinite(static_cast<float>(number))) throw RecordError(path + ": number out of range");
  out = static_cast<float>(number);
}

// Declared ahead because the two need each other: Read calls it for a nested record, and its body
// calls Read for each field.
template <class T>
T ReadRecord(const json& value, const std::string& path);

template <class T>
void Read(const json& value, const std::string& path, T& out) {
  out = ReadRecord<T>(value, path);
}

// For a vector this overload is more specialised than the one above and wins, so ReadRecord is
// left with record types.
template <class T>
void Read(const json& value, const std::string& path, std::vector<T>& out) {
  if (!value.is_array()) throw RecordError(path + ": expected an array");
  out.clear();
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    T element{};
    Read(value[i], path + "[" + std::to_string(i) + "]", element);
    out.push_back(std::move(element));
  }
}

json ToValue(const std::string& text) { return text; }
json ToValue(std::int32_t number) { return number; }
json ToValue(float number) { return FloatToJson(number); }
template <class T>
json ToValue(const T& record) {
  return ToJsonValue(record);
}
template <class T>
json ToValue(const std::vector<T>& list) {
  // Starting from an array makes an empty list come out as [] and not as null.
  json array = json::array();
  for (const T& element : list) array.push_back(ToValue(element));
  return array;
}

// The fields of each record once, in declaration order: visit(name, member) per field.
template <class Self, class Visit>
void Fields(Self& r, Visit visit) {
  using T = std::remove_const_t<Self>;
  // Only the branch for T is compiled, which is needed because the others name members that T does
  // not have.
  if constexpr (std::is_same_v<T, Entity::ServiceInfo>) {
    visit("uid", r.uid), visit("ctg", r.ctg), visit("version", r.version);
  } else if constexpr (std::is_same_v<T, Entity::Record>) {
    visit("uid", r.uid), visit("ctg", r.ctg), visit("nick", r.nick), visit("scr", r.scr);
  } else if constexpr (std::is_same_v<T, Entity::Info> || std::is_same_v<T, Entity::User>) {
    visit("uid", r.uid), visit("ctg", r.ctg), visit("nick", r.nick);
    visit("ham", r.ham), visit("clk", r.clk), visit("swt", r.swt), visit("mix", r.mix);
    visit("coin", r.coin), visit("life", r.life), visit("star", r.star), visit("pgs", r.pgs);
    visit("grd", r.grd), visit("hdt", r.hdt), visit("isNkCg", r.isNkCg);
  } else if constexpr (std::is_same_v<T, Entity::Top>) {
    visit("nick", r.nick), visit("score", r.score);
  } else if constexpr (std::is_same_v<T, Entity::My>) {
    visit("rank", r.rank), visit("score", r.score), visit("grade", r.grade), visit("preGrade", r.preGrade);
  } else if constexpr (std::is_same_v<T, Entity::Stage>) {
    visit("boardName", r.boardName), visit("count", r.count), visit("top", r.top), visit("my", r.my);
    visit("std", r.std);
  } else if constexpr (std::is_same_v<T, Entity::LeaderBoard>) {
    visit("stageList", r.stageList);
  } else if constexpr (std::is_same_v<T, Entity::Daily>) {
    visit("date", r.date), visit("word", r.word), visit("rows", r.rows), visit("drags", r.drags);
    visit("solution", r.solution), visit("generator", r.generator), visit("board", r.board);
  } else {
    // Any other type stops the build here, so a new record needs its own branch above.
    static_assert(std::is_same_v<T, Entity::Result>, "not a record of Entity");
    visit("code", r.code), visit("msg", r.msg), visit("data", r.data);
  }
}

template <class T>
T ReadRecord(const json& value, const std::string& path) {
  ExpectObject(value, path);
  T record{};
  Fields(record, [&](const char* key, auto& member) { Read(Member(value, key, path), At(path, key), member); });
  return record;
}

}  // namespace

json FloatToJson(float value) {
  char text[32];
  // Writes the shortest decimal that reads back as the same float, then parses it as a double.
  // 0.1f is stored as 0.1, where widening it directly would give 0.10000000149011612. The buffer
  // leaves room for the terminator that strtod needs.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

template <class T>
json ToJsonValue(const T& record) {
  json object = json::object();
  Fields(record, [&](const char* key, const auto& member) { object[key] = ToValue(member); });
  return object;
}

template <class T>
T FromJsonValue(const json& value) {
  return ReadRecord<T>(value, std::string());
}

#define TOLVAR_RECORD_JSON(T)                   \
  template json ToJsonValue<T>(const T&); \
  template T FromJsonValue<T>(const json&);
// The templates are defined in this source file, so other files can link only against the types
// instantiated here; a new record needs a line as well.
TOLVAR_RECORD_JSON(Entity::ServiceInfo)
TOLVAR_RECORD_JSON(Entity::Record)
TOLVAR_RECORD_JSON(Entity::Info)
TOLVAR_RECORD_JSON(Entity::User)
TOLVAR_RECORD_JSON(Entity::Top)
TOLVAR_RECORD_JSON(Entity::My)
TOLVAR_RECORD_JSON(Entity::Stage)
TOLVAR_RECORD_JSON(Entity::LeaderBoard)
TOLVAR_RECORD_JSON(Entity::Result)
TOLVAR_RECORD_JSON(Entity::Daily)
#undef TOLVAR_RECORD_JSON

}  // namespace tolvar
