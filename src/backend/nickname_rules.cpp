#include "backend/nickname_rules.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tolvar {
namespace {

struct Range {
  char32_t first, last;
};

bool InRanges(char32_t point, const auto& ranges) {
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [point](const Range& r) { return point >= r.first && point <= r.last; });
}

// Characters that show nothing or change how the text around them is shown: format and
// direction controls (Unicode's Cf), fillers that draw as blank letters, the combining
// grapheme joiner and Khmer's invisible vowels.
constexpr Range INVISIBLE[] = {
    {0xAD, 0xAD},       {0x34F, 0x34F},     {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},
    {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x2800, 0x2800},
    {0x3164, 0x3164},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// Spaces, and marks that draw only on the character before them: allowed, but no name of
// them alone shows anything.
constexpr Range BLANK[] = {
    {0x20, 0x20},     {0xA0, 0xA0},     {0x300, 0x36F},   {0x1680, 0x1680}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x20D0, 0x20FF}, {0x3000, 0x3000},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

// The service's own names: no player's nickname may read as one of them.
constexpr std::string_view RESERVED[] = {"admin", "administrator", "moderator", "official", "player",
                                         "service", "support", "system", "tolvar"};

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

// The Latin letter a Greek, Cyrillic, fullwidth or accented letter passes for, lower case;
// the character itself when it passes for none.
char32_t LatinLookAlike(char32_t point) {
  struct LookAlike {
    char32_t point;
    char latin;
  };
  static constexpr LookAlike LOOK_ALIKES[] = {
      {0x391, 'a'}, {0x392, 'b'}, {0x395, 'e'}, {0x396, 'z'}, {0x397, 'h'}, {0x399, 'i'}, {0x39A, 'k'},
      {0x39C, 'm'}, {0x39D, 'n'}, {0x39F, 'o'}, {0x3A1, 'p'}, {0x3A4, 't'}, {0x3A5, 'y'}, {0x3A7, 'x'},
      {0x3B1, 'a'}, {0x3B5, 'e'}, {0x3B9, 'i'}, {0x3BA, 'k'}, {0x3BD, 'v'}, {0x3BF, 'o'}, {0x3C1, 'p'},
      {0x3C4, 't'}, {0x3C5, 'u'}, {0x3C7, 'x'}, {0x405, 's'}, {0x406, 'i'}, {0x408, 'j'}, {0x410, 'a'},
      {0x412, 'b'}, {0x415, 'e'}, {0x41A, 'k'}, {0x41C, 'm'}, {0x41D, 'h'}, {0x41E, 'o'}, {0x420, 'p'},
      {0x421, 'c'}, {0x422, 't'}, {0x423, 'y'}, {0x425, 'x'}, {0x430, 'a'}, {0x432, 'b'}, {0x435, 'e'},
      {0x43A, 'k'}, {0x43C, 'm'}, {0x43D, 'h'}, {0x43E, 'o'}, {0x440, 'p'}, {0x441, 'c'}, {0x442, 't'},
      {0x443, 'y'}, {0x445, 'x'}, {0x450, 'e'}, {0x451, 'e'}, {0x455, 's'}, {0x456, 'i'}, {0x457, 'i'},
      {0x458, 'j'}, {0x4BB, 'h'}, {0x4CF, 'l'}, {0x501, 'd'}, {0x51B, 'q'}, {0x51D, 'w'},
  };
  if (point >= 0xFF01 && point <= 0xFF5E) point -= 0xFEE0;  // fullwidth forms
  if (point < 0x80) return point >= 'A' && point <= 'Z' ? point + 0x20 : point;
  static constexpr std::string_view LATIN1 = "aaaaaaaceeeeiiiidnooooo/ouuuuyty";  // from U+00E0
  if (point >= 0xC0 && point <= 0xFF && point != 0xD7 && point != 0xDF && point != 0xF7) {
    return static_cast<unsigned char>(LATIN1[(point | 0x20) - 0xE0]);
  }
  const auto found = std::find_if(std::begin(LOOK_ALIKES), std::end(LOOK_ALIKES),
                                  [point](const LookAlike& l) { return l.point == point; });
  return found == std::end(LOOK_ALIKES) ? point : static_cast<char32_t>(found->latin);
}

// What a name reads as to the eye: its letters and digits as the Latin letters they pass for,
// without the digits that end it, so "Аd_m1n 01" reads "admln" as "admin" does.
std::string Skeleton(const std::vector<char32_t>& points) {
  std::string text;
  for (const char32_t point : points) {
    const char32_t latin = LatinLookAlike(point);
    if ((latin >= 'a' && latin <= 'z') || (latin >= '0' && latin <= '9')) text += static_cast<char>(latin);
  }
  while (!text.empty() && text.back() >= '0' && text.back() <= '9') text.pop_back();
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> SHAPES = {{
      {"rn", "m"}, {"vv", "w"}, {"0", "o"}, {"1", "l"}, {"i", "l"}, {"3", "e"}, {"4", "a"}, {"5", "s"}, {"7", "t"},
  }};
  for (const auto& [from, to] : SHAPES) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

bool IsReserved(const std::vector<char32_t>& points) {
  const std::string skeleton = Skeleton(points);
  return std::any_of(std::begin(RESERVED), std::end(RESERVED), [&](std::string_view name) {
    return skeleton == Skeleton(std::vector<char32_t>(name.begin(), name.end()));
  });
}

}  // namespace

std::optional<NickProblem> CheckNick(std::string_view nick, std::string_view generatedName) {
  const auto points = CodePoints(nick);
  if (!points) return NickProblem::NotUtf8;
  if (points->size() < NICK_MIN_CHARACTERS || points->size() > NICK_MAX_CHARACTERS) return NickProblem::Length;
  for (const char32_t point : *points) {
    if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) return NickProblem::ControlCharacter;
  }
  if (std::any_of(points->begin(), points->end(), [](char32_t p) { return InRanges(p, INVISIBLE); })) {
    return NickProblem::InvisibleCharacter;
  }
  if (std::all_of(points->begin(), points->end(), [](char32_t p) { return InRanges(p, BLANK); })) {
    return NickProblem::NoVisibleCharacter;
  }
  if (IsReserved(*points) && (generatedName.empty() || nick != generatedName)) return NickProblem::Reserved;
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
