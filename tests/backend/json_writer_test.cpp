/*
 * Holds the hand-written JSON writer to the output of nlohmann's compact dump, byte for byte, for
 * numbers, strings and nested containers.
 */
#include "backend/json_writer.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/entity_json.h"

namespace tolvar {
namespace {

using nlohmann::json;

// The replace handler turns invalid UTF-8 into U+FFFD; the default one would throw on inputs such
// as "bad\xff".
std::string Dumped(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

TEST(JsonWriter, NumbersAreTheRecordsOwnText) {
  const float numbers[] = {0.0f, -0.0f, 1.0f, 12.3f, 0.1f, 1.0f / 3.0f, 0.0001f, 0.00001f, 7.283e-42f, 1e-45f,
                           123456.7f, 1e6f, 1e15f, 1e16f, 3.4028235e38f, -2.5f, 65.5f, 7.25e-3f,
                           std::numeric_limits<float>::infinity(), std::nanf("")};
  for (const float number : numbers) {
    std::string text;
    AppendFloat(text, number);
    EXPECT_EQ(text, Dumped(FloatToJson(number))) << number;
  }
}

TEST(JsonWriter, StringsAreEscapedAsTheDocumentEscapesThem) {
  // The explicit length 5 keeps the zero byte and the x after it, which a plain C string would
  // lose.
  const std::string texts[] = {"", "plain", "q\"uote", "back\\slash", "\b\f\n\r\t", std::string("nul\0x", 5), "\x01\x1f\x7f",
                               "\xce\x94\xce\xb5", "\xf0\x9f\x98\x80", "bad\xff", "\xc0\xaf", "\xed\xa0\x80", "cut\xe2\x82",
                               "/slash"};
  for (const std::string& text : texts) {
    EXPECT_EQ(JsonWriter().String(text).text(), Dumped(text)) << text;
  }
}

TEST(JsonWriter, NestedValuesGetTheirCommasAndKeys) {
  JsonWriter out;
  out.BeginObject().Key("a").BeginArray().Integer(1).Float(2.5f).BeginObject().EndObject().BeginArray().EndArray().EndArray();
  out.Key("b").String("x").Key("c").BeginObject().Key("d").Integer(-7).EndObject().EndObject();
  // nlohmann's objects dump their keys in sorted order, so the writer's keys must be written
  // alphabetically to match.
  EXPECT_EQ(out.text(), Dumped(json::parse(R"({"a":[1,2.5,{},[]],"b":"x","c":{"d":-7}})")));
}

}  // namespace
}  // namespace tolvar
