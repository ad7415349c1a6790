/*
 * Builds JSON text by appending straight to one string, with a single flag deciding where commas
 * go. Values and keys pass through BeforeValue, which writes a comma unless the flag says nothing
 * precedes them at this point. Nesting is not checked: the caller must pair each begin with its
 * end and follow each key with exactly one value.
 */
#include "backend/json_writer.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "records/func.h"

namespace tolvar {
namespace {

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    // Bounds for the second byte only. E0 and F0 raise the low one to bar overlong forms, ED
    // lowers the high one to bar surrogates (ED A0 80 would be U+D800), and F4 stops at U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The length test must come first, as it keeps bytes[i + 1] inside the text.
    if (i + length > size || bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

void AppendString(std::string& out, std::string_view text) {
  if (!IsUtf8(text)) {
    // Rare: let the document's own writer replace what is not UTF-8.
    out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  out += '"';
  Func::AppendEscapedJson(out, text);
  out += '"';
}

}  // namespace

void AppendFloat(std::string& text, float number) {
  if (!std::isfinite(number)) {
    text += "null";
    return;
  }
  // The double that the shortest single-precision text reads as, printed by the
  // document's own number printer (which is not always shortest for such doubles).
  char shortest[32];
  // Widening 0.1f directly would print 0.10000000149011612; going through the text "0.1" gives the
  // double 0.1.
  const char* end = std::to_chars(shortest, shortest + sizeof shortest, number).ptr;
  double widened = 0;
  std::from_chars(shortest, end, widened);
  char printed[64];
  text.append(printed, nlohmann::detail::to_chars(printed, printed + sizeof printed, widened));
}

void JsonWriter::BeforeValue() {
  if (!first_) text_ += ',';
  first_ = false;
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  text_ += '{';
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  text_ += '}';
  // The closed object counts as a value of whatever encloses it, so one flag serves any depth
  // without a stack.
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  text_ += '[';
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  text_ += ']';
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  BeforeValue();
  AppendString(text_, key);
  text_ += ':';
  // Keeps the value after the colon from getting a comma; writing that value clears the flag, so
  // the next key gets one.
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  AppendString(text_, text);
  return *this;
}

JsonWriter& JsonWriter::Integer(std::int64_t number) {
  BeforeValue();
  char digits[24];
  text_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  return *this;
}

JsonWriter& JsonWriter::Float(float number) {
  BeforeValue();
  AppendFloat(text_, number);
  return *this;
}

}  // namespace tolvar
