#include "platform/sdl/clipboard.h"

#include <SDL.h>

namespace tolvar {

void ClipboardSharing::Share(const std::string& text, const std::string&) { SDL_SetClipboardText(text.c_str()); }

}  // namespace tolvar
