#include "platform/sdl/desktop.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "platform/sdl/audio_device.h"
#include "platform/draw/letterbox.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sdl_input.h"
#include "platform/audio/mixed_music.h"
#include "platform/audio/mixed_sound.h"

namespace tolvar {

struct Desktop::Parts {
  // Members go in reverse order: players before the device, textures before the renderer.
  AudioDevice audio;
  MixedSound sound{audio};
  MixedMusic music{audio};
  bool sdlStarted = false, ttfStarted = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  FontSet fonts;
  std::unique_ptr<SceneRenderer> sceneRenderer;
  SdlInput input;

  // The scene renderer is built on the SDL renderer, and that on the window, so they go in this
  // order. The remaining members follow after this body.
  ~Parts() {
    sceneRenderer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

namespace {

// Saves what the renderer's viewport shows; call before presenting.
bool SaveViewport(SDL_Renderer* renderer, int width, int height, const std::string& path, std::string& error) {
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  // Each step runs only if the one before it worked, so a failed surface is never read or written.
  bool ok = shot && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0 &&
            IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok) error = "cannot save the screenshot " + path + ": " + SDL_GetError();
  if (shot) SDL_FreeSurface(shot);
  return ok;
}

}  // namespace

Desktop::Desktop() : parts_(std::make_unique<Parts>()) {}

Desktop::~Desktop() {
  // The flags live in Parts, so they are copied before it goes. The libraries shut down after it,
  // because its members still need them while being destroyed. Each flag is set as its step
  // succeeds, so a half-finished Open is undone correctly.
  const bool sdl = parts_->sdlStarted, ttf = parts_->ttfStarted;
  parts_.reset();
  if (ttf) TTF_Quit();
  if (sdl) SDL_Quit();
}

SoundPlayer& Desktop::sound() { return parts_->sound; }
MusicPlayer& Desktop::music() { return parts_->music; }

bool Desktop::Open(const DesktopOptions& options, std::string& error) {
  options_ = options;
  if (options.width <= 0 || options.height <= 0) {
    error = "window size must be positive, got " + std::to_string(options.width) + "x" + std::to_string(options.height);
    return false;
  }
#if defined(__GLIBC__)
  // Picture and text copies of a screen are large and come and go with it. By default glibc
  // raises its mapping threshold past the first one freed, after which they come from the
  // heap and what they leave there is never given back: the window grew from 38 to 44 MB
  // over ten minutes of screens. A fixed threshold gives each one its own mapping, returned
  // when it goes.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
  // Without this, a window under X loads the GPU stack even for the software renderer
  // (about ten times the memory). The environment still wins over these defaults.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, options.accelerated ? "1" : "0");
  if (!options.accelerated) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  parts_->sdlStarted = true;
  if (TTF_Init() != 0) {
    error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
    return false;
  }
  parts_->ttfStarted = true;
  if (!parts_->fonts.Open(options.fontPath, error)) return false;

  parts_->window = SDL_CreateWindow("Tolvar", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                    options.height, SDL_WINDOW_RESIZABLE);
  if (!parts_->window) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(parts_->window, 180, 320);
  parts_->renderer =
      SDL_CreateRenderer(parts_->window, -1, options.accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
  if (!parts_->renderer) {
    error = std::string("cannot create the renderer: ") + SDL_GetError();
    return false;
  }
  parts_->sceneRenderer = std::make_unique<SceneRenderer>(parts_->renderer, parts_->fonts);
  parts_->audio.Open();  // silent when it cannot
  return true;
}

std::string Desktop::SystemLanguage() const {
  std::string language = "en";
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    // SDL ends the list with an entry whose language is null. The first code that starts with two
    // letters wins, so "PT" gives "pt"; with none, the answer stays "en".
    for (SDL_Locale* l = locales; l->language; ++l) {
      const std::string code = l->language;
      if (code.size() >= 2 && std::isalpha(uint8_t(code[0])) && std::isalpha(uint8_t(code[1]))) {
        language = {char(std::tolower(uint8_t(code[0]))), char(std::tolower(uint8_t(code[1])))};
        break;
      }
    }
    SDL_free(locales);
  }
  return language;
}

// Returns an empty text when SDL cannot provide the folder. SDL allocates the path, so it is
// copied and then freed.
std::string Desktop::PrefPath() {
  char* path = SDL_GetPrefPath("Tolvar", "tolvar");
  if (!path) return "";
  std::string out = path;
  SDL_free(path);
  return out;
}

ViewRect Desktop::ReadEvents(Scene& scene) {
  Parts& p = *parts_;
  int windowW = 1, windowH = 1, drawW = 1, drawH = 1;
  SDL_GetWindowSize(p.window, &windowW, &windowH);
  SDL_GetRendererOutputSize(p.renderer, &drawW, &drawH);
  const ViewRect view = LetterboxView(drawW, drawH);
  // Events come in window units but drawing is in pixels. A window 400 wide with an output 800
  // wide gives a scale of 2.
  const float pixelScale = windowW > 0 ? float(drawW) / float(windowW) : 1.f;
  SDL_Event event;
  while (SDL_PollEvent(&event)) p.input.Handle(event, view, pixelScale);
  // At least 1 each way, so the aspect below never divides by zero.
  scene.screenSize = {float(std::max(1, view.w)), float(std::max(1, view.h))};
  scene.camera.aspect = scene.screenSize.x / scene.screenSize.y;
  return view;
}

bool Desktop::Draw(Scene& scene, const ViewRect& view, bool whole) {
  Parts& p = *parts_;
  const SDL_Rect viewport{view.x, view.y, view.w, view.h};
  SDL_RenderSetViewport(p.renderer, &viewport);
  // The window shows the last frame presented until it is resized, uncovered or shown again.
  const bool repaint = p.input.TakeRepaint();
  whole = whole || repaint || view != drawnView_;
  drawnView_ = view;
  return p.sceneRenderer->Render(scene, whole);
}

// Sleeps what is left of a frame begun at `frameStart`; the seconds since then, at most a
// quarter of one, so a stall (a dragged window, a debugger) does not jump the clocks ahead.
float Desktop::Pace(const Scene& scene, uint64_t frameStart) {
  const double frequency = double(SDL_GetPerformanceFrequency());
  const double period = 1.0 / std::max(1, scene.time.targetFrameRate);
  const double spent = double(SDL_GetPerformanceCounter() - frameStart) / frequency;
  // At 60 frames a second the period is about 16.7 ms; after 5 ms of work this sleeps 11 ms, the
  // fraction being cut off.
  if (spent < period) SDL_Delay(Uint32((period - spent) * 1000));
  return float(std::min(0.25, double(SDL_GetPerformanceCounter() - frameStart) / frequency));
}

int Desktop::Run(Scene& scene, const std::function<void(float, const InputFrame&)>& step,
                 const std::function<bool()>& shouldQuit) {
  Parts& p = *parts_;
  if (!p.renderer) {
    std::fprintf(stderr, "tolvar: the window is not open\n");
    return 1;
  }
  float delta = 1.f / float(std::max(1, scene.time.targetFrameRate));
  int frames = 0;
  while (true) {
    const uint64_t frameStart = SDL_GetPerformanceCounter();
    const ViewRect view = ReadEvents(scene);
    if (p.input.quitRequested() || (shouldQuit && shouldQuit())) break;
    if (auto background = p.input.TakeBackgroundChange()) scene.BroadcastApplicationPause(*background);

    step(delta, p.input.TakeFrame());
    p.music.ApplyMute();

    const bool shoot = !options_.screenshotPath.empty() && ++frames >= options_.screenshotAfterFrames;
    if (!p.input.minimised() || shoot) {
      const bool drawn = Draw(scene, view, shoot);
      if (shoot) {
        std::string error;
        const bool saved = SaveViewport(p.renderer, view.w, view.h, options_.screenshotPath, error);
        if (!saved) std::fprintf(stderr, "tolvar: %s\n", error.c_str());
        return saved ? 0 : 1;
      }
      if (drawn) SDL_RenderPresent(p.renderer);
    }
    delta = Pace(scene, frameStart);
  }
  return 0;
}

bool Desktop::ShowFrame(Scene& scene) {
  Parts& p = *parts_;
  if (!p.renderer) return false;
  const uint64_t frameStart = lastShown_ ? lastShown_ : SDL_GetPerformanceCounter();
  const ViewRect view = ReadEvents(scene);
  p.input.TakeFrame();  // the script plays; the window only shows it
  if (p.input.quitRequested()) return false;
  if (!p.input.minimised() && Draw(scene, view, false)) SDL_RenderPresent(p.renderer);
  Pace(scene, frameStart);
  lastShown_ = SDL_GetPerformanceCounter();
  return true;
}

bool Desktop::RenderToPng(Scene& scene, int width, int height, const std::string& path, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "picture size must be positive";
    return false;
  }
  // SDL_ttf counts its starts, so this pair of TTF_Init and TTF_Quit does not disturb an open
  // Desktop.
  if (TTF_Init() != 0) {
    error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
    return false;
  }
  bool ok = false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    error = std::string("cannot draw offscreen: ") + SDL_GetError();
  } else {
    FontSet fonts;
    if (fonts.Open("", error)) {
      SceneRenderer sceneRenderer(renderer, fonts);
      // The scene is borrowed: its size and aspect are set for the picture and put back after
      // drawing.
      const Vec2 size = scene.screenSize;
      const float aspect = scene.camera.aspect;
      scene.screenSize = {float(width), float(height)};
      scene.camera.aspect = float(width) / float(height);
      sceneRenderer.Render(scene);
      // SDL may still hold queued drawing; without the flush the surface could be saved before it
      // lands there.
      SDL_RenderFlush(renderer);
      scene.screenSize = size;
      scene.camera.aspect = aspect;
      ok = IMG_SavePNG(surface, path.c_str()) == 0;
      if (!ok) error = "cannot write " + path + ": " + SDL_GetError();
    }
    SDL_DestroyRenderer(renderer);
  }
  if (surface) SDL_FreeSurface(surface);
  TTF_Quit();
  return ok;
}

}  // namespace tolvar
