#pragma once
// Items as plain JSON objects (what the game and the backend read) and as DynamoDB
// attribute values ({"S":"text"}, {"N":"12.5"}, ...).
#include <nlohmann/json.hpp>

namespace tolvar {

// Throws std::invalid_argument for a value DynamoDB cannot hold (a non-object item).
nlohmann::json ToAttributeValues(const nlohmann::json& plainItem);
// Throws std::invalid_argument naming the attribute whose value is not a known type.
nlohmann::json FromAttributeValues(const nlohmann::json& attributeValues);

}  // namespace tolvar
