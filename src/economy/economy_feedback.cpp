/*
 * Hands economy messages and text lookups to the presentation singletons; with no message handler
 * the message is dropped, with no text service the text is empty.
 */
#include "economy/economy_feedback.h"

#include "presentation/message_handler.h"
#include "presentation/multi_text.h"

namespace tolvar::economy {

void Message(const std::string& text, float seconds, Color color) {
  if (MessageHandler::_instance) MessageHandler::_instance->ShowMessage(text, seconds, color);
}

std::string Text(std::string (MultiText::*text)() const) { return MultiText::lm ? (MultiText::lm->*text)() : ""; }

}  // namespace tolvar::economy
