// One frame of a full board: 121 cells, 25 blocks, a few interface panels, a routine and a
// looping animation. Counts heap allocations per frame: a steady frame should make none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene.h"

namespace {
// Counts calls, not bytes, and is never lowered by a delete, so a figure for a stretch of work is
// the difference of two readings. Being atomic, it also stays right when another thread allocates.
std::atomic<long> allocations{0};

// An alignment of 0 stands for the default one. A stricter alignment goes to aligned_alloc, with
// the size rounded up to a multiple of it: 100 bytes at alignment 64 become (100 + 63) / 64 * 64 =
// 128. Both branches take memory from the C heap, which lets each delete below use plain free.
void* Allocate(std::size_t size, std::size_t alignment = 0) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the check below would take for exhausted memory, while
  // operator new has to give a real pointer even for size 0.
  if (size == 0) size = 1;
  void* p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                                                  : std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

// Replacing the global operators makes the count cover the standard containers and the scene code
// as well as this benchmark's own code. The replacements must stay together: memory from Allocate
// has to end in free.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, std::size_t(a)); }
// Allocate reports exhaustion by throwing, and an exception leaving a noexcept function would end
// the program, so it becomes the null that nothrow callers expect.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
// free needs neither size nor alignment, so the sized and aligned forms ignore those arguments.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace tolvar {
namespace {

// Stands in for a block: slides right while `moving`, wrapping round the board.
struct BlockStub : BehaviourOf<BlockStub> {
  static constexpr std::string_view kClassName = "BlockStub";
  bool moving = false;
  void Update(float dt) override {
    if (!moving) return;
    // Three units a second is 0.1 per step at 30 steps a second, so crossing from -5 to 5 takes
    // about 100 steps. The wrap drops any overshoot beyond 5.
    gameObject().localPosition.x += 3 * dt;
    if (gameObject().localPosition.x > 5) gameObject().localPosition.x = -5;
  }
};

// Has a field to load but no Update of its own, so the 121 cells show what components without work
// add to a step.
struct CellStub : BehaviourOf<CellStub> {
  static constexpr std::string_view kClassName = "CellStub";
  int value = 0;
  void Fields(FieldTable& f) override { f("value", value); }
};

// Lays out the grid and the blocks from templates, and samples a clock ten times a second.
struct BoardStub : BehaviourOf<BoardStub> {
  static constexpr std::string_view kClassName = "BoardStub";
  // Filled through Fields from the "@Cell" and "@Block" entries in Document; Awake instantiates
  // from both, so they must be set by then.
  Template cell, block;
  int samples = 0;
  // Owned by the board because the coroutine works on this object's `samples`. It is made in Awake
  // and set going in Start.
  std::unique_ptr<Routine> check;
  void Fields(FieldTable& f) override {
    f("cell", cell);
    f("block", block);
  }
  void Awake() override {
    // Columns and rows 0 to 10 less 5 give positions -5 to 5, so the grid is centred on the board.
    for (int row = 0; row < 11; ++row)
      for (int col = 0; col < 11; ++col)
        scene().Instantiate(cell, gameObject()).localPosition = {col - 5.f, row - 5.f, 0};
    // Fills a centred 5 × 5 square. The division i / 5 is a whole-number one and picks the row: i
    // = 7 gives x = 2 - 2 = 0 and y = 1 - 2 = -1. The z of -1 keeps blocks off the cells' plane at
    // 0.
    for (int i = 0; i < 25; ++i)
      scene().Instantiate(block, gameObject()).localPosition = {i % 5 - 2.f, i / 5 - 2.f, -1};
    check = std::make_unique<Routine>(scene().routines(), Sample());
  }
  void Start() override { check->Start(); }
  // Never returns; it is suspended at each co_await. With steps of 1/30 s a wait of 0.1 s spans
  // about three frames, so the measured mean includes the frames that resume it.
  Task Sample() {
    for (;;) {
      ++samples;
      co_await WaitSeconds{0.1f};
    }
  }
};

// Builds one panel as JSON text. Panels 0 and 1 are active, the others are loaded inactive. The
// buttons sit at y = 200, 0 and -200; each but the first brings its own leading comma, and the
// title's trailing comma relies on at least one button following.
std::string Panel(int index) {
  const std::string n = std::to_string(index);
  std::string buttons;
  for (int b = 0; b < 3; ++b)
    buttons += std::string(b ? "," : "") + R"({"name": "Button)" + std::to_string(b) + R"(", "rect": {"pos": [0, )" +
               std::to_string(200 - 200 * b) +
               R"(], "size": [400, 120]}, "components": [{"type": "Image", "shape": "rounded"}, {"type": "Button"}],
                  "children": [{"name": "Text", "rect": {"stretch": true}, "components": [{"type": "Text", "text": "Go"}]}]})";
  return R"({"name": "Panel)" + n + R"(", "active": )" + (index < 2 ? "true" : "false") +
         R"(, "rect": {"stretch": true}, "components": [{"type": "Image", "color": "#00000080", "raycastTarget": true},
            {"type": "Animation", "clip": "pulse", "playOnEnable": "pulse", "clips": {"pulse": {"length": 1, "loop": true,
              "tracks": [{"path": "Title", "property": "scale", "keys": [[0, 1], [0.5, 1.2], [1, 1]]}]}}}],
          "children": [{"name": "Title", "rect": {"pos": [0, 600], "size": [800, 150]},
                        "components": [{"type": "Text", "text": "Stage )" + n + R"(", "outline": "#000000"}]},)" +
         buttons + "]}";
}

// The component names BoardStub, CellStub and BlockStub must equal the kClassName values of the
// types that Frame registers, and "@Cell" and "@Block" must match keys under "templates".
std::string Document() {
  std::string panels;
  for (int i = 0; i < 4; ++i) panels += std::string(i ? "," : "") + Panel(i);
  return R"({"camera": {"orthographicSize": 8},
    "objects": [
      {"name": "Board", "components": [{"type": "BoardStub", "cell": "@Cell", "block": "@Block"}]},
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [)" + panels + R"(]}],
    "templates": {
      "Cell": {"name": "Cell", "components": [{"type": "PictureRenderer", "picture": "tile"},
                                              {"type": "BoxCollider2D"}, {"type": "CellStub"}]},
      "Block": {"name": "Block", "components": [{"type": "PictureRenderer", "picture": "Letters/block_1_128x128"},
                                                {"type": "TextMesh", "text": "1"}, {"type": "BoxCollider2D"},
                                                {"type": "BlockStub"}]}}})";
}

// Loads the document, lets the scene settle, then times single steps and divides the allocations
// made meanwhile by the number of steps. Services, types and operations are declared before the
// scene so that they are destroyed after it.
void Frame(benchmark::State& state) {
  Services services;
  BehaviourTypes types;
  types.Add<BoardStub>();
  types.Add<CellStub>();
  types.Add<BlockStub>();
  Operations operations;
  Scene scene(services, types, operations);
  // Read before Document() runs, so the load figure also includes building the text and parsing
  // the JSON.
  const long beforeLoad = allocations.load();
  scene.Load(nlohmann::json::parse(Document()), "bench");
  // Shows the counting works: building the scene allocates plenty.
  state.counters["allocs_to_load"] = double(allocations.load() - beforeLoad);
  // The document has blocks only as a template, so this must follow Load, when the board has made
  // its copies. Just one of the 25 blocks is set moving.
  if (state.range(0)) scene.FindBehaviour<BlockStub>()->moving = true;
  const InputFrame idle;
  for (int i = 0; i < 90; ++i) scene.Step(1.f / 30, idle);  // past every first-frame cost

  // Taken after the warm-up: 90 steps of 1/30 s are 3 seconds, enough for three rounds of the
  // one-second pulse and some thirty samples of the routine.
  const long before = allocations.load();
  for (auto _ : state) scene.Step(1.f / 30, idle);
  // A mean over all iterations, so an allocation on every third frame would show as about 0.33
  // instead of being rounded away.
  state.counters["allocs_per_frame"] = double(allocations.load() - before) / double(state.iterations());
  state.counters["behaviours"] = double(scene.behaviours().size());
}
// Argument 0 leaves every block still and 1 moves one, so the gap between the two runs is the cost
// of a changing position.
BENCHMARK(Frame)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvar

BENCHMARK_MAIN();
