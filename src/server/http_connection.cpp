#include "server/http_connection.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>
#include <stdexcept>

namespace tolvar {
namespace {

constexpr std::size_t MAX_REPLY_BYTES = 4 * 1024 * 1024;

void InitializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* target) {
  auto& reply = *static_cast<HttpReply*>(target);
  // Returning less than it was given makes libcurl fail the request, so an oversized reply reaches
  // the caller as a transport error. A body of exactly 4194304 bytes still passes.
  if (reply.body.size() + size * count > MAX_REPLY_BYTES) return 0;  // aborts the transfer
  reply.body.append(data, size * count);
  return size * count;
}

std::size_t AppendHeader(char* data, std::size_t size, std::size_t count, void* target) {
  auto& reply = *static_cast<HttpReply*>(target);
  const std::string line(data, size * count);
  const std::size_t colon = line.find(':');
  // "Content-Type: text/plain" is kept as "content-type" and "text/plain". Names are lowercased
  // because HttpReply::Header compares them exactly; the blank line that ends the headers matches
  // neither branch.
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.pop_back();
    reply.headers.emplace_back(std::move(name), std::move(value));
  } else if (line.rfind("HTTP/", 0) == 0) {
    reply.headers.clear();  // a new status line: headers of an interim answer are dropped
  }
  return size * count;
}

}  // namespace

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

HttpConnection::HttpConnection(std::chrono::milliseconds timeout) : timeout_(timeout) {
  InitializeCurlOnce();
  curl_ = curl_easy_init();
  if (curl_ == nullptr) throw std::runtime_error("http: cannot create a connection");
}

HttpConnection::~HttpConnection() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

HttpReply HttpConnection::Post(const std::string& url, const HttpHeaders& headers, const std::string& body) {
  CURL* curl = static_cast<CURL*>(curl_);
  HttpReply reply;
  curl_slist* list = nullptr;
  for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
  list = curl_slist_append(list, "Expect:");  // no 100-continue round trip
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, AppendHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<long long>(timeout_.count(), 5000)));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  const CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(list);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  if (code != CURLE_OK) {
    reply.status = 0;
    reply.error = std::string(url) + ": " + curl_easy_strerror(code);
    return reply;
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  return reply;
}

}  // namespace tolvar
