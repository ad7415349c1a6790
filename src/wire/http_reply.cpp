#include "wire/http_reply.h"

#include <cctype>

namespace tolvar {

const std::string* HttpReply::Header(std::string_view lowercaseName) const {
  for (const auto& [name, value] : headers) {
    if (name == lowercaseName) return &value;
  }
  return nullptr;
}

std::optional<Endpoint> Endpoint::Parse(std::string_view url) {
  bool secure = false;
  if (url.rfind("http://", 0) == 0) {
    url.remove_prefix(7);
  } else if (url.rfind("https://", 0) == 0) {
    url.remove_prefix(8);
    secure = true;
  } else {
    return std::nullopt;
  }
  if (!url.empty() && url.back() == '/') url.remove_suffix(1);
  if (url.empty()) return std::nullopt;
  for (const char c : url) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']')) {
      return std::nullopt;
    }
  }
  std::string host(url);
  const std::string defaultPort = secure ? ":443" : ":80";
  if (host.size() > defaultPort.size() && host.ends_with(defaultPort) && host[host.size() - defaultPort.size() - 1] != ']' &&
      host.find(':') == host.size() - defaultPort.size()) {
    host.resize(host.size() - defaultPort.size());
  }
  return Endpoint{std::string(secure ? "https://" : "http://") + std::string(url), host};
}

}  // namespace tolvar
