// tolvar: the game in a window, or headless playing a playtest script.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/playtest.h"
#include "economy/sponsor_video.h"
#if TOLVAR_SDL
#include "platform/sdl/desktop.h"
#endif

using namespace tolvar;

namespace {

constexpr const char* kHelp = R"(tolvar - a sliding-number puzzle game

usage: tolvar [options]
       tolvar --headless --script FILE [options]

  --headless            no window; with --script, play a playtest script
  --script FILE         the playtest script to play (exit 0: every check held,
                        1: a check failed, 2: the script is malformed)
  --data-dir DIR        settings store and embedded backend database
                        (default: the per-user data folder)
  --lang en|id          interface language (default: the device's)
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
                               {"--script", "--data-dir", "--lang", "--backend", "--screenshot", "--frames"},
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

  if (cl->Has("--headless")) {
    if (!cl->Has("--script")) return Fail("--headless needs --script FILE");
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
