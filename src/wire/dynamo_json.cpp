#include "wire/dynamo_json.h"

#include <stdexcept>

namespace tolvar {
namespace {

using nlohmann::json;

json ToValue(const json& value) {
  switch (value.type()) {
    case json::value_t::string: return {{"S", value}};
    case json::value_t::boolean: return {{"BOOL", value}};
    case json::value_t::null: return {{"NULL", true}};
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return {{"N", value.dump()}};
    case json::value_t::array: {
      json list = json::array();
      for (const json& element : value) list.push_back(ToValue(element));
      return {{"L", list}};
    }
    case json::value_t::object: return {{"M", ToAttributeValues(value)}};
    default: throw std::invalid_argument("item: a value of no JSON type");
  }
}

json FromValue(const std::string& name, const json& value) {
  if (!value.is_object() || value.size() != 1) {
    throw std::invalid_argument(name + ": expected an attribute value with one type key");
  }
  const auto [type, inner] = *value.items().begin();  // a copy: the proxy dies with this line
  if (type == "S" && inner.is_string()) return inner;
  if (type == "N" && inner.is_string()) {
    json number = json::parse(inner.get<std::string>(), nullptr, false);
    if (!number.is_number()) throw std::invalid_argument(name + ": N is not a number");
    return number;
  }
  if (type == "BOOL" && inner.is_boolean()) return inner;
  if (type == "NULL") return nullptr;
  if (type == "L" && inner.is_array()) {
    json list = json::array();
    for (const json& element : inner) list.push_back(FromValue(name, element));
    return list;
  }
  if (type == "M" && inner.is_object()) return FromAttributeValues(inner);
  throw std::invalid_argument(name + ": attribute type " + type + " is not supported");
}

}  // namespace

json ToAttributeValues(const json& plainItem) {
  if (!plainItem.is_object()) throw std::invalid_argument("item: expected a JSON object");
  json values = json::object();
  for (const auto& [name, value] : plainItem.items()) values[name] = ToValue(value);
  return values;
}

json FromAttributeValues(const json& attributeValues) {
  if (!attributeValues.is_object()) throw std::invalid_argument("item: expected an object of attribute values");
  json plain = json::object();
  for (const auto& [name, value] : attributeValues.items()) plain[name] = FromValue(name, value);
  return plain;
}

}  // namespace tolvar
