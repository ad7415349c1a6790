// tolvar-server --web: the built site beside the backend, as a hosted game serves it, and
// nothing else of the machine.
#include "server/web_site.h"

#include <fstream>

#include <gtest/gtest.h>

#include "raw_http.h"
#include "served_on_a_thread.h"
#include "server_harness.h"

namespace tolvar {
namespace {

const std::string* HeaderOf(const HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers)
    if (key == name) return &value;
  return nullptr;
}

HttpRequest Get(std::string path, std::vector<std::pair<std::string, std::string>> headers = {},
                std::string method = "GET") {
  HttpRequest request;
  request.method = std::move(method);
  request.path = std::move(path);
  request.headers = std::move(headers);
  return request;
}

// A site as the build makes it: the game's files named after their content, each file that
// shrinks beside its brotli and gzip copies (their bytes here stand for them).
struct BuiltSite {
  TestFolder folder;
  std::filesystem::path site = folder.path() / "site";
  static constexpr const char* WASM = "/tolvar-0123456789abcdef.wasm";

  BuiltSite() {
    std::filesystem::create_directories(site / "inner");
    const auto write = [this](const std::string& name, const std::string& bytes) {
      std::ofstream(site / name, std::ios::binary) << bytes;
    };
    write("index.html", "<title>Tolvar</title>");
    write("index.html.br", "br of index");
    write("index.html.gz", "gz of index");
    write(std::string(WASM + 1), "wasm");
    write(std::string(WASM + 1) + ".br", "br of wasm");
    write(std::string(WASM + 1) + ".gz", "gz of wasm");
    write("icon-192.png", "png");
    write("backend.json", "{}");
    write(".hidden", "a dotfile is not served");
    write("inner/kept.txt", "a folder of the site is not served");
    std::ofstream(folder.path() / "secret.txt") << "not for the page";
    std::filesystem::create_symlink(folder.path() / "secret.txt", site / "secret.txt");
    std::filesystem::create_symlink("index.html", site / "start.html");
  }
};

TEST(WebSite, ServesItsFilesAndWhereItsBackendIsAndNothingOutsideIt) {
  const BuiltSite built;
  const WebSite served(built.site, TEST_POOL);
  for (const char* page : {"/", "/index.html", "/start.html"}) {
    const auto answer = served.Answer(Get(page));
    ASSERT_TRUE(answer) << page << ": a link inside the site is served as what it names";
    EXPECT_EQ(answer->body, "<title>Tolvar</title>");
    EXPECT_EQ(answer->contentType, "text/html; charset=utf-8");
  }
  EXPECT_EQ(served.Answer(Get(BuiltSite::WASM))->contentType, "application/wasm") << "browsers compile only what says so";
  EXPECT_EQ(served.Answer(Get("/backend.json"))->body, R"({"poolId":")" + std::string(TEST_POOL) + R"("})");
  EXPECT_EQ(WebSite(built.site, "").Answer(Get("/backend.json"))->body, "{}") << "with no backend, the site's own";
  for (const char* outside : {"/../secret.txt", "/secret.txt", "/.hidden", "/inner/kept.txt", "/inner", "//index.html",
                              "", "/index.html.br"})
    EXPECT_FALSE(served.Answer(Get(outside))) << outside;
  EXPECT_FALSE(served.Answer(Get("/index.html", {}, "POST"))) << "the site is read, not written";
  EXPECT_THROW(WebSite(built.folder.path() / "missing", TEST_POOL), std::runtime_error) << "no built site there";
}

TEST(WebSite, SendsTheSmallestCopyTheBrowserTakes) {
  const BuiltSite built;
  const WebSite served(built.site, TEST_POOL);
  const struct {
    const char* acceptEncoding;
    const char* body;
    const char* encoding;
  } cases[] = {
      {"gzip, deflate, br", "br of wasm", "br"},
      {"gzip", "gz of wasm", "gzip"},
      {"br;q=0, gzip;q=0.5", "gz of wasm", "gzip"},
      {"*", "br of wasm", "br"},
      {"*, br;q=0", "gz of wasm", "gzip"},
      {"identity", "wasm", nullptr},
      {"BR", "br of wasm", "br"},
      {"gzip;q=0", "wasm", nullptr},
  };
  for (const auto& c : cases) {
    const auto answer = served.Answer(Get(BuiltSite::WASM, {{"Accept-Encoding", c.acceptEncoding}}));
    EXPECT_EQ(answer->body, c.body) << c.acceptEncoding;
    const std::string* encoding = HeaderOf(*answer, "Content-Encoding");
    EXPECT_EQ(encoding ? *encoding : "", c.encoding ? c.encoding : "") << c.acceptEncoding;
    EXPECT_EQ(*HeaderOf(*answer, "Vary"), "Accept-Encoding");
  }
  const auto plain = served.Answer(Get(BuiltSite::WASM));
  EXPECT_EQ(plain->body, "wasm") << "no Accept-Encoding: the bytes as they are";
  EXPECT_FALSE(HeaderOf(*served.Answer(Get("/icon-192.png")), "Vary")) << "a file with no copies varies with nothing";
}

TEST(WebSite, AnswersAConditionalRequestForWhatTheBrowserHasWithNotModified) {
  const BuiltSite built;
  const WebSite served(built.site, TEST_POOL);
  const auto brotli = served.Answer(Get("/index.html", {{"Accept-Encoding", "br"}}));
  const auto plain = served.Answer(Get("/index.html"));
  const std::string tag = *HeaderOf(*brotli, "ETag");
  const std::string date = *HeaderOf(*plain, "Last-Modified");
  EXPECT_NE(tag, *HeaderOf(*plain, "ETag")) << "each copy is an entity of its own";
  EXPECT_TRUE(date.ends_with(" GMT")) << date;
  const struct {
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
  } cases[] = {
      {{{"Accept-Encoding", "br"}, {"If-None-Match", tag}}, 304},
      {{{"Accept-Encoding", "br"}, {"If-None-Match", "\"other\", W/" + tag}}, 304},
      {{{"Accept-Encoding", "br"}, {"If-None-Match", "*"}}, 304},
      {{{"If-None-Match", tag}}, 200},  // that tag is the brotli copy's
      {{{"Accept-Encoding", "br"}, {"If-None-Match", "\"other\""}, {"If-Modified-Since", date}}, 200},
      {{{"If-Modified-Since", date}}, 304},
      {{{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200},
  };
  for (const auto& c : cases) {
    const auto answer = served.Answer(Get("/index.html", c.headers));
    EXPECT_EQ(answer->status, c.status) << c.headers.back().first << ": " << c.headers.back().second;
    EXPECT_EQ(answer->body.empty(), c.status == 304);
    EXPECT_EQ(*HeaderOf(*answer, "ETag"), *HeaderOf(c.headers.front().first == "Accept-Encoding" ? *brotli : *plain, "ETag"));
  }
}

TEST(WebSite, KeepsWhatIsNamedByItsContentForGoodAndSendsAHostedGamesHeaders) {
  const BuiltSite built;
  const WebSite served(built.site, TEST_POOL);
  EXPECT_EQ(*HeaderOf(*served.Answer(Get(BuiltSite::WASM)), "Cache-Control"), "public, max-age=31536000, immutable");
  for (const char* asked : {"/", "/icon-192.png"})
    EXPECT_EQ(*HeaderOf(*served.Answer(Get(asked)), "Cache-Control"), "no-cache") << asked << " is asked again";
  EXPECT_EQ(*HeaderOf(*served.Answer(Get("/backend.json")), "Cache-Control"), "no-store");
  for (const auto& [name, named] : std::vector<std::pair<const char*, bool>>{{"tolvar-0123456789abcdef.js", true},
                                                                             {"tolvar-0123456789abcdeg.js", false},
                                                                             {"tolvar-0123456789abcde.js", false},
                                                                             {"tolvar0123456789abcdef.js", false},
                                                                             {"tolvar.js", false}})
    EXPECT_EQ(WebSite::NamedByContent(name), named) << name;
  const auto page = served.Answer(Get("/"));
  const std::string policy = *HeaderOf(*page, "Content-Security-Policy");
  for (const char* part : {"default-src 'self'", "script-src 'self' 'wasm-unsafe-eval'", "frame-ancestors 'none'"})
    EXPECT_NE(policy.find(part), std::string::npos) << policy;
  EXPECT_EQ(*HeaderOf(*page, "X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(*HeaderOf(*page, "Referrer-Policy"), "no-referrer");
}

// Over the wire: HEAD gets GET's head and length with no body; a 304 has no body at all.
TEST(WebSite, HeadAndNotModifiedCarryNoBody) {
  const BuiltSite built;
  const WebSite served(built.site, "");
  HttpServerOptions options;
  options.port = 0;
  options.workers = 2;
  ServedOnAThread<HttpServer> server(std::make_unique<HttpServer>(options, [&served](HttpRequest& request) {
    return served.Answer(request).value_or(HttpResponse{404, "text/plain", {}, "none"});
  }));
  const int port = std::stoi(server.url().substr(server.url().rfind(':') + 1));
  const auto exchange = [port](const std::string& head) {
    RawConnection connection(port);
    EXPECT_TRUE(connection.Send(head + "Host: x\r\nConnection: close\r\n\r\n"));
    return connection.Receive(std::chrono::seconds(5));
  };
  const std::string get = exchange("GET /index.html HTTP/1.1\r\n");
  const std::string head = exchange("HEAD /index.html HTTP/1.1\r\n");
  EXPECT_TRUE(get.ends_with("\r\n\r\n<title>Tolvar</title>")) << get;
  EXPECT_EQ(head, get.substr(0, get.size() - std::string("<title>Tolvar</title>").size())) << "HEAD: GET's head alone";
  const auto tag = get.substr(get.find("ETag: ") + 6, get.find("\r\n", get.find("ETag: ")) - get.find("ETag: ") - 6);
  const std::string unchanged = exchange("GET /index.html HTTP/1.1\r\nIf-None-Match: " + tag + "\r\n");
  EXPECT_TRUE(unchanged.starts_with("HTTP/1.1 304 Not Modified\r\n")) << unchanged;
  EXPECT_TRUE(unchanged.ends_with("\r\n\r\n")) << unchanged;
  EXPECT_EQ(unchanged.find("Content-Length"), std::string::npos) << unchanged;
}

}  // namespace
}  // namespace tolvar
