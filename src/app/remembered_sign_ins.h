#pragma once
// The page's sign-in issuer. A page keeps no signing secret (its storage is open to every
// script of its origin, and the browser's own crypto only answers later, while the backend
// verifies at once): a token is 32 random hexadecimal characters that it remembers, with
// the account and the expiry, until it expires.
#include <functional>
#include <map>
#include <string>

#include "app/sign_in_issuer.h"

namespace tolvar {

class RememberedSignIns : public SignInIssuer {
 public:
  // `randomBytes` fills its buffer from a strong random source.
  using RandomBytes = std::function<void(unsigned char* bytes, std::size_t count)>;
  RememberedSignIns(Clock now, RandomBytes randomBytes) : now_(std::move(now)), random_(std::move(randomBytes)) {}

  std::string IssueToken(std::string_view account) const override;
  std::optional<std::string> Verify(std::string_view token) const override;

 private:
  struct Issued {
    std::string account;
    std::int64_t expiresAt = 0;
  };
  Clock now_;
  RandomBytes random_;
  mutable std::map<std::string, Issued, std::less<>> issued_;
};

}  // namespace tolvar
