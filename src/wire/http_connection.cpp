#include "wire/http_connection.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cctype>
#include <stdexcept>
#include <type_traits>

namespace tolvar {
namespace {

constexpr std::size_t MAX_REPLY_BYTES = 4 * 1024 * 1024;

// libcurl, opened when the first connection is made. The game carries this client for
// --backend URL, but with the embedded backend it never connects, and libcurl with the
// libraries it brings (TLS, Kerberos, LDAP, SSH) would cost every launch about 4 MB of
// resident memory.
struct Curl {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

const Curl& LoadedCurl() {
  // Loaded once, for the life of the program; a failed load is tried again by the next caller.
  static const Curl curl = [] {
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw std::runtime_error(std::string("http: cannot load libcurl: ") + ::dlerror());
    Curl loaded;
    const auto find = [library](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
      if (function == nullptr) throw std::runtime_error(std::string("http: libcurl has no ") + name);
    };
    find(loaded.global_init, "curl_global_init");
    find(loaded.easy_init, "curl_easy_init");
    find(loaded.easy_cleanup, "curl_easy_cleanup");
    find(loaded.easy_setopt, "curl_easy_setopt");
    find(loaded.easy_perform, "curl_easy_perform");
    find(loaded.easy_getinfo, "curl_easy_getinfo");
    find(loaded.easy_strerror, "curl_easy_strerror");
    find(loaded.slist_append, "curl_slist_append");
    find(loaded.slist_free_all, "curl_slist_free_all");
    loaded.global_init(CURL_GLOBAL_DEFAULT);
    return loaded;
  }();
  return curl;
}

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* target) {
  auto& reply = *static_cast<HttpReply*>(target);
  if (reply.body.size() + size * count > MAX_REPLY_BYTES) return 0;  // aborts the transfer
  reply.body.append(data, size * count);
  return size * count;
}

std::size_t AppendHeader(char* data, std::size_t size, std::size_t count, void* target) {
  auto& reply = *static_cast<HttpReply*>(target);
  const std::string line(data, size * count);
  const std::size_t colon = line.find(':');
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



HttpConnection::HttpConnection(std::chrono::milliseconds timeout, std::string localAddress)
    : timeout_(timeout), localAddress_(std::move(localAddress)) {
  curl_ = LoadedCurl().easy_init();
  if (curl_ == nullptr) throw std::runtime_error("http: cannot create a connection");
}

HttpConnection::~HttpConnection() { LoadedCurl().easy_cleanup(static_cast<CURL*>(curl_)); }

HttpReply HttpConnection::Post(const std::string& url, const HttpHeaders& headers, const std::string& body) {
  const Curl& library = LoadedCurl();
  CURL* curl = static_cast<CURL*>(curl_);
  const auto set = [&](CURLoption option, auto value) { library.easy_setopt(curl, option, value); };
  HttpReply reply;
  curl_slist* list = nullptr;
  for (const auto& [name, value] : headers) list = library.slist_append(list, (name + ": " + value).c_str());
  list = library.slist_append(list, "Expect:");  // no 100-continue round trip
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_POST, 1L);
  set(CURLOPT_POSTFIELDS, body.data());
  set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  set(CURLOPT_HTTPHEADER, list);
  set(CURLOPT_WRITEFUNCTION, AppendBody);
  set(CURLOPT_WRITEDATA, &reply);
  set(CURLOPT_HEADERFUNCTION, AppendHeader);
  set(CURLOPT_HEADERDATA, &reply);
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<long long>(timeout_.count(), 5000)));
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_TCP_NODELAY, 1L);
  if (!localAddress_.empty()) set(CURLOPT_INTERFACE, ("host!" + localAddress_).c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  const CURLcode code = library.easy_perform(curl);
  library.slist_free_all(list);
  set(CURLOPT_HTTPHEADER, nullptr);
  if (code != CURLE_OK) {
    reply.status = 0;
    reply.error = std::string(url) + ": " + library.easy_strerror(code);
    return reply;
  }
  library.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  return reply;
}

}  // namespace tolvar
