#pragma once
// The web build's site served beside the backend (tolvar-server --web DIR): the page and the
// signed calls it makes share one origin. backend.json tells the page which identity pool
// answers here; a page served anywhere else finds none and plays on its own backend. The
// site's files are read once, at start: only they are served, so no request path can reach
// anything else (a new build is served after a restart).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "server/http_server.h"

namespace tolvar {

class WebSite {
 public:
  // Every file of `folder`, a built site (build/web/site). Throws std::runtime_error naming
  // the folder or file when it holds no index.html or a file cannot be read.
  WebSite(const std::filesystem::path& folder, std::string_view poolId);

  // The answer to GET `path`; nothing when the site has no such file.
  std::optional<HttpResponse> Answer(std::string_view path) const;

 private:
  std::map<std::string, HttpResponse, std::less<>> files_;
};

}  // namespace tolvar
