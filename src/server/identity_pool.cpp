#include "server/identity_pool.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/crypto.h"

namespace tolvar {
namespace {

// Gives 16 hex digits, half of an identity's GUID; the other 16 are the MAC that proves it was
// issued here.
constexpr std::size_t NONCE_BYTES = 8;
constexpr std::size_t GUID_HEX = 32;

// Needs 32 digits and groups them 8-4-4-4-12, 36 characters with the dashes.
std::string Guid(std::string_view hex) {
  return std::string(hex.substr(0, 8)) + "-" + std::string(hex.substr(8, 4)) + "-" + std::string(hex.substr(12, 4)) +
         "-" + std::string(hex.substr(16, 4)) + "-" + std::string(hex.substr(20, 12));
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The identity, the first field, stays empty in a refusal.
Verification Refuse(std::string type, std::string message) { return {{}, std::move(type), std::move(message)}; }

}  // namespace

IdentityPool::IdentityPool(std::string poolId, std::string secret, std::function<std::int64_t()> now)
    : poolId_(std::move(poolId)), secret_(std::move(secret)), now_(std::move(now)) {
  const std::size_t colon = poolId_.find(':');
  // Both sides of the first colon must hold something: "eu:" and ":abc" are refused. What stands
  // before it becomes the region.
  if (colon == std::string::npos || colon == 0 || colon + 1 == poolId_.size()) {
    throw std::invalid_argument("identity pool id: expected REGION:GUID, got \"" + poolId_ + "\"");
  }
  region_ = poolId_.substr(0, colon);
  if (secret_.empty()) throw std::invalid_argument("identity pool: empty signing secret");
}

// The label keeps the uses apart: a value made for "access" can't pass as one for "session", even
// over the same text. The result is raw bytes, which callers encode.
std::string IdentityPool::Mac(std::string_view label, std::string_view text) const {
  return HmacSha256(secret_, std::string(label) + "|" + std::string(text));
}

std::string IdentityPool::NewIdentity() const {
  const std::string nonce = Hex(RandomBytes(NONCE_BYTES));
  return region_ + ":" + Guid(nonce + Hex(Mac("identity", region_ + ":" + nonce)).substr(0, GUID_HEX - nonce.size()));
}

// Recomputes the MAC half from the nonce half and compares the complete id, so misplaced dashes or
// another spelling of the digits fail as well.
bool IdentityPool::IsIssued(std::string_view identityId) const {
  const std::string prefix = region_ + ":";
  // For region "eu-west-1" the prefix has 10 characters, so an id must have 10 + 32 + 4 = 46.
  if (identityId.size() != prefix.size() + GUID_HEX + 4 || identityId.substr(0, prefix.size()) != prefix) return false;
  std::string hex;
  for (const char c : identityId.substr(prefix.size())) {
    if (c != '-') hex += c;
  }
  // Five dashes or more leave too few digits for the cuts below.
  if (hex.size() != GUID_HEX) return false;
  const std::string nonce = hex.substr(0, 2 * NONCE_BYTES);
  const std::string expected = Hex(Mac("identity", region_ + ":" + nonce)).substr(0, GUID_HEX - nonce.size());
  return EqualInConstantTime(std::string(identityId), region_ + ":" + Guid(nonce + expected));
}

// Always 20 characters, "ASIA" and 16 digits. It depends on both identity and expiration, so a key
// can't be paired with another token.
std::string IdentityPool::AccessKeyFor(std::string_view identity, std::int64_t expiration) const {
  return "ASIA" + Upper(Hex(Mac("access", std::string(identity) + "|" + std::to_string(expiration))).substr(0, 16));
}

// Depends on the access key id alone, which each request carries, so Verify can derive it again.
// The 32 MAC bytes give more than 40 Base64 characters, and the rest is cut off.
std::string IdentityPool::SecretKeyFor(std::string_view accessKeyId) const {
  return Base64(Mac("secret", accessKeyId)).substr(0, 40);
}

// Takes the identity as given; whether it was issued here is for the caller to ask through
// IsIssued.
AwsCredentials IdentityPool::CredentialsFor(std::string_view identityId) const {
  const std::int64_t expiration = now_() + CREDENTIAL_SECONDS;
  const std::string accessKey = AccessKeyFor(identityId, expiration);
  const std::string claim = std::string(identityId) + "|" + std::to_string(expiration);
  return {accessKey, SecretKeyFor(accessKey), claim + "|" + Hex(Mac("session", claim)), expiration};
}

// Refuses at the first failed check. The token's MAC is checked before its expiration is relied
// on, and the signature comes last, since its key is derived from the access key id confirmed
// before it.
Verification IdentityPool::Verify(const RequestToSign& request, std::string_view service) const {
  const std::string* header = request.Header("authorization");
  if (header == nullptr) return Refuse("MissingAuthenticationTokenException", "Missing Authentication Token");
  const auto authorization = ParseAuthorization(*header);
  if (!authorization) {
    return Refuse("IncompleteSignatureException", "Authorization header is not a complete AWS4-HMAC-SHA256 signature");
  }
  const auto& names = authorization->signedHeaders;
  auto isSigned = [&](std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  for (const auto& [name, value] : request.headers) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Left unsigned, these could be altered without the signature noticing, and the date and token
    // used below are among them. Other headers may stay unsigned.
    if ((lower == "host" || lower.rfind("x-amz-", 0) == 0) && !isSigned(lower)) {
      return Refuse("InvalidSignatureException", "Header " + lower + " must be signed");
    }
  }
  // The loop sees only headers that were sent; this also refuses a request that has no host header
  // and doesn't list it.
  if (!isSigned("host")) return Refuse("InvalidSignatureException", "Header host must be signed");

  const std::string* token = request.Header("x-amz-security-token");
  const std::string* amzDate = request.Header("x-amz-date");
  if (token == nullptr) return Refuse("UnrecognizedClientException", "The security token included in the request is invalid.");
  if (amzDate == nullptr) return Refuse("IncompleteSignatureException", "Header x-amz-date is missing");
  const auto signedAt = ParseAmzDate(*amzDate);
  if (!signedAt) return Refuse("IncompleteSignatureException", "Header x-amz-date is not YYYYMMDDTHHMMSSZ");

  // Token: identity|expiration|mac. The identity itself holds ":" but no "|".
  const std::size_t macBar = token->rfind('|');
  // Searched from the end: in "r:g|1700|ab" the bars are at 8 and 3, giving identity "r:g",
  // expiration "1700" and claim "r:g|1700". The test for 0 matters because macBar - 1 would wrap
  // round and search the whole token.
  const std::size_t expiryBar = macBar == std::string::npos || macBar == 0 ? std::string::npos : token->rfind('|', macBar - 1);
  if (expiryBar == std::string::npos) {
    return Refuse("UnrecognizedClientException", "The security token included in the request is invalid.");
  }
  const std::string claim = token->substr(0, macBar);
  const std::string identity = token->substr(0, expiryBar);
  std::int64_t expiration = 0;
  const std::string_view expiryText = std::string_view(*token).substr(expiryBar + 1, macBar - expiryBar - 1);
  const auto parsed = std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiration);
  // The whole text must be a number that fits: "", "17x" and an overflow are refused. Bad number,
  // wrong MAC and foreign access key share one message, so the answer doesn't tell which it was.
  if (parsed.ec != std::errc() || parsed.ptr != expiryText.data() + expiryText.size() ||
      !EqualInConstantTime(token->substr(macBar + 1), Hex(Mac("session", claim))) ||
      !EqualInConstantTime(authorization->accessKeyId, AccessKeyFor(identity, expiration))) {
    return Refuse("UnrecognizedClientException", "The security token included in the request is invalid.");
  }
  const std::int64_t now = now_();
  // The expiration second itself already counts as expired.
  if (now >= expiration) return Refuse("ExpiredTokenException", "The security token included in the request is expired");
  // Allowed in both directions, as a client's clock may run ahead or behind; a difference of
  // exactly the limit passes.
  if (*signedAt > now + MAX_CLOCK_SKEW_SECONDS || *signedAt < now - MAX_CLOCK_SKEW_SECONDS) {
    return Refuse("InvalidSignatureException", "Signature expired: " + *amzDate + " is more than 5 minutes from " +
                                                   AmzDate(now));
  }
  const CredentialScope& scope = authorization->scope;
  // The scope's day must be that of x-amz-date, and its region and service those served here, so a
  // signature made for another service isn't accepted.
  if (scope.date != amzDate->substr(0, 8) || scope.region != region_ || scope.service != service) {
    return Refuse("InvalidSignatureException",
                  "Credential should be scoped to " + amzDate->substr(0, 8) + "/" + region_ + "/" + std::string(service));
  }
  // Built from the headers the client listed as signed, in the order it gave them to this call;
  // any change to a signed part gives another signature.
  const std::string expected =
      SignatureOf(SecretKeyFor(authorization->accessKeyId), *amzDate, scope, CanonicalRequest(request, names));
  if (!EqualInConstantTime(expected, authorization->signature)) {
    return Refuse("InvalidSignatureException",
                  "The request signature we calculated does not match the signature you provided.");
  }
  return {identity, {}, {}, *signedAt};
}

}  // namespace tolvar
