#pragma once
// The game in a desktop window: one 9:16 view (letterboxed in any window shape), the mouse
// as the finger, Escape or Backspace as the back key, sound through the mixer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/draw/letterbox.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/services.h"

namespace tolvar {

struct DesktopOptions {
  int width = 540, height = 960;
  std::string screenshotPath;  // empty: none
  int screenshotAfterFrames = 30;
  bool accelerated = false;  // GPU renderer instead of the software framebuffer
  std::string fontPath;      // empty: DejaVuSans(-Bold).ttf under /usr/share/fonts
};

class Desktop {
 public:
  Desktop();
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Window, renderer, fonts and audio (silent when there is no audio device).
  bool Open(const DesktopOptions& options, std::string& error);
  SoundPlayer& sound();
  MusicPlayer& music();
  std::string SystemLanguage() const;  // two letters, "en" when the system names none
  static std::string PrefPath();       // the per-user data folder, ending in a separator

  // Runs until the window closes or `shouldQuit` says so. Each frame: input (view pixels,
  // y down), `step(seconds, input)`, then the scene is drawn; paced to the scene's target
  // frame rate. Keeps `scene.screenSize` and `scene.camera.aspect` on the view. With a
  // screenshot path, saves that frame as PNG and stops. Returns the exit code.
  int Run(Scene& scene, const std::function<void(float, const InputFrame&)>& step,
          const std::function<bool()>& shouldQuit);
  // Shows one frame of a game that something else plays (a playtest script), paced to the
  // scene's frame rate; the window's input and its going to the background reach nothing.
  // False once the window was closed.
  bool ShowFrame(Scene& scene);

  // Draws `scene` once, offscreen at this size, into a PNG file.
  static bool RenderToPng(Scene& scene, int width, int height, const std::string& path, std::string& error);

 private:
  // Reads the window's events; keeps `scene.screenSize` and `scene.camera.aspect` on the
  // view it returns.
  ViewRect ReadEvents(Scene& scene);
  // Draws what changed (all of it when `whole`); returns whether there is a frame to present.
  bool Draw(Scene& scene, const ViewRect& view, bool whole);
  static float Pace(const Scene& scene, uint64_t frameStart);

  struct Parts;
  std::unique_ptr<Parts> parts_;
  DesktopOptions options_;
  uint64_t lastShown_ = 0;
  ViewRect drawnView_;  // where the last frame was drawn
};

}  // namespace tolvar
