#pragma once
// The web build's site as a hosted game serves it (tolvar-server --web DIR): each file in
// the brotli or gzip copy made at build time when the browser takes it, an entity tag and
// a modification date for conditional requests (304), long caching for the files named
// after their content (NAME-<16 hex digits>.EXT: a new build names them anew) and
// revalidation for the rest, and the headers that keep the page to itself (the content
// security policy, with what WebAssembly needs). backend.json tells the page which
// identity pool answers beside the site; with none, the site's own says there is none and
// the page plays on its own backend. The site's files are read once, at start: only
// they are served (no dotfile, no link leading out of the folder), so no request path can
// reach anything else; a new build is served after a restart.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "server/http_request_reader.h"
#include "server/http_server.h"

namespace tolvar {

class WebSite {
 public:
  // Every file of `folder`, a built site (build/web/site); `poolId` empty serves the site's
  // own backend.json. Throws std::runtime_error naming the folder or file when it holds no
  // index.html or a file cannot be read.
  WebSite(const std::filesystem::path& folder, std::string_view poolId);

  // The answer to a GET or HEAD of a file of the site (to HEAD the same: the server sends no
  // body); nothing for any other request.
  std::optional<HttpResponse> Answer(const HttpRequest& request) const;

  // Whether a file's name carries a hash of its content, so that it may be kept for good.
  static bool NamedByContent(std::string_view name);

 private:
  struct Encoded {
    std::string encoding;  // "br", "gzip", or "" for the bytes as they are
    std::string bytes;
    std::string tag;  // the entity tag, quoted
  };
  struct File {
    std::string type;
    std::string cacheControl;
    std::string lastModified;
    std::vector<Encoded> encodings;  // the smallest first, the bytes as they are last
  };
  std::map<std::string, File, std::less<>> files_;
};

}  // namespace tolvar
