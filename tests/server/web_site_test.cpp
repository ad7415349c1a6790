// tolvar-server --web: the built site beside the backend, and nothing else of the machine.
#include "server/web_site.h"

#include <fstream>

#include <gtest/gtest.h>

#include "server_harness.h"

namespace tolvar {
namespace {

TEST(WebSite, ServesTheSiteAndWhereItsBackendIsAndNothingOutsideIt) {
  TestFolder folder;
  const auto site = folder.path() / "site";
  std::filesystem::create_directories(site / "inner");
  // Each temporary stream closes at the end of its statement, so the files are complete before
  // WebSite is made.
  std::ofstream(site / "index.html") << "<title>Tolvar</title>";
  std::ofstream(site / "tolvar.wasm") << "wasm";
  std::ofstream(site / "inner" / "kept.txt") << "a folder of the site is not served";
  std::ofstream(folder.path() / "secret.txt") << "not for the page";
  const WebSite served(site, TEST_POOL);

  for (const char* page : {"/", "/index.html"}) {
    const auto answer = served.Answer(page);
    ASSERT_TRUE(answer) << page;
    EXPECT_EQ(answer->body, "<title>Tolvar</title>");
    EXPECT_EQ(answer->contentType, "text/html; charset=utf-8");
  }
  EXPECT_EQ(served.Answer("/tolvar.wasm")->contentType, "application/wasm") << "browsers compile only what says so";
  // The test writes no such file; the answer carries the pool id given to the constructor.
  EXPECT_EQ(served.Answer("/backend.json")->body, R"({"poolId":")" + std::string(TEST_POOL) + R"("})");
  // secret.txt lies beside the site folder, and kept.txt lies inside it but in a subfolder;
  // neither is answered. A doubled slash or an empty path gets nothing either, although "/" gives
  // the index page.
  for (const char* outside : {"/../secret.txt", "/secret.txt", "/inner/kept.txt", "/inner", "//index.html", ""})
    EXPECT_FALSE(served.Answer(outside)) << outside;
  // A missing folder is refused when the site is made, not at the first request.
  EXPECT_THROW(WebSite(folder.path() / "missing", TEST_POOL), std::runtime_error) << "no built site there";
}

}  // namespace
}  // namespace tolvar
