#include "server/aws_request.h"

#include <nlohmann/json.hpp>

namespace tolvar {

HttpReply PostToService(HttpConnection& connection, const ServiceAddress& address, const std::string& path,
                        HttpHeaders headers, const std::string& body, const AwsCredentials* credentials,
                        std::int64_t now) {
  RequestToSign request{"POST", path, {}, std::move(headers), body};
  // Must come before Sign, since a version 4 signature has to cover Host.
  request.headers.insert(request.headers.begin(), {"Host", address.endpoint.host});
  if (credentials != nullptr) Sign(request, *credentials, address.region, address.service, now);
  return connection.Post(address.endpoint.url + path, request.headers, body);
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

}  // namespace tolvar
