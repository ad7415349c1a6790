/*
 * Converts colours to and from hexadecimal text with one byte per channel, so a round trip may
 * change a component slightly.
 */
#include "platform/color.h"

#include <cmath>
#include <cstdio>

namespace tolvar {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<Color> Color::FromHtml(std::string_view text) {
  // Length 7 or 9 leaves whole digit pairs after '#', so text[i + 1] stays in range.
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return std::nullopt;
  // With six digits the loop never reaches parts[3], and alpha stays 1.
  float parts[4] = {1, 1, 1, 1};
  for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    parts[k] = float(hi * 16 + lo) / 255.0f;
  }
  return Color{parts[0], parts[1], parts[2], parts[3]};
}

std::string Color::ToHtml() const {
  // Clamped before scaling: 1.5 gives FF, and 0.5 gives 127.5, rounded to 128 or 80.
  auto byte = [](float v) { return int(std::lround(std::fmin(1.f, std::fmax(0.f, v)) * 255)); };
  char out[10];
  std::snprintf(out, sizeof out, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
  return out;
}

}  // namespace tolvar
