#pragma once
// The live board in a scene of its own: the board's scene file as the game ships it, a
// controller that never starts (so nothing but the board runs), the sound service, and real
// pointer input stepped at 1/30 s. Wins are counted instead of opening the stage clear.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/all_levels.h"
#include "board/block.h"
#include "board/board_operations.h"
#include "board/level.h"
#include "board/tile.h"
#include "game/game_manager.h"
#include "platform/headless_services.h"
#include "platform/scene.h"
#include "presentation/sound_manager.h"

namespace tolvar::testing {

inline constexpr float kFrame = 1.f / 30;

class BoardScene : public ::testing::Test {
 protected:
  BoardScene() : random_(7) {
    services_.sound = &sound_;
    services_.settings = &settings_;
    services_.random = &random_;
    services_.log = &log_;
    types_.Add<GameManager>();
    types_.Add<SoundManager>();
    RegisterBoard(types_, operations_);
    Level::winHandler = [this](Level&) { ++wins; };
    std::ifstream in(std::string(TOLVAR_ASSETS_DIR) + "/scene/90-board.json");
    boardDocument_ = nlohmann::json::parse(in);
    hostDocument_ = nlohmann::json::parse(R"({
      "camera": {"orthographicSize": 8, "position": [0, 0, -10]},
      "objects": [
        {"name": "GameManager", "active": false, "components": [{"type": "GameManager"}]},
        {"name": "SoundManager", "components": [{"type": "SoundManager"}]}
      ],
      "bindings": {"GameManager": {}}})");
    AddControllerChildPaths();
    AddHintStrip();
    scene_ = std::make_unique<Scene>(services_, types_, operations_);
    scene_->Load({{hostDocument_, "host.json"}, {boardDocument_, "90-board.json"}});
    Frame();  // the sound service starts
  }
  ~BoardScene() override {
    scene_.reset();
    Level::winHandler = nullptr;
  }

  GameManager& gm() { return *GameManager::_instance; }
  AllLevels& all() { return *AllLevels::_instance; }

  // Appends a board of our own to the catalogue; its stage index.
  int AddStage(std::string word, std::vector<std::string> rows, float scale = 1) {
    LevelSettings ls;
    ls.word = std::move(word);
    ls.board = std::move(rows);
    ls.scale = scale;
    AllLevels::_levels.push_back(std::move(ls));
    return static_cast<int>(AllLevels::_levels.size()) - 1;
  }

  // Creates stage `levelIndex` as level selection does, lets it build and slide in, and
  // lets the play begin.
  Level& Play(int levelIndex, int stageGroup) {
    all().currentStageId = stageGroup;
    all().CreateNewLevel(levelIndex);
    Level& level = *all().currentLevel;
    Frames(33);
    gm().isStart = true;
    return level;
  }
  // Built but not slid in: only the frame that runs the board's start.
  Level& Build(int levelIndex, int stageGroup) {
    all().currentStageId = stageGroup;
    all().CreateNewLevel(levelIndex);
    Level& level = *all().currentLevel;
    Frame();
    return level;
  }

  void Frame(const InputFrame& input = {}) { scene_->Step(kFrame, input); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  Vec2 Screen(Vec3 world) const { return scene_->camera.WorldToScreen(world, scene_->screenSize); }
  void Pointer(PointerPhase phase, Vec3 world) {
    InputFrame input;
    input.pointer.push_back({phase, Screen(world)});
    Frame(input);
  }
  // Press on the object, move by `delta` world units in one frame, release in the next.
  void DragBy(const GameObject& object, Vec2 delta) {
    const Vec3 from = object.WorldPosition();
    Pointer(PointerPhase::Down, from);
    Pointer(PointerPhase::Move, from + Vec3{delta.x, delta.y, 0});
    Pointer(PointerPhase::Up, from + Vec3{delta.x, delta.y, 0});
  }
  // A drag as a finger makes it and a playtest does: one unit over three frames, then the
  // release; then frames until the block and its arrival have come to rest.
  void Drag(const GameObject& object, Dir d) {
    const Vec3 from = object.WorldPosition();
    const Vec3 unit{static_cast<float>(DirCol(d)), static_cast<float>(DirRow(d)), 0};
    Pointer(PointerPhase::Down, from);
    for (int step = 1; step <= 3; ++step) Pointer(PointerPhase::Move, from + unit * (static_cast<float>(step) / 3));
    Pointer(PointerPhase::Up, from + unit);
    Settle();
  }
  // Frames until no slide, arrival or glide runs any more.
  void Settle() {
    for (int i = 0; i < 90 && all().currentLevel && !all().currentLevel->IsAtRest(); ++i) Frame();
  }

  Block& Letter(Level& level, char c) {
    for (Block* b : level.letters)
      if (level.TileAt({b->x, b->y}).currentValue == std::string(1, c)) return *b;
    throw std::runtime_error(std::string("no block ") + c);
  }
  std::vector<std::string> Cues() const { return sound_.played; }
  void ClearCues() { sound_.played.clear(); }

  int wins = 0;

 private:
  // The controller checks its child paths at load; give each an object that has them.
  // The play screen's row of nine hint pictures, each with its digit label.
  void AddHintStrip() {
    nlohmann::json hints = nlohmann::json::array();
    for (int k = 0; k < 9; ++k)
      hints.push_back({{"name", "Hint" + std::to_string(k)},
                       {"active", false},
                       {"rect", {{"size", {100, 100}}}},
                       {"components", {{{"type", "Image"}}}},
                       {"children", {{{"name", "Text"}, {"components", {{{"type", "Text"}}}}}}}});
    hostDocument_["objects"].push_back({{"name", "HintCanvas"},
                                        {"components", {{{"type", "Canvas"}}}},
                                        {"children", {{{"name", "HintBlocks"}, {"children", hints}}}}});
    hostDocument_["bindings"]["GameManager"]["hintBlockParent"] = "/HintCanvas/HintBlocks";
  }

  void AddControllerChildPaths() {
    const GameManager probe;
    std::map<std::string, nlohmann::json> stubs;  // by field
    for (const Behaviour::ChildPath& cp : probe.ChildPaths()) {
      // Hidden, as the game's panels start: a shown pause menu would hold the play.
      auto [it, added] =
          stubs.try_emplace(cp.field, nlohmann::json{{"name", std::string("stub_") + cp.field}, {"active", false}});
      nlohmann::json* at = &it->second;
      std::string rest = cp.path;
      while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string name = rest.substr(0, slash);
        rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        nlohmann::json& children = (*at)["children"];
        if (children.is_null()) children = nlohmann::json::array();
        nlohmann::json* found = nullptr;
        for (auto& child : children)
          if (child["name"] == name) found = &child;
        if (!found) {
          children.push_back({{"name", name}});
          found = &children.back();
        }
        at = found;
      }
    }
    for (auto& [field, node] : stubs) {
      hostDocument_["objects"].push_back(node);
      hostDocument_["bindings"]["GameManager"][field] = "/stub_" + field;
    }
  }

  RecordingSound sound_;
  MemorySettingsStore settings_;
  SeededRandom random_;
  MemoryLog log_{false};

 protected:
  HeadlessServices headless_{[this](std::function<void()> f) { scene_->Post(std::move(f)); }};
  Services& services_ = headless_.services();
  BehaviourTypes types_;
  Operations operations_;
  nlohmann::json boardDocument_, hostDocument_;
  std::unique_ptr<Scene> scene_;
  MemoryLog& log() { return log_; }
};

}  // namespace tolvar::testing
