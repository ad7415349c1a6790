#pragma once
// Playtest scripts: the whole game headless, driven line by line (docs in the README).
#include <filesystem>
#include <iosfwd>

#include "app/game_app.h"

namespace tolvar {

// Exit code: 0 every check held, 1 a check failed, 2 the script is malformed.
int RunPlaytest(const std::filesystem::path& script, const GameOptions& base, std::ostream& out);

}  // namespace tolvar
