#pragma once
// The local sign-in authority: it issues the proof of a sign-in, and verifies it for the
// backend. A token reads `account.expiry.mac`, the mac being HMAC-SHA256 over
// "account|expiry" with a secret of this data folder (file sign-in.key, mode 0600, never
// logged), so only this authority can make one and none outlives its expiry.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/sign_in_issuer.h"

namespace tolvar {

class SignInAuthority : public SignInIssuer {
 public:
  // Reads the folder's secret, or makes it on first use. Throws std::runtime_error naming
  // the file when it cannot be read or written, or does not hold a secret.
  SignInAuthority(const std::filesystem::path& folder, Clock now);
  // A secret given directly, for tests.
  SignInAuthority(std::array<unsigned char, 32> secret, Clock now) : secret_(secret), now_(std::move(now)) {}

  std::string IssueToken(std::string_view account) const override;
  std::optional<std::string> Verify(std::string_view token) const override;

 private:
  std::string Mac(std::string_view account, std::string_view expiry) const;

  std::array<unsigned char, 32> secret_{};
  Clock now_;
};

}  // namespace tolvar
