#pragma once
// One HTTP(S) connection over libcurl, kept open between requests, with time-outs. Not
// thread-safe: one per thread.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wire/http_reply.h"

namespace tolvar {

class HttpConnection {
 public:
  // `localAddress`: the address its connections come from (empty: the system's choice).
  explicit HttpConnection(std::chrono::milliseconds timeout = std::chrono::seconds(10), std::string localAddress = "");
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  // `headers` must include Host; a transport failure comes back in `error`.
  HttpReply Post(const std::string& url, const HttpHeaders& headers, const std::string& body);

 private:
  void* curl_;
  std::chrono::milliseconds timeout_;
  std::string localAddress_;
};

}  // namespace tolvar
