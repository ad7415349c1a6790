#pragma once
// Signature Version 4, both sides: the client signs a request, the server recomputes the
// signature from what arrived. Header names are compared in lowercase.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvar {

struct AwsCredentials {
  std::string accessKeyId;
  std::string secretKey;
  std::string sessionToken;  // empty for long-term keys
  std::int64_t expiration = 0;  // Unix seconds; 0: does not expire
};

struct RequestToSign {
  std::string method;
  std::string path;  // as sent, before encoding
  std::vector<std::pair<std::string, std::string>> query;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  const std::string* Header(std::string_view lowercaseName) const;
};

struct CredentialScope {
  std::string date;  // YYYYMMDD
  std::string region;
  std::string service;
  std::string Text() const { return date + "/" + region + "/" + service + "/aws4_request"; }
};

std::string AmzDate(std::int64_t unixSeconds);  // YYYYMMDDTHHMMSSZ
std::optional<std::int64_t> ParseAmzDate(std::string_view text);

// `signedHeaders`: lowercase names, sorted.
std::string CanonicalRequest(const RequestToSign& request, const std::vector<std::string>& signedHeaders);
// The canonical request but its last line (the body's SHA-256 in hex, which follows).
std::string CanonicalRequestHead(const RequestToSign& request, const std::vector<std::string>& signedHeaders);
// The string to sign but its last line (the canonical request's SHA-256 in hex, which follows).
std::string StringToSignHead(std::string_view amzDate, const CredentialScope& scope);
// The signing key: HMAC-SHA256 keyed with the start over the first step, the result keying
// the next step, and so on; the last key signs the string to sign.
std::string SigningKeyStart(std::string_view secretKey);
std::array<std::string, 4> SigningKeySteps(const CredentialScope& scope);
std::string SignatureOf(std::string_view secretKey, std::string_view amzDate, const CredentialScope& scope,
                        std::string_view canonicalRequest);

// What a request is signed under: x-amz-date and x-amz-security-token (temporary credentials)
// added to it, and every header it carries named.
struct SigningPlan {
  std::string amzDate;
  CredentialScope scope;
  std::vector<std::string> signedHeaders;
};
SigningPlan PrepareToSign(RequestToSign& request, const AwsCredentials& credentials, std::string_view region,
                          std::string_view service, std::int64_t now);
// The Authorization header of a signature made under `plan`.
std::string AuthorizationValue(std::string_view accessKeyId, const SigningPlan& plan, std::string_view signature);

// Adds x-amz-date, x-amz-security-token (temporary credentials) and Authorization, signing
// every header the request carries.
void Sign(RequestToSign& request, const AwsCredentials& credentials, std::string_view region,
          std::string_view service, std::int64_t now);

struct Authorization {
  std::string accessKeyId;
  CredentialScope scope;
  std::vector<std::string> signedHeaders;
  std::string signature;
};
// Nothing when the header is not a well-formed AWS4-HMAC-SHA256 authorization.
std::optional<Authorization> ParseAuthorization(std::string_view header);

}  // namespace tolvar
