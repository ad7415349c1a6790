#pragma once
// The server's signing secret, kept in a file only its owner can read.
#include <filesystem>
#include <string>

namespace tolvar {

// Reads the secret from `file`, or creates the file (mode 0600) with 32 random bytes when
// it does not exist. Throws std::runtime_error naming the file when it cannot be read or
// created, holds too short a secret, or can be read by others than its owner.
std::string LoadOrCreateSecret(const std::filesystem::path& file);

}  // namespace tolvar
