/*
 * Validates nicknames and derives a case-insensitive key from them, both on code points decoded
 * from UTF-8. CheckNick reports the first rule broken, in the order encoding, length, control
 * characters. NickKey folds each code point and encodes it again, so nicks that differ only in the
 * case of covered letters share a key.
 */
#include "backend/nickname_rules.h"

#include <vector>

namespace tolvar {
namespace {

// Decodes UTF-8 into code points; nothing for a malformed or overlong sequence.
std::optional<std::vector<char32_t>> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Zero marks a byte that cannot start a sequence: a continuation byte, or F8 and above.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4.
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    // Indexed by length, the smallest point that needs it: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < SMALLEST[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    points.push_back(point);
    i += length;
  }
  return points;
}

void AppendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

char32_t FoldCase(char32_t point) {
  // 0xD7 is the multiplication sign; adding 0x20 would turn it into the division sign.
  if ((point >= U'A' && point <= U'Z') || (point >= 0xC0 && point <= 0xDE && point != 0xD7)) return point + 0x20;
  if (point >= 0x391 && point <= 0x3A9 && point != 0x3A2) return point + 0x20;  // Greek
  if (point >= 0x410 && point <= 0x42F) return point + 0x20;                    // Cyrillic
  if (point >= 0x400 && point <= 0x40F) return point + 0x50;
  return point;
}

}  // namespace

std::optional<NickProblem> CheckNick(std::string_view nick) {
  const auto points = CodePoints(nick);
  if (!points) return NickProblem::NotUtf8;
  // Counts code points, not bytes, so a letter with a separate combining accent counts as two.
  if (points->size() < NICK_MIN_CHARACTERS || points->size() > NICK_MAX_CHARACTERS) return NickProblem::Length;
  for (const char32_t point : *points) {
    if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) return NickProblem::ControlCharacter;
  }
  return std::nullopt;
}

std::string NickKey(std::string_view nick) {
  std::string key;
  // Malformed text yields an empty key, so different malformed nicks would share it; CheckNick
  // tells them apart from valid ones.
  for (const char32_t point : CodePoints(nick).value_or(std::vector<char32_t>())) AppendUtf8(key, FoldCase(point));
  return key;
}

}  // namespace tolvar
