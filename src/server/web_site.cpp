/*
 * Turns a folder into a map from request path to finished response, and answers requests from that
 * map alone. The constructor does all the disk work and either completes the map or throws, so
 * Answer is a plain lookup.
 */
#include "server/web_site.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/durable_file.h"

namespace tolvar {

namespace {

std::string ContentType(const std::filesystem::path& file) {
  static const std::map<std::string, std::string, std::less<>> types = {
      {".html", "text/html; charset=utf-8"},  {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},          {".png", "image/png"},
      {".json", "application/json"},          {".webmanifest", "application/manifest+json"}};
  // The match is exact and case-sensitive: "a.PNG" gets the fallback type.
  const auto type = types.find(file.extension().string());
  return type == types.end() ? "application/octet-stream" : type->second;
}

}  // namespace

WebSite::WebSite(const std::filesystem::path& folder, std::string_view poolId) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(folder / "index.html", ec))
    throw std::runtime_error(folder.string() + ": no index.html (build the site with cmake --build --preset web)");
  // Subfolders are not entered. If the folder cannot be opened, the loop runs zero times and the
  // check of ec after it throws.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    const auto bytes = ReadFile(entry.path());
    if (!bytes) throw std::runtime_error(entry.path().string() + ": cannot be read");
    // Asked again each time: the page's own copy for playing offline is its service worker's.
    files_["/" + entry.path().filename().string()] = {200, ContentType(entry.path()), {{"Cache-Control", "no-cache"}},
                                                       *bytes};
  }
  if (ec) throw std::runtime_error(folder.string() + ": " + ec.message());
  files_["/"] = files_["/index.html"];
  // Set after the loop, so it replaces a backend.json found in the folder.
  files_["/backend.json"] = {200, "application/json", {{"Cache-Control", "no-store"}},
                             nlohmann::json{{"poolId", poolId}}.dump()};
}

std::optional<HttpResponse> WebSite::Answer(std::string_view path) const {
  // Keys start with a slash and must match whole; std::less<> lets a string_view be looked up
  // without building a string.
  const auto file = files_.find(path);
  if (file == files_.end()) return std::nullopt;
  return file->second;
}

}  // namespace tolvar
