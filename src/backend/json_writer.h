#pragma once
// JSON written straight into text, for answers too large to build as a document first
// (the leaderboard's 220 boards). Writes what the records' JSON writes for the same
// values: keys in the order given (give them sorted, as a document keeps them), strings
// escaped the same way, single-precision numbers as their shortest text.
#include <cstdint>
#include <string>
#include <string_view>

namespace tolvar {

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view text);
  JsonWriter& Integer(std::int64_t number);
  JsonWriter& Float(float number);

  const std::string& text() const { return text_; }
  std::string Take() { return std::move(text_); }

 private:
  void BeforeValue();

  std::string text_;
  bool first_ = true;  // no value yet in the open object or array
};

// `number` as the records' JSON writes it: the double of its shortest single-precision
// text, as the document prints doubles.
void AppendFloat(std::string& text, float number);

}  // namespace tolvar
