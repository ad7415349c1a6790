#pragma once
// The few primitives that signed calls and sign-in tokens need. SHA-256 is our own, checked
// against the published test vectors: linking a crypto library for one hash cost every
// launch of the window 3.5 MB resident. Randomness is the kernel's.
#include <cstdint>
#include <string>
#include <string_view>

namespace tolvar {

std::string Sha256(std::string_view bytes);  // 32 raw bytes
std::string HmacSha256(std::string_view key, std::string_view bytes);  // 32 raw bytes
std::string Hex(std::string_view bytes);  // lowercase
std::string Base64(std::string_view bytes);
// Cryptographically strong; throws std::runtime_error when the generator fails.
std::string RandomBytes(std::size_t count);
// Compares in time independent of where the texts differ.
bool EqualInConstantTime(std::string_view a, std::string_view b);

}  // namespace tolvar
