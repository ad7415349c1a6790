#pragma once
// Guest identities as an identity pool hands them out, with no table behind them: an
// identity id carries a MAC of the server secret, and its credentials are derived from the
// secret (access key from identity and expiry, secret key from the access key, session
// token a MAC over identity and expiry). Verifying a signed request therefore needs only
// the secret and the clock.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "wire/sigv4.h"

namespace tolvar {

inline constexpr std::int64_t CREDENTIAL_SECONDS = 3600;
inline constexpr std::int64_t MAX_CLOCK_SKEW_SECONDS = 300;

// The outcome of checking a signed request: the caller's identity, or why it is refused
// (error type and message as the cloud names them).
struct Verification {
  std::string identity;
  std::string errorType;
  std::string message;
  std::int64_t signedAt = 0;  // Unix seconds: the request's signed x-amz-date
  bool ok() const { return errorType.empty(); }
};

class IdentityPool {
 public:
  // `poolId`: "region:guid". `secret`: the server's signing secret (kept, never shown).
  // Throws std::invalid_argument for a malformed pool id or an empty secret.
  IdentityPool(std::string poolId, std::string secret, std::function<std::int64_t()> now);

  const std::string& poolId() const { return poolId_; }
  const std::string& region() const { return region_; }

  std::string NewIdentity() const;
  bool IsIssued(std::string_view identityId) const;
  AwsCredentials CredentialsFor(std::string_view identityId) const;

  // `service`: the signing name the request must be scoped to (lambda, dynamodb).
  Verification Verify(const RequestToSign& request, std::string_view service) const;

 private:
  std::string Mac(std::string_view label, std::string_view text) const;
  std::string AccessKeyFor(std::string_view identity, std::int64_t expiration) const;
  std::string SecretKeyFor(std::string_view accessKeyId) const;

  std::string poolId_;
  std::string region_;
  std::string secret_;
  std::function<std::int64_t()> now_;
};

}  // namespace tolvar
