#pragma once
// What proves the game's sign-ins to its embedded backend: it issues a token for an account
// and verifies one. The desktop's is keyed by a secret of the data folder
// (sign_in_authority.h); the page's remembers what it issued (remembered_sign_ins.h).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "backend/sign_in_verifier.h"

namespace tolvar {

class SignInIssuer : public SignInVerifier {
 public:
  static constexpr std::int64_t TOKEN_LIFETIME_SECONDS = 600;
  using Clock = std::function<std::int64_t()>;  // Unix seconds

  virtual std::string IssueToken(std::string_view account) const = 0;
};

// This build's issuer for a data folder. Throws std::runtime_error naming what it cannot read
// or write.
std::unique_ptr<SignInIssuer> OpenSignInIssuer(const std::filesystem::path& dataFolder, SignInIssuer::Clock now);

}  // namespace tolvar
