// The scene document loader with every behaviour and operation of the game registered:
// any JSON document either builds a scene or stops with a SceneError naming the problem.
// Nothing else may escape (the program catches only that) and nothing may crash.
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "fuzz_support.h"

namespace tolvar::fuzz {
namespace {

// The services of a real headless game, opened once: behaviours may reach them on waking.
struct World {
  World() : app(Options()) {
    std::string error;
    if (!app.Open(error)) Broken(error);
    RegisterGame(types, operations);
  }
  static GameOptions Options() {
    GameOptions options;
    options.dataDir = ScratchFolder() / "data";
    options.deviceId = "0123456789abcdef0123456789abcdef";
    options.clockStart = 1'700'000'000;
    return options;
  }
  GameApp app;
  BehaviourTypes types;
  Operations operations;
};

}  // namespace
}  // namespace tolvar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvar;
  static fuzz::World world;
  const nlohmann::json document = nlohmann::json::parse(data, data + size, nullptr, false);
  if (document.is_discarded()) return 0;
  Scene scene(world.app.services(), world.types, world.operations);
  try {
    scene.Load(document, "fuzz.json");
  } catch (const SceneError&) {
    // Refused with its reason; the reason may quote names as written, line breaks and all.
  }
  return 0;
}
