#include "wire/cloud_calls.h"

#include <nlohmann/json.hpp>

#include "wire/dynamo_json.h"

namespace tolvar {

namespace {

using nlohmann::json;

constexpr std::string_view TABLE = "tolvar";

CloudAnswer Failed(std::string why) { return {false, {}, std::move(why)}; }

}  // namespace

ServiceCall GetIdCall(std::string_view poolId) {
  return {"/",
          {{"Content-Type", "application/x-amz-json-1.1"}, {"X-Amz-Target", "AWSCognitoIdentityService.GetId"}},
          json{{"IdentityPoolId", poolId}}.dump()};
}

ServiceCall CredentialsCall(std::string_view identityId) {
  return {"/",
          {{"Content-Type", "application/x-amz-json-1.1"},
           {"X-Amz-Target", "AWSCognitoIdentityService.GetCredentialsForIdentity"}},
          json{{"IdentityId", identityId}}.dump()};
}

ServiceCall InvokeCall(const std::string& function, const std::string& payload) {
  return {"/2015-03-31/functions/" + function + "/invocations",
          {{"Content-Type", "application/json"}, {"X-Amz-Invocation-Type", "RequestResponse"}},
          payload};
}

ServiceCall GetItemCall(const std::string& uid, const std::string& ctg) {
  const json request = {{"TableName", TABLE},
                        {"Key", {{"uid", {{"S", uid}}}, {"ctg", {{"S", ctg}}}}},
                        {"ConsistentRead", true}};
  return {"/",
          {{"Content-Type", "application/x-amz-json-1.0"}, {"X-Amz-Target", "DynamoDB_20120810.GetItem"}},
          request.dump()};
}

std::optional<ServiceCall> PutItemCall(const std::string& itemJson) {
  const json item = json::parse(itemJson, nullptr, false);
  if (!item.is_object()) return std::nullopt;
  const json request = {{"TableName", TABLE}, {"Item", ToAttributeValues(item)}};
  return ServiceCall{"/",
                     {{"Content-Type", "application/x-amz-json-1.0"}, {"X-Amz-Target", "DynamoDB_20120810.PutItem"}},
                     request.dump()};
}

std::optional<ServiceError> ErrorOf(const HttpReply& reply) {
  if (reply.status == 0) return ServiceError{"transport", reply.error};
  if (reply.status >= 200 && reply.status < 300) return std::nullopt;
  ServiceError error{"HTTP" + std::to_string(reply.status), reply.body.substr(0, 200)};
  const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
  if (body.is_object()) {
    for (const char* key : {"__type", "Type"}) {
      if (body.contains(key) && body[key].is_string()) error.type = body[key].get<std::string>();
    }
    for (const char* key : {"message", "Message"}) {
      if (body.contains(key) && body[key].is_string()) error.message = body[key].get<std::string>();
    }
  }
  if (const std::string* header = reply.Header("x-amzn-errortype")) error.type = header->substr(0, header->find(':'));
  if (const std::size_t hash = error.type.find('#'); hash != std::string::npos) error.type.erase(0, hash + 1);
  return error;
}

bool IsForgottenIdentity(const ServiceError& error) { return error.type == "ResourceNotFoundException"; }

bool IsRefusedCredentials(const ServiceError& error) {
  return error.type == "ExpiredTokenException" || error.type == "UnrecognizedClientException";
}

std::optional<std::string> IdentityIdOf(const std::string& body) {
  const json answer = json::parse(body, nullptr, false);
  if (!answer.is_object() || !answer.contains("IdentityId") || !answer["IdentityId"].is_string()) return std::nullopt;
  return answer["IdentityId"].get<std::string>();
}

std::optional<AwsCredentials> CredentialsOf(const std::string& body) {
  const json answer = json::parse(body, nullptr, false);
  const json credentials = answer.is_object() ? answer.value("Credentials", json()) : json();
  if (!credentials.is_object() || !credentials.value("AccessKeyId", json()).is_string() ||
      !credentials.value("SecretKey", json()).is_string() || !credentials.value("SessionToken", json()).is_string() ||
      !credentials.value("Expiration", json()).is_number()) {
    return std::nullopt;
  }
  return AwsCredentials{credentials["AccessKeyId"], credentials["SecretKey"], credentials["SessionToken"],
                        static_cast<std::int64_t>(credentials["Expiration"].get<double>())};
}

CloudAnswer InvokeAnswer(const HttpReply& reply) {
  if (reply.Header("x-amz-function-error") == nullptr) return CloudAnswer{true, reply.body, {}};
  const json error = json::parse(reply.body, nullptr, false);
  if (!error.is_object()) return Failed("function error: " + reply.body.substr(0, 200));
  return Failed(error.value("errorType", "Unhandled") + ": " + error.value("errorMessage", ""));
}

CloudAnswer GetItemAnswer(const HttpReply& reply) {
  const json answer = json::parse(reply.body, nullptr, false);
  if (!answer.is_object()) return Failed("GetItem: answer is not JSON");
  if (!answer.contains("Item")) return CloudAnswer{true, "", {}};
  try {
    return CloudAnswer{true, FromAttributeValues(answer["Item"]).dump(), {}};
  } catch (const std::invalid_argument& error) {
    return Failed(std::string("GetItem: ") + error.what());
  }
}

}  // namespace tolvar
