#include "app/sign_in_authority.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <stdexcept>

#include "platform/crypto.h"
#include "platform/durable_file.h"

namespace tolvar {

namespace {

constexpr const char* kSecretFile = "sign-in.key";

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& what) {
  throw std::runtime_error(path.string() + ": " + what);
}

// Written owner-only from its first byte: a temporary made with mode 0600, flushed and
// renamed into place, so the secret is never readable by others, not even for a moment.
void WriteSecret(const std::filesystem::path& path, const std::array<unsigned char, 32>& secret) {
  const std::filesystem::path temporary = TemporaryPathFor(path);
  ::unlink(temporary.c_str());
  // O_EXCL refuses a file that exists, so the mode 0600 goes to a new file, not to a leftover with
  // looser rights.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) Fail(temporary, std::string("cannot create: ") + std::strerror(errno));
  // The flush comes before the rename, so the final name cannot point at content still unwritten
  // after a crash. A short write counts as a failure.
  const bool written = ::write(fd, secret.data(), secret.size()) == ssize_t(secret.size()) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    Fail(path, std::string("cannot write: ") + std::strerror(errno));
  }
}

std::array<unsigned char, 32> LoadOrMakeSecret(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kSecretFile;
  std::array<unsigned char, 32> secret{};
  std::optional<std::string> stored;
  try {
    stored = ReadFile(path);
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
  if (stored) {
    // Another size is not a secret we made; replacing it would hide whatever happened.
    if (stored->size() != secret.size()) Fail(path, "does not hold a sign-in secret (remove it to make a new one)");
    std::memcpy(secret.data(), stored->data(), secret.size());
    ::chmod(path.c_str(), 0600);  // a copied folder may have loosened it
    return secret;
  }
  try {
    const std::string random = RandomBytes(secret.size());
    std::memcpy(secret.data(), random.data(), secret.size());
  } catch (const std::exception& e) {
    Fail(path, e.what());
  }
  WriteSecret(path, secret);
  return secret;
}

}  // namespace

SignInAuthority::SignInAuthority(const std::filesystem::path& folder, Clock now)
    : secret_(LoadOrMakeSecret(folder)), now_(std::move(now)) {}

std::unique_ptr<SignInIssuer> OpenSignInIssuer(const std::filesystem::path& dataFolder, SignInIssuer::Clock now) {
  return std::make_unique<SignInAuthority>(dataFolder, std::move(now));
}

std::string SignInAuthority::Mac(std::string_view account, std::string_view expiry) const {
  const std::string_view key(reinterpret_cast<const char*>(secret_.data()), secret_.size());
  return Hex(HmacSha256(key, std::string(account) + "|" + std::string(expiry)));
}

std::string SignInAuthority::IssueToken(std::string_view account) const {
  const std::string expiry = std::to_string(now_() + TOKEN_LIFETIME_SECONDS);
  return std::string(account) + "." + expiry + "." + Mac(account, expiry);
}

std::optional<std::string> SignInAuthority::Verify(std::string_view token) const {
  // The account may hold dots itself; the expiry and the mac hold none.
  const size_t macDot = token.rfind('.');
  if (macDot == std::string_view::npos || macDot == 0) return std::nullopt;
  const size_t expiryDot = token.rfind('.', macDot - 1);
  if (expiryDot == std::string_view::npos || expiryDot == 0) return std::nullopt;
  const std::string_view account = token.substr(0, expiryDot);
  const std::string_view expiry = token.substr(expiryDot + 1, macDot - expiryDot - 1);
  const std::string_view mac = token.substr(macDot + 1);

  std::int64_t expiresAt = 0;
  const auto [end, error] = std::from_chars(expiry.data(), expiry.data() + expiry.size(), expiresAt);
  if (expiry.empty() || error != std::errc() || end != expiry.data() + expiry.size()) return std::nullopt;
  const std::string expected = Mac(account, expiry);
  if (!EqualInConstantTime(mac, expected)) return std::nullopt;
  if (now_() > expiresAt) return std::nullopt;
  return std::string(account);
}

}  // namespace tolvar
