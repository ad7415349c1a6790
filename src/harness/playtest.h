#pragma once
// Playtest scripts: the whole game headless, driven line by line (docs in the README).
#include <filesystem>
#include <functional>
#include <iosfwd>

#include "app/game_app.h"

namespace tolvar {

// Exit code: 0 every check held, 1 a check failed, 2 the script is malformed. `showFrame`,
// when given, sees every frame the script runs (a window shows it); answering false (the
// window was closed) ends the run with code 1.
int RunPlaytest(const std::filesystem::path& script, const GameOptions& base, std::ostream& out,
                const std::function<bool(Scene&)>& showFrame = {});

}  // namespace tolvar
