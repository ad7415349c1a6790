/*
 * Builds the name and JSON payload of each cloud function request, and turns times and scores into
 * text and grade lists into text and back. A request builder hands Join its fixed and value pieces
 * in order; Join sends the value pieces through EscapeJson, so a quotation mark in a nick cannot
 * end its JSON string early. Spacing and key order are those of the literals, since no JSON
 * library writes the payloads. No state is kept between calls.
 */
#include "records/func.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace tolvar {
namespace {

constexpr int WORST_GRADE = 3;

// Fixed pieces are copied as they are; every other piece is an escaped value.
struct Piece {
  // Only a view: the text behind it must live until Join returns. The builders see to that by
  // making and joining their pieces in one expression.
  std::string_view text;
  bool isValue;
};

std::string Join(std::initializer_list<Piece> pieces) {
  std::string payload;
  for (const Piece& piece : pieces) payload += piece.isValue ? Func::EscapeJson(piece.text) : std::string(piece.text);
  return payload;
}

Piece Fixed(std::string_view text) { return {text, false}; }
Piece Value(std::string_view text) { return {text, true}; }

}  // namespace

void Func::AppendEscapedJson(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  for (const char c : text) {
    // Compared unsigned below: where char is signed, UTF-8 bytes from 0x80 up are negative and
    // would pass for control characters.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += HEX[byte >> 4];
          out += HEX[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
}

std::string Func::EscapeJson(std::string_view text) {
  std::string escaped;
  // Exact when nothing needs escaping; otherwise the string grows as it is filled.
  escaped.reserve(text.size());
  AppendEscapedJson(escaped, text);
  return escaped;
}

InvokeRequest Func::GetUserRequest(std::string_view uid, std::string_view facebookId) {
  return {std::string(FUNCTION_USER),
          Join({Fixed(R"({"uid" : ")"), Value(uid), Fixed(R"(","facebookId" : ")"), Value(facebookId), Fixed(R"("})")})};
}

InvokeRequest Func::GetUserNameChangeRequest(std::string_view uid, std::string_view nick) {
  return {std::string(FUNCTION_USER_NAME_CHANGE),
          Join({Fixed(R"({"uid" : ")"), Value(uid), Fixed(R"(","nick" : ")"), Value(nick), Fixed(R"("})")})};
}

InvokeRequest Func::GetLeaderBoardRequest(std::string_view uid, std::string_view name) {
  // Joined before escaping, so the whole key is one JSON string: uid u1 and name Ann give u1:Ann.
  const std::string myKey = std::string(uid) + ":" + std::string(name);
  return {std::string(FUNCTION_LEADERBOARD), Join({Fixed(R"({"myKey" : ")"), Value(myKey), Fixed(R"("})")})};
}

InvokeRequest Func::GetScoreToCache_Record(std::string_view uid, std::string_view ctg, std::string_view nick,
                                           std::string_view scr) {
  // The score travels as a quoted string like the other values, so its text reaches the function
  // unchanged.
  return {std::string(FUNCTION_SCORE_TO_CACHE),
          Join({Fixed(R"({"action" : "record","uid" : ")"), Value(uid), Fixed(R"(","ctg" : ")"), Value(ctg),
                Fixed(R"(","nick" : ")"), Value(nick), Fixed(R"(","scr" : ")"), Value(scr), Fixed(R"("})")})};
}

InvokeRequest Func::GetScoreToCache_NameChange(std::string_view uid, std::string_view oldNick,
                                               std::string_view newNick, std::string_view ctgList) {
  return {std::string(FUNCTION_SCORE_TO_CACHE),
          Join({Fixed(R"({"action" : "nameChange","uid" : ")"), Value(uid), Fixed(R"(","oldNick" : ")"),
                Value(oldNick), Fixed(R"(","newNick" : ")"), Value(newNick), Fixed(R"(","ctgList" : ")"),
                Value(ctgList), Fixed(R"("})")})};
}

std::string Func::GetTimeStr(double time, bool isDecimal) {
  // Rounded once to the unit shown, then split, so 59.6 s reads 01:00 and never 00:60; a
  // time at or below zero (a remaining time run out) reads zero.
  const int unitsPerSecond = isDecimal ? 100 : 1;
  // With decimals, 83.456 s becomes 8346 hundredths: 1 minute and a rest of 2346, shown as
  // 01:23.46. NaN fails the comparison and reads zero as well. Minutes are not carried into hours,
  // so 6000 s reads 100:00.
  const long long units = time > 0 ? std::llround(time * unitsPerSecond) : 0;
  const long long minutes = units / (60 * unitsPerSecond), rest = units % (60 * unitsPerSecond);
  char text[64];
  if (isDecimal) {
    std::snprintf(text, sizeof text, "%02lld:%02lld.%02lld", minutes, rest / 100, rest % 100);
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld", minutes, rest);
  }
  return text;
}

std::string Func::ScoreText(float scr) {
  if (scr == 0) return "0";  // also -0
  char text[32];
  // General format drops trailing zeros, so 12.3f gives 12.3, and turns to an exponent from ten
  // million up: 1e+07. to_chars writes no terminating null, hence the string built from the end
  // pointer.
  const auto end = std::to_chars(text, text + sizeof text, scr, std::chars_format::general, 7).ptr;
  return std::string(text, end);
}

std::string Func::GetDeviceId(const DeviceIdSource& device) { return device.UniqueDeviceIdentifier(); }

std::vector<int> Func::StrToList(std::string_view intListStr) {
  std::vector<int> list;
  // Without this return the loop would read one empty piece and give {3} instead of an empty list.
  if (intListStr.empty()) return list;
  while (true) {
    const std::size_t comma = intListStr.find(',');
    const std::string_view piece = intListStr.substr(0, comma);
    int value = WORST_GRADE;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // from_chars stops at the first character it cannot use, so the end is checked too: 1,,2x
    // gives {1, 3, 3}. A number outside int fails the same way.
    if (error != std::errc() || end != piece.data() + piece.size()) value = WORST_GRADE;
    list.push_back(value);
    // Tested after the push, so the piece behind the last comma counts even when empty: 0,1, gives
    // {0, 1, 3}.
    if (comma == std::string_view::npos) break;
    intListStr.remove_prefix(comma + 1);
  }
  return list;
}

std::string Func::ListToStr(const std::vector<int>& intList) {
  std::string text;
  for (std::size_t i = 0; i < intList.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(intList[i]);
  }
  return text;
}

}  // namespace tolvar
