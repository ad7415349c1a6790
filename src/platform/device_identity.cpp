/*
 * Returns the identifier stored in the data folder, or on first use draws random bytes, writes
 * them as hexadecimal text and returns that. A stored value is checked and returned in its own
 * letter case.
 */
#include "platform/device_identity.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "platform/durable_file.h"

namespace tolvar {

namespace {

constexpr size_t kIdentifierBytes = 16;

std::string NewIdentifier() {
  unsigned char bytes[kIdentifierBytes];
  size_t filled = 0;
  while (filled < sizeof bytes) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from what is already filled.
    const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot draw a device identifier");
    }
    filled += size_t(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    // High half first, so byte 0xA7 becomes "a7" and 16 bytes become 32 characters.
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

bool IsIdentifier(const std::string& text) {
  if (text.size() != 2 * kIdentifierBytes) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

std::string DeviceIdentifier(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "device-id";
  if (std::optional<std::string> stored = ReadFile(path)) {
    // A hand-edited file may have gained a line break.
    while (!stored->empty() && (stored->back() == '\n' || stored->back() == '\r' || stored->back() == ' '))
      stored->pop_back();
    if (!IsIdentifier(*stored))
      throw std::runtime_error("device identifier file " + path.string() + " does not hold 32 hexadecimal characters");
    return *stored;
  }
  std::filesystem::create_directories(folder);
  DiscardLeftoverTemporary(path);
  const std::string identifier = NewIdentifier();
  // Written before it is returned, so an exception here keeps the caller from using an identifier
  // that the next launch would not find.
  WriteFileDurably(path, identifier + "\n");
  return identifier;
}

}  // namespace tolvar
