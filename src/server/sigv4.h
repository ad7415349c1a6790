#pragma once
// Signature Version 4, both sides: the client signs a request, the server recomputes the
// signature from what arrived. Header names are compared in lowercase.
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
std::string SignatureOf(std::string_view secretKey, std::string_view amzDate, const CredentialScope& scope,
                        std::string_view canonicalRequest);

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
