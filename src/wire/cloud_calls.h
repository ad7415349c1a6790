#pragma once
// The game's calls on the cloud's wire as requests and readers of their answers, for every
// client that makes them: over a blocking connection (http_cloud_client.h) and over a page's
// fetch (src/app/fetch_cloud_client.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "wire/http_reply.h"
#include "wire/sigv4.h"

namespace tolvar {

// Credentials this close to their expiry are fetched anew before the next call.
inline constexpr std::int64_t CREDENTIALS_REFRESH_SECONDS = 300;

// One POST to a service: its path, the headers to sign (Host and the signature's are added),
// and the body.
struct ServiceCall {
  std::string path;
  HttpHeaders headers;
  std::string body;
};

ServiceCall GetIdCall(std::string_view poolId);
ServiceCall CredentialsCall(std::string_view identityId);
ServiceCall InvokeCall(const std::string& function, const std::string& payload);
ServiceCall GetItemCall(const std::string& uid, const std::string& ctg);
// Nothing when `itemJson` is not a JSON object.
std::optional<ServiceCall> PutItemCall(const std::string& itemJson);

struct ServiceError {
  std::string type;  // "ConditionalCheckFailedException", "transport", ...
  std::string message;
};
// Nothing when the reply is a success.
std::optional<ServiceError> ErrorOf(const HttpReply& reply);
// The pool no longer knows the identity kept: a new one is asked for, once.
bool IsForgottenIdentity(const ServiceError& error);
// The service no longer takes the credentials: they are fetched anew, once.
bool IsRefusedCredentials(const ServiceError& error);

// What successful answers hold; nothing (or a failed answer) when they hold something else.
std::optional<std::string> IdentityIdOf(const std::string& body);
std::optional<AwsCredentials> CredentialsOf(const std::string& body);
CloudAnswer InvokeAnswer(const HttpReply& reply);
CloudAnswer GetItemAnswer(const HttpReply& reply);

}  // namespace tolvar
