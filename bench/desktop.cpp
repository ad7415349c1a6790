// One desktop frame of the real game at 540 × 960: the game's step and the software renderer
// drawing, on the main menu and on a stage in play; with the argument 1 the whole scene is
// drawn every frame, with 0 only what changed, as the game draws.
#include <benchmark/benchmark.h>

#if TOLVAR_SDL
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <SDL.h>
#include <SDL_ttf.h>

#include "app/game_app.h"
#include "game/game_manager.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/text_cache.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;
constexpr float kFrameSeconds = 1.f / 30;

// The game booted headless in a fresh data folder, drawn into an offscreen picture.
class DesktopFrame {
 public:
  explicit DesktopFrame(const std::string& name) : dataDir_(fs::temp_directory_path() / ("tolvar_bench_" + name)) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    fs::remove_all(dataDir_);
    GameOptions options;
    options.dataDir = dataDir_;
    options.deviceId = "bench-" + name;
    options.clockStart = 1767225600;
    app_ = std::make_unique<GameApp>(options);
    std::string error;
    ok_ = app_->Open(error);
    if (ok_) app_->services().settings->SetInt("isPlayTutorial", 1);
    ok_ = ok_ && app_->LoadScene(error) && SDL_Init(SDL_INIT_VIDEO) == 0 && TTF_Init() == 0;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    ok_ = ok_ && renderer_ && fonts_.Open("", error);
    if (ok_) sceneRenderer_ = std::make_unique<SceneRenderer>(renderer_, fonts_);
    error_ = error;
  }
  ~DesktopFrame() {
    sceneRenderer_.reset();
    app_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    fs::remove_all(dataDir_);
  }
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < int(seconds / kFrameSeconds) && !done(); ++frame) app_->Frame(kFrameSeconds, {});
    return done();
  }
  bool Call(const std::string& operation) {
    std::string error;
    return app_->scene().operations().Call(app_->scene(), operation, nullptr, error);
  }
  void Frame(bool whole) {
    app_->Frame(kFrameSeconds, {});
    sceneRenderer_->Render(app_->scene(), whole);
    SDL_RenderFlush(renderer_);
  }

 private:
  fs::path dataDir_;
  std::unique_ptr<GameApp> app_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  FontSet fonts_;
  std::unique_ptr<SceneRenderer> sceneRenderer_;
  bool ok_ = false;
  std::string error_;
};

bool AtMenu() { return GameManager::_instance && GameManager::_instance->isIntroLoadingComplete; }

void Measure(benchmark::State& state, DesktopFrame& frame) {
  const bool whole = state.range(0) != 0;
  for (int i = 0; i < 10; ++i) frame.Frame(whole);  // pictures and texts painted once, as on a first frame
  for (auto _ : state) frame.Frame(whole);
}

void BM_MenuFrame(benchmark::State& state) {
  DesktopFrame frame("menu");
  if (!frame.ok() || !frame.RunUntil(AtMenu, 5)) return state.SkipWithError(("no menu: " + frame.error()).c_str());
  Measure(state, frame);
}
BENCHMARK(BM_MenuFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Stage 7 with its clock running: the board, the gauge, the hint strip and the power-ups.
void BM_StageFrame(benchmark::State& state) {
  DesktopFrame frame("stage");
  const bool started = frame.ok() && frame.RunUntil(AtMenu, 5) &&
                       frame.Call("GameManager.OnClickLevelSelectionToRanking 0 6") &&
                       frame.Call("Ranking.StartGamePlay false") &&
                       frame.RunUntil([] { return GameManager::_instance->isStart; }, 8);
  if (!started) return state.SkipWithError(("no stage in play: " + frame.error()).c_str());
  Measure(state, frame);
}
BENCHMARK(BM_StageFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvar
#endif

BENCHMARK_MAIN();
