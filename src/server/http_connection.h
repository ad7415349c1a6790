#pragma once
// One HTTP(S) connection over libcurl, kept open between requests, with time-outs. Not
// thread-safe: one per thread.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvar {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
  long status = 0;      // 0 when the request never got an answer
  HttpHeaders headers;  // names in lowercase
  std::string body;
  std::string error;    // transport failure: time-out, refused connection, ...

  const std::string* Header(std::string_view lowercaseName) const;
};

// "http://host:port" or "https://host": what a request goes to and the Host it names.
struct Endpoint {
  std::string url;   // scheme and authority, no trailing slash
  std::string host;  // exactly as the Host header carries it
  // Nothing for anything but scheme://host[:port][/].
  static std::optional<Endpoint> Parse(std::string_view url);
};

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
