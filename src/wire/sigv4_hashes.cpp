// The signature's hashes taken at once, with the service's crypto (crypto.h); a page takes the
// same steps with the browser's (src/app/fetch_cloud_client.cpp).
#include "platform/crypto.h"
#include "wire/sigv4.h"

namespace tolvar {

std::string CanonicalRequest(const RequestToSign& request, const std::vector<std::string>& signedHeaders) {
  return CanonicalRequestHead(request, signedHeaders) + Hex(Sha256(request.body));
}

std::string SignatureOf(std::string_view secretKey, std::string_view amzDate, const CredentialScope& scope,
                        std::string_view canonicalRequest) {
  const std::string stringToSign = StringToSignHead(amzDate, scope) + Hex(Sha256(canonicalRequest));
  std::string key = SigningKeyStart(secretKey);
  for (const std::string& step : SigningKeySteps(scope)) key = HmacSha256(key, step);
  return Hex(HmacSha256(key, stringToSign));
}

void Sign(RequestToSign& request, const AwsCredentials& credentials, std::string_view region,
          std::string_view service, std::int64_t now) {
  const SigningPlan plan = PrepareToSign(request, credentials, region, service, now);
  const std::string signature =
      SignatureOf(credentials.secretKey, plan.amzDate, plan.scope, CanonicalRequest(request, plan.signedHeaders));
  request.headers.emplace_back("Authorization", AuthorizationValue(credentials.accessKeyId, plan, signature));
}

}  // namespace tolvar
