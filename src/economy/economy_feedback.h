#pragma once
// What the economy tells the player: transient messages and localized texts,
// through the presentation services when the scene has them.
#include <string>

#include "platform/color.h"

namespace tolvar {

class MultiText;

namespace economy {

void Message(const std::string& text, float seconds, Color color);
// The localized text, or "" when the scene has no text service.
std::string Text(std::string (MultiText::*text)() const);

}  // namespace economy
}  // namespace tolvar
