#pragma once
// Files that survive a crash in the middle of a write: afterwards the file holds either the
// old bytes or the new ones, never a mix.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvar {

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk, renames it over
// `path` and flushes the folder. Throws std::system_error naming the file when any step
// fails; `path` then still holds what it held before.
void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes);

// The temporary that WriteFileDurably uses for `path`. One left behind was a crashed write:
// never read it, remove it with DiscardLeftoverTemporary.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);
void DiscardLeftoverTemporary(const std::filesystem::path& path);

// The whole file; nothing when it does not exist. Throws std::system_error naming the file
// when it exists but cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Where the desktop and headless programs keep their data: $XDG_DATA_HOME/tolvar, else
// $HOME/.local/share/tolvar. Throws std::runtime_error when neither is set.
std::filesystem::path DefaultDataFolder();

}  // namespace tolvar
