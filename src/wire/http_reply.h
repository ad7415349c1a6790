#pragma once
// An HTTP reply and where a request goes, apart from any connection that carries them.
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

}  // namespace tolvar
