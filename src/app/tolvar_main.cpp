// tolvar: the game in a window, or headless playing a playtest script.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/playtest.h"
#include "app/soak.h"
#include "economy/sponsor_video.h"
#if TOLVAR_SDL
#include "platform/sdl/desktop.h"
#endif

using namespace tolvar;

namespace {

constexpr const char* kHelp = R"(tolvar - a sliding-number puzzle game

usage: tolvar [options]
       tolvar --headless --script FILE [options]
       tolvar --headless --soak SEED [--stages N] [--days D] [options]

  --headless            no window; with --script, play a playtest script
  --script FILE         the playtest script to play (exit 0: every check held,
                        1: a check failed, 2: the script is malformed)
  --soak SEED           play the stages by the real flow with random cloud faults,
                        power-ups, time-outs and stages left, checking the game's
                        invariants (exit 0: all held, 1: the first one broken)
  --stages N            soak until N stages are cleared (default 220)
  --days D              simulated days the soak spans (default 7)
  --data-dir DIR        settings store and embedded backend database
                        (default: the per-user data folder)
  --lang en|id          interface language (default: the device's)
  --backend embedded|URL  the backend: in-process (default) or a tolvar-server URL
  --screenshot FILE.png save one frame after --frames N frames (default 30) and exit
  --frames N            frames before the screenshot
  --accelerated         draw with the GPU renderer instead of the software framebuffer
  --help                this text
)";

// Prints one line to stderr and returns 2, which main uses both for bad arguments and for a window
// or game that would not open. That keeps 1 for a check that failed, as the help text promises.
int Fail(const std::string& line) {
  std::fprintf(stderr, "tolvar: %s\n", line.c_str());
  return 2;
}

// A whole number within [low, high]; nothing for anything else.
std::optional<long long> WholeNumber(const std::string& text, long long low, long long high) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto cl = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc),
                               {"--script", "--soak", "--stages", "--days", "--data-dir", "--lang", "--backend", "--screenshot",
                                "--frames"},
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
  if (cl->Has("--data-dir")) options.dataDir = cl->Value("--data-dir");

  if (cl->Has("--headless") && cl->Has("--soak")) {
    if (cl->Has("--script")) return Fail("--soak and --script do not go together");
    SoakOptions soak;
    soak.dataDir = options.dataDir;
    const auto seed = WholeNumber(cl->Value("--soak"), 0, UINT32_MAX);
    if (!seed) return Fail("--soak needs a seed from 0 to " + std::to_string(UINT32_MAX) + ", not '" + cl->Value("--soak") + "'");
    soak.seed = static_cast<std::uint32_t>(*seed);
    if (cl->Has("--stages")) {
      const auto stages = WholeNumber(cl->Value("--stages"), 1, 220);
      if (!stages) return Fail("--stages must be a number from 1 to 220, not '" + cl->Value("--stages") + "'");
      soak.stages = static_cast<int>(*stages);
    }
    if (cl->Has("--days")) {
      const auto days = WholeNumber(cl->Value("--days"), 0, 3650);
      if (!days) return Fail("--days must be a number from 0 to 3650, not '" + cl->Value("--days") + "'");
      soak.days = static_cast<int>(*days);
    }
    return RunSoak(soak, std::cout);
  }
  if (cl->Has("--soak") || cl->Has("--stages") || cl->Has("--days")) return Fail("--soak goes with --headless");
  if (cl->Has("--headless")) {
    if (!cl->Has("--script")) return Fail("--headless needs --script FILE or --soak SEED");
    return RunPlaytest(cl->Value("--script"), options, std::cout);
  }
  if (cl->Has("--script")) return Fail("--script goes with --headless");

#if TOLVAR_SDL
  DesktopOptions desktopOptions;
  desktopOptions.screenshotPath = cl->Value("--screenshot");
  if (cl->Has("--frames")) {
    const int frames = std::atoi(cl->Value("--frames").c_str());
    if (frames <= 0) return Fail("--frames must be a positive number");
    desktopOptions.screenshotAfterFrames = frames;
  }
  desktopOptions.accelerated = cl->Has("--accelerated");
  Desktop desktop;
  if (!desktop.Open(desktopOptions, error)) return Fail(error);
  if (options.dataDir.empty()) options.dataDir = Desktop::PrefPath();
  GameApp* game = nullptr;  // the video outlives the game, whose scene may hold its countdown
  SponsorVideo sponsorVideo([&game] { return game ? &game->scene() : nullptr; });
  options.desktop = true;  // notifications in the data folder, the local sign-in screen
  GameApp app(options);
  game = &app;
  app.UseAudio(desktop.sound(), desktop.music());
  app.UseRewardedVideo(sponsorVideo);
  app.UseLanguage(desktop.SystemLanguage());
  if (!app.Open(error) || !app.LoadScene(error)) return Fail(error);
  return desktop.Run(
      app.scene(), [&](float dt, const InputFrame& input) { app.Frame(dt, input); },
      [&] { return app.device().quitRequested(); });
#else
  return Fail("this build has no window (built without SDL2); try --headless --script FILE");
#endif
}
