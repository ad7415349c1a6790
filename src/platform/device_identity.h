#pragma once
// This device's identifier: 32 hexadecimal characters drawn once from the system's random
// source and kept in the data folder's device-id file, so the guest player stays the same
// across launches.
#include <filesystem>
#include <string>

namespace tolvar {

// Reads `folder`/device-id, or makes and durably writes it on first use. Throws
// std::runtime_error naming the file when it exists but does not hold an identifier:
// replacing it would silently turn the player into someone else.
std::string DeviceIdentifier(const std::filesystem::path& folder);

}  // namespace tolvar
