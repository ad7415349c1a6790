#pragma once
// The few primitives that signed calls need, over OpenSSL.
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
