// tolvar-web: the game in a browser page. The page host (web/page.js) puts the data folder
// kept in IndexedDB at /data, starts this program, then drives its frames and keeps every
// change of /data in IndexedDB (src/platform/web); what the game is told after a change
// waits until IndexedDB has it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/embedded_cloud.h"
#include "app/fetch_cloud_client.h"
#include "app/game_app.h"
#include "app/remembered_sign_ins.h"
#include "economy/sponsor_video.h"
#include "platform/web/kept_cloud.h"
#include "platform/web/kept_data_folder.h"
#include "platform/web/page_sharing.h"
#include "platform/web/web_page.h"

using namespace tolvar;

namespace tolvar {

std::unique_ptr<SignInIssuer> OpenSignInIssuer(const std::filesystem::path&, SignInIssuer::Clock now) {
  return std::make_unique<RememberedSignIns>(std::move(now), [](unsigned char* bytes, std::size_t count) {
    // The browser's strong random source.
    if (::getentropy(bytes, count) != 0) throw std::runtime_error("no random source for sign-in tokens");
  });
}

}  // namespace tolvar

namespace {

// Where the page hands the game its data folder and assets.
constexpr const char* kDataFolder = "/data";
constexpr const char* kAssetsFolder = "/assets";

struct Game {
  KeptDataFolder dataFolder;  // before the game, whose cloud client and settings hear it
  WebPage page;
  GameApp* app = nullptr;  // the video outlives the game, whose scene may hold its countdown
  SponsorVideo sponsorVideo{[this] { return app ? &app->scene() : nullptr; }};
  PageSharing sharing;
  std::unique_ptr<GameApp> game;
};

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto cl = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), {"--lang", "--pool", "--host", "--stage"}, {}, error);
  if (!cl) {
    std::fprintf(stderr, "tolvar: %s\n", error.c_str());
    return 2;
  }
  // Lives as long as the page: frames come after main has returned.
  static Game game;
  GameOptions options;
  options.dataDir = kDataFolder;
  options.assetsDir = kAssetsFolder;
  options.lang = cl->Value("--lang");
  options.openStage = cl->Value("--stage");
  if (!options.lang.empty() && options.lang != "en" && options.lang != "id") options.lang.clear();
  options.interactive = true;
  options.store.singleThreaded = true;
  game.game = std::make_unique<GameApp>(options);
  GameApp& app = *game.game;
  game.app = &app;
  app.UseAudio(game.page.sound(), game.page.music());
  app.UseRewardedVideo(game.sponsorVideo);
  app.UseSharing(game.sharing);
  app.UseLanguage(game.page.SystemLanguage());
  app.UseCloudTransport([served = cl->Has("--pool"), pool = cl->Value("--pool"), host = cl->Value("--host"),
                         &app](Poster post) {
    std::unique_ptr<CloudClient> calls;
    // Served by tolvar-server, the page plays on its backend: the pool it names, on this origin.
    if (served)
      calls = std::make_unique<FetchCloudClient>(pool, host, std::filesystem::path(kDataFolder) / "identity-id", post,
                                                 [&app] { return app.services().clock->NowUnix(); });
    else
      calls = std::make_unique<EmbeddedCloud>(app.backend(), app.caller(), post);
    return std::make_unique<KeptCloud>(std::move(calls), game.dataFolder, std::move(post));
  });
  if (!app.Open(error) || !app.LoadScene(error)) {
    game.page.Fail("tolvar: " + error);
    return 2;
  }
  for (FileSettingsStore* store : {&app.settingsFile(), &app.stagesFile()})
    game.dataFolder.Listen([store](const DataFolderReport& report) {
      if (!report.kept && std::count(report.files.begin(), report.files.end(), store->path().filename().string()))
        store->NotSaved(report.failure());
    });
  game.page.Start(
      app.scene(), [&app](float seconds, const InputFrame& input) { app.Frame(seconds, input); },
      [&app] { return app.device().TakeQuitRequest(); });
  return 0;
}
