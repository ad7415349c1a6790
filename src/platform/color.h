#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tolvar {

// Colour with components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  // "#RRGGBB" or "#RRGGBBAA" (case-insensitive); nothing for anything else.
  static std::optional<Color> FromHtml(std::string_view text);
  std::string ToHtml() const;
  bool operator==(const Color&) const = default;
};

}  // namespace tolvar
