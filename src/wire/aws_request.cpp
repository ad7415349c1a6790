#include "wire/aws_request.h"

namespace tolvar {

HttpReply PostToService(HttpConnection& connection, const ServiceAddress& address, const std::string& path,
                        HttpHeaders headers, const std::string& body, const AwsCredentials* credentials,
                        std::int64_t now) {
  RequestToSign request{"POST", path, {}, std::move(headers), body};
  request.headers.insert(request.headers.begin(), {"Host", address.endpoint.host});
  if (credentials != nullptr) Sign(request, *credentials, address.region, address.service, now);
  return connection.Post(address.endpoint.url + path, request.headers, body);
}


}  // namespace tolvar
