#include "server/web_site.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/crypto.h"
#include "platform/durable_file.h"

namespace tolvar {

namespace {

namespace fs = std::filesystem;

// What the page may do: its own scripts, WebAssembly compiled from its own files, calls
// to its own origin, and no frame of another site around it.
constexpr const char* CONTENT_SECURITY_POLICY =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
constexpr const char* KEPT_FOR_GOOD = "public, max-age=31536000, immutable";
constexpr const char* ASKED_AGAIN = "no-cache";

// The copies made at build time, by the suffix they add, in the order they are preferred.
struct Coding {
  const char* name;
  const char* suffix;
};
constexpr Coding CODINGS[] = {{"br", ".br"}, {"gzip", ".gz"}};

std::string ContentType(const fs::path& file) {
  static const std::map<std::string, std::string, std::less<>> types = {
      {".html", "text/html; charset=utf-8"},  {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},    {".wasm", "application/wasm"},
      {".png", "image/png"},                  {".json", "application/json"},
      {".webmanifest", "application/manifest+json"}};
  const auto type = types.find(file.extension().string());
  return type == types.end() ? "application/octet-stream" : type->second;
}

// As HTTP writes dates: "Sun, 03 Jan 2027 22:40:00 GMT".
std::string HttpDate(std::time_t when) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  gmtime_r(&when, &t);
  char text[32];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[t.tm_wday], t.tm_mday, months[t.tm_mon],
                t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

std::string Tag(std::string_view bytes) { return "\"" + Hex(Sha256(bytes)).substr(0, 24) + "\""; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The comma-separated items of a header.
std::vector<std::string_view> Items(std::string_view list) {
  std::vector<std::string_view> items;
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    if (const auto item = Trimmed(list.substr(0, comma)); !item.empty()) items.push_back(item);
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return items;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// Whether Accept-Encoding takes `coding`: named with a weight above zero, or "*" so and the
// coding not refused by name.
bool Accepts(const std::string* acceptEncoding, std::string_view coding) {
  if (acceptEncoding == nullptr) return false;
  std::optional<bool> named, any;
  for (const std::string_view item : Items(*acceptEncoding)) {
    const std::size_t semicolon = item.find(';');
    const std::string_view name = Trimmed(item.substr(0, semicolon));
    bool taken = true;
    if (semicolon != std::string_view::npos) {
      const std::string_view weight = Trimmed(item.substr(semicolon + 1));
      if (weight.size() >= 2 && (weight[0] == 'q' || weight[0] == 'Q') && weight[1] == '=')
        taken = std::strtod(std::string(weight.substr(2)).c_str(), nullptr) > 0;
    }
    if (SameLetters(name, coding)) named = taken;
    else if (name == "*") any = taken;
  }
  return named ? *named : any.value_or(false);
}

// If-None-Match names this tag (weakly compared, as GET asks) or is "*".
bool Matches(const std::string& ifNoneMatch, const std::string& tag) {
  for (std::string_view item : Items(ifNoneMatch)) {
    if (item == "*") return true;
    if (item.starts_with("W/")) item.remove_prefix(2);
    if (item == tag) return true;
  }
  return false;
}

// The files that may be served, by name: regular files, or links to regular files inside
// the folder; no dotfile.
std::map<std::string, fs::path> ServableFiles(const fs::path& folder) {
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) throw std::runtime_error(folder.string() + ": " + ec.message());
  std::map<std::string, fs::path> found;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.')) continue;
    std::error_code own;
    const fs::path target = fs::canonical(entry.path(), own);
    if (own || !fs::is_regular_file(target, own) || target.parent_path() != root) continue;
    found[name] = target;
  }
  if (ec) throw std::runtime_error(folder.string() + ": " + ec.message());
  return found;
}

std::string Read(const fs::path& file) {
  auto bytes = ReadFile(file);
  if (!bytes) throw std::runtime_error(file.string() + ": cannot be read");
  return std::move(*bytes);
}

}  // namespace

bool WebSite::NamedByContent(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = name.substr(0, dot);
  constexpr std::size_t HASH_DIGITS = 16;
  if (stem.size() <= HASH_DIGITS + 1 || stem[stem.size() - HASH_DIGITS - 1] != '-') return false;
  return std::all_of(stem.end() - HASH_DIGITS, stem.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); });
}

WebSite::WebSite(const fs::path& folder, std::string_view poolId) {
  std::error_code ec;
  if (!fs::is_regular_file(folder / "index.html", ec))
    throw std::runtime_error(folder.string() + ": no index.html (build the site with cmake --build --preset web)");
  const auto servable = ServableFiles(folder);
  const auto isCopy = [&servable](const std::string& name) {
    return std::any_of(std::begin(CODINGS), std::end(CODINGS), [&](const Coding& coding) {
      return name.ends_with(coding.suffix) && servable.contains(name.substr(0, name.size() - std::strlen(coding.suffix)));
    });
  };
  for (const auto& [name, path] : servable) {
    if (isCopy(name)) continue;
    File file;
    file.type = ContentType(path);
    file.cacheControl = NamedByContent(name) ? KEPT_FOR_GOOD : ASKED_AGAIN;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) file.lastModified = HttpDate(status.st_mtime);
    for (const Coding& coding : CODINGS) {
      const auto copy = servable.find(name + coding.suffix);
      if (copy == servable.end()) continue;
      std::string bytes = Read(copy->second);
      const std::string tag = Tag(bytes);
      file.encodings.push_back({coding.name, std::move(bytes), tag});
    }
    std::string bytes = Read(path);
    const std::string tag = Tag(bytes);
    file.encodings.push_back({"", std::move(bytes), tag});
    files_["/" + name] = std::move(file);
  }
  files_["/"] = files_["/index.html"];
  if (!poolId.empty()) {
    const std::string named = nlohmann::json{{"poolId", poolId}}.dump();
    files_["/backend.json"] = {"application/json", "no-store", "", {{"", named, Tag(named)}}};
  }
}

std::optional<HttpResponse> WebSite::Answer(const HttpRequest& request) const {
  if (request.method != "GET" && request.method != "HEAD") return std::nullopt;
  const auto found = files_.find(request.path);
  if (found == files_.end()) return std::nullopt;
  const File& file = found->second;
  const std::string* acceptEncoding = request.Header("Accept-Encoding");
  const Encoded& chosen = *std::find_if(file.encodings.begin(), file.encodings.end(), [&](const Encoded& e) {
    return e.encoding.empty() || Accepts(acceptEncoding, e.encoding);
  });
  HttpResponse response{200, file.type, {}, {}};
  auto& headers = response.headers;
  headers = {{"Cache-Control", file.cacheControl},
             {"ETag", chosen.tag},
             {"Content-Security-Policy", CONTENT_SECURITY_POLICY},
             {"X-Content-Type-Options", "nosniff"},
             {"Referrer-Policy", "no-referrer"}};
  if (!file.lastModified.empty()) headers.emplace_back("Last-Modified", file.lastModified);
  if (file.encodings.size() > 1) headers.emplace_back("Vary", "Accept-Encoding");
  if (!chosen.encoding.empty()) headers.emplace_back("Content-Encoding", chosen.encoding);
  // If-None-Match, when sent, decides alone; a date only when no tag was sent.
  const std::string* ifNoneMatch = request.Header("If-None-Match");
  const std::string* ifModifiedSince = request.Header("If-Modified-Since");
  const bool unchanged = ifNoneMatch ? Matches(*ifNoneMatch, chosen.tag)
                                     : ifModifiedSince && !file.lastModified.empty() && *ifModifiedSince == file.lastModified;
  if (unchanged) {
    response.status = 304;
    return response;
  }
  response.body = chosen.bytes;
  return response;
}

}  // namespace tolvar
