#pragma once
// One call to a cloud service's JSON API: signed when credentials are given, and its
// error in the service's own terms.
#include <cstdint>
#include <string>

#include "wire/cloud_calls.h"
#include "wire/http_connection.h"
#include "wire/sigv4.h"

namespace tolvar {

struct ServiceAddress {
  Endpoint endpoint;
  std::string region;
  std::string service;  // signing name: dynamodb, lambda, cognito-identity
};

// `credentials` null: sent unsigned.
HttpReply PostToService(HttpConnection& connection, const ServiceAddress& address, const std::string& path,
                        HttpHeaders headers, const std::string& body, const AwsCredentials* credentials,
                        std::int64_t now);


}  // namespace tolvar
