// tolvar: the game in a window, or headless playing a playtest script.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/command_line.h"
#include "app/game_app.h"
#include "harness/playtest.h"
#include "harness/soak.h"
#include "economy/sponsor_video.h"
#include "records/stages.h"
#if TOLVAR_SDL
#include "platform/sdl/clipboard.h"
#include "platform/sdl/desktop.h"
#endif

using namespace tolvar;

namespace {

constexpr const char* kHelp = R"(tolvar - a sliding-number puzzle game

usage: tolvar [options]
       tolvar [--headless] --script FILE [options]
       tolvar --headless --soak SEED [--stages N] [--days D] [options]

  --headless            no window (with --script or --soak)
  --script FILE         play a playtest script, in the window unless --headless
                        (exit 0: every check held, 1: a check failed or the window
                        was closed, 2: the script is malformed)
  --soak SEED           play the stages by the real flow with random cloud faults,
                        power-ups, time-outs and stages left, checking the game's
                        invariants (exit 0: all held, 1: the first one broken)
  --stages N            soak until N stages are cleared (default: every stage)
  --days D              simulated days the soak spans (default 7)
  --data-dir DIR        settings store and embedded backend database
                        (default: the per-user data folder)
  --lang en|id          interface language (default: the device's)
  --stage CODE          open the stage of this share code once the menu is up
  --backend embedded|URL  the backend: in-process (default) or a tolvar-server URL
  --screenshot FILE.png save one frame after --frames N frames (default 30) and exit
  --frames N            frames before the screenshot
  --accelerated         draw with the GPU renderer instead of the software framebuffer
  --help                this text
)";

int Fail(const std::string& line) {
  std::fprintf(stderr, "tolvar: %s\n", line.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto cl = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc),
                               {"--script", "--soak", "--stages", "--days", "--data-dir", "--lang", "--backend", "--screenshot",
                                "--frames", "--stage"},
                               {"--headless", "--help", "--accelerated"}, error);
  if (!cl) return Fail(error);
  if (cl->Has("--help")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (!cl->positional.empty()) return Fail("unexpected argument '" + cl->positional.front() + "' (see --help)");
  GameOptions options;
  options.lang = cl->Value("--lang");
  if (!options.lang.empty() && options.lang != "en" && options.lang != "id")
    return Fail("--lang must be en or id, not '" + options.lang + "'");
  options.backend = cl->Value("--backend", "embedded");
  options.openStage = cl->Value("--stage");
  if (cl->Has("--data-dir")) options.dataDir = cl->Value("--data-dir");

  if (cl->Has("--headless") && cl->Has("--soak")) {
    if (cl->Has("--script")) return Fail("--soak and --script do not go together");
    SoakOptions soak;
    soak.dataDir = options.dataDir;
    const auto seed = cl->Integer("--soak", soak.seed, 0, UINT32_MAX, error);
    const auto stages = cl->Integer("--stages", soak.stages, 1, STAGE_COUNT, error);
    const auto days = cl->Integer("--days", soak.days, 0, 3650, error);
    if (!seed || !stages || !days) return Fail(error);
    soak.seed = static_cast<std::uint32_t>(*seed);
    soak.stages = static_cast<int>(*stages);
    soak.days = static_cast<int>(*days);
    return RunSoak(soak, std::cout);
  }
  if (cl->Has("--soak") || cl->Has("--stages") || cl->Has("--days")) return Fail("--soak goes with --headless");
  if (cl->Has("--headless")) {
    if (!cl->Has("--script")) return Fail("--headless needs --script FILE or --soak SEED");
    return RunPlaytest(cl->Value("--script"), options, std::cout);
  }
  if (cl->Has("--script") && (cl->Has("--screenshot") || cl->Has("--frames")))
    return Fail("--screenshot and --frames go with the game, not with --script (a script takes its own screenshots)");

#if TOLVAR_SDL
  DesktopOptions desktopOptions;
  desktopOptions.screenshotPath = cl->Value("--screenshot");
  const auto frames = cl->Integer("--frames", desktopOptions.screenshotAfterFrames, 1, INT_MAX, error);
  if (!frames) return Fail(error);
  desktopOptions.screenshotAfterFrames = static_cast<int>(*frames);
  desktopOptions.accelerated = cl->Has("--accelerated");
  Desktop desktop;
  if (!desktop.Open(desktopOptions, error)) return Fail(error);
  // A script in the window plays exactly as headless (its own data folder, its scripted
  // services), drawn by the real renderer.
  if (cl->Has("--script"))
    return RunPlaytest(cl->Value("--script"), options, std::cout, [&](Scene& scene) { return desktop.ShowFrame(scene); });
  if (options.dataDir.empty()) options.dataDir = Desktop::PrefPath();
  GameApp* game = nullptr;  // the video outlives the game, whose scene may hold its countdown
  SponsorVideo sponsorVideo([&game] { return game ? &game->scene() : nullptr; });
  ClipboardSharing clipboard;
  options.interactive = true;
  GameApp app(options);
  game = &app;
  app.UseAudio(desktop.sound(), desktop.music());
  app.UseRewardedVideo(sponsorVideo);
  app.UseSharing(clipboard);
  app.UseLanguage(desktop.SystemLanguage());
  app.services().backKeyQuitsFromPrompt = false;  // a desktop's Escape cancels a dialog
  if (!app.Open(error) || !app.LoadScene(error)) return Fail(error);
  return desktop.Run(
      app.scene(), [&](float dt, const InputFrame& input) { app.Frame(dt, input); },
      [&] { return app.device().quitRequested(); });
#else
  return Fail("this build has no window (built without SDL2); try --headless --script FILE");
#endif
}
