#include "harness/game_driver.h"

#include <charconv>
#include <cmath>

#include "harness/playtest_game.h"
#include "board/all_levels.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "play/level_button.h"
#include "play/ranking.h"

namespace tolvar {

namespace {

constexpr const char* kPlayButton = "Menu/GameObject/Main/PlayButton";
constexpr const char* kPageLeft = "Menu/GameObject/LevelSelection/Paging/Left";
constexpr const char* kPageRight = "Menu/GameObject/LevelSelection/Paging/Right";

InputFrame Pointer(std::initializer_list<PointerEvent> events) {
  InputFrame input;
  input.pointer = events;
  return input;
}

// The shortest text that reads back as the same number: 270, 12.5.
std::string ShortText(float value) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// `share` of the way across a rectangle, from its top left.
Vec2 PointIn(const Rect& r, Vec2 share) { return {r.x + r.w * share.x, r.y + r.h * share.y}; }

bool IsWithin(const GameObject* inner, const GameObject& outer) {
  for (; inner; inner = inner->parent())
    if (inner == &outer) return true;
  return false;
}

}  // namespace

GameManager& GameDriver::gm() { return *GameManager::_instance; }

void GameDriver::Step(const InputFrame& input) {
  app_.Frame(kFrameSeconds, input);
  if (afterFrame) afterFrame();
}

bool GameDriver::RunUntil(const std::function<bool()>& done, double seconds) {
  const long long limit = std::llround(seconds / kFrameSeconds);
  for (long long frame = 0;; ++frame) {
    if (quit()) return false;
    if (done()) return true;
    if (frame >= limit) return false;
    if (!AnswerDialogs()) Step();  // an answer runs its own frames
  }
}

void GameDriver::Wait(double seconds) {
  RunUntil([] { return false; }, seconds);
}

bool GameDriver::IsVisible(const GameObject* object) { return object && HiddenReason(*object).empty(); }

std::string GameDriver::HiddenReason(const GameObject& object) {
  if (object.destroyed()) return "destroyed";
  const GameObject* outermost = nullptr;
  for (const GameObject* o = &object; o; o = o->parent())
    if (!o->activeSelf()) outermost = o;
  return outermost ? "hidden (" + outermost->Path() + " is inactive)" : "";
}

std::string GameDriver::WhyNotClickable(const GameObject& object, const Button& button, Vec2 share) const {
  if (const std::string hidden = HiddenReason(object); !hidden.empty()) return hidden;
  const Scene& scene = app_.scene();
  if (!scene.IsDrawn(object)) return "not drawn (its canvas is off or it is fully transparent)";
  if (!button.interactable) return "not interactable";
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* group = o->Get<OpacityGroup>(); group && !group->interactable)
      return "not interactable (its group " + o->Path() + " blocks touches)";
  const Vec2 point = PointIn(scene.ScreenRectOf(object), share);
  const Scene::Hit hit = scene.HitTest(point);
  if (hit.button == &button) return {};
  if (hit.interfaceObject) return "covered by " + hit.interfaceObject->Path();
  return "not under a press at (" + ShortText(point.x) + ", " + ShortText(point.y) + ")";
}

std::string GameDriver::WhyNotClickable(GameObject* object) const {
  if (!object) return "missing";
  const Button* button = object->Get<Button>();
  if (!button) return object->Path() + " has no button";
  const std::string why = WhyNotClickable(*object, *button);
  return why.empty() ? why : object->Path() + " is " + why;
}

std::optional<Vec2> GameDriver::PressPoint(GameObject& object, std::string& why, Vec2 share) const {
  const Scene& scene = app_.scene();
  if (object.rect && !object.Get<Button>() && object.Get<InputField>()) {  // a tap gives it the focus
    if (const std::string hidden = HiddenReason(object); !hidden.empty())
      return (why = object.Path() + " is " + hidden, std::nullopt);
    const Vec2 point = PointIn(scene.ScreenRectOf(object), share);
    if (const Scene::Hit hit = scene.HitTest(point); hit.interfaceObject != &object)
      return (why = object.Path() + (hit.interfaceObject ? " is covered by " + hit.interfaceObject->Path() : " is not under a press"),
              std::nullopt);
    return point;
  }
  if (object.rect) {
    const Button* button = object.Get<Button>();
    if (!button) return (why = object.Path() + " has no button", std::nullopt);
    why = WhyNotClickable(object, *button, share);
    if (!why.empty()) return (why = object.Path() + " is " + why, std::nullopt);
    return PointIn(scene.ScreenRectOf(object), share);
  }
  if (const std::string hidden = HiddenReason(object); !hidden.empty())
    return (why = object.Path() + " is " + hidden, std::nullopt);
  const Vec2 point = scene.camera.WorldToScreen(object.WorldPosition(), scene.screenSize);
  const Scene::Hit hit = scene.HitTest(point);
  if (hit.interfaceObject) return (why = object.Path() + " is covered by " + hit.interfaceObject->Path(), std::nullopt);
  if (!hit.collider) return (why = "a press on " + object.Path() + " touches nothing", std::nullopt);
  if (!IsWithin(hit.collider, object) && !IsWithin(&object, *hit.collider))
    return (why = "a press on " + object.Path() + " reaches " + hit.collider->Path() + " instead", std::nullopt);
  return point;
}

void GameDriver::WaitSettled() {
  // A panel settles within a second; the bound keeps a scene that never does from hanging.
  for (int frame = 0; frame < 30 && !app_.scene().Settled() && !quit(); ++frame) Step();
}

bool GameDriver::TapAt(GameObject& object, Vec2 share, std::string& why, int times) {
  WaitSettled();
  const auto point = PressPoint(object, why, share);
  if (!point) return false;
  for (int tap = 0; tap < times; ++tap) {
    Step(Pointer({{PointerPhase::Down, *point}}));
    Step(Pointer({{PointerPhase::Up, *point}}));
  }
  return true;
}

bool GameDriver::DragBy(GameObject& object, Vec2 direction, double units, std::string& why) {
  if (object.rect) return (why = object.Path() + " is an interface object; only board objects are dragged", false);
  WaitSettled();
  const auto start = PressPoint(object, why);
  if (!start) return false;
  const Scene& scene = app_.scene();
  const Vec3 from = object.WorldPosition();
  auto along = [&](int step) {
    const float share = static_cast<float>(units) * static_cast<float>(step) / 3;
    return scene.camera.WorldToScreen(from + Vec3{direction.x * share, direction.y * share, 0}, scene.screenSize);
  };
  Step(Pointer({{PointerPhase::Down, *start}, {PointerPhase::Move, along(1)}}));
  Step(Pointer({{PointerPhase::Move, along(2)}}));
  Step(Pointer({{PointerPhase::Move, along(3)}}));
  Step(Pointer({{PointerPhase::Up, along(3)}}));
  return true;
}

bool GameDriver::Tap(GameObject* object, std::string& why) {
  while (AnswerDialogs()) {
  }  // a player answers an error dialog before touching anything else
  if (!object) return (why = "missing", false);
  return TapAt(*object, kCentre, why);
}

bool GameDriver::TapUntil(GameObject* object, const std::function<bool()>& done, double seconds, std::string& why) {
  for (int tap = 0; tap < 3; ++tap) {
    if (!Tap(object, why)) return false;
    if (RunUntil(done, seconds)) return true;
    if (quit()) return (why = "the game quit", false);
  }
  why = "three taps on " + object->Path() + " did nothing";
  return false;
}

bool GameDriver::TapOrSay(GameObject* object, const std::string& what, std::string& why) {
  if (Tap(object, why)) return true;
  why = "cannot tap " + what + ": " + why;
  return false;
}

bool GameDriver::Drag(GameObject& object, Vec2 direction, std::string& why) {
  while (AnswerDialogs()) {
  }  // a player answers an error dialog before touching the board again
  if (object.destroyed()) return (why = "the board went away", false);
  return DragBy(object, direction, 1, why);
}

bool GameDriver::Solve(std::string& why) {
  BoardPlayer player;
  player.drag = [this](GameObject& block, Vec2 direction, std::string& error) { return Drag(block, direction, error); };
  player.runUntil = [this](const std::function<bool()>& done, double seconds) { return RunUntil(done, seconds); };
  return SolveLiveBoard(app_.scene(), player, why);
}

bool GameDriver::AnswerDialogs() {
  GameManager* game = GameManager::_instance;
  if (!answersDialogs || !game) return false;
  std::string why;
  if (IsVisible(game->lostDataUi)) {
    GameObject* quit = Under(game->lostDataUi, "GameObject/Panel/Quit");
    return quit && TapAt(*quit, kCentre, why);
  }
  if (!IsVisible(game->networkErrorUi)) return false;
  const GameObject* label = Under(game->networkErrorUi, "GameObject/Panel/ErrorMessageBox/Text");
  const std::string message = label && label->Get<TextLabel>() ? label->Get<TextLabel>()->text : "";
  const bool retry = onNetworkError(message) == DialogChoice::Retry;
  GameObject* answer = Under(game->networkErrorUi, retry ? "GameObject/Panel/Retry" : "GameObject/Panel/Close");
  return answer && TapAt(*answer, kCentre, why);
}

bool GameDriver::ReachMenu(std::string& why) {
  if (RunUntil([] { return GameManager::_instance && gm().isIntroLoadingComplete; }, 30)) return true;
  why = quit() ? "the game quit during start-up" : "the intro did not finish within 30 s";
  return false;
}

bool GameDriver::AtLevelSelection() const {
  const GameManager& game = gm();
  const Canvas* menuCanvas = game.menuUi ? game.menuUi->Get<Canvas>() : nullptr;
  return !IsVisible(game.gameUi) && IsVisible(game.levelSelectionUi) && (!menuCanvas || menuCanvas->enabled) &&
         !IsVisible(game.networkErrorUi) && !IsVisible(game.lostDataUi);
}

bool GameDriver::OpenRanking(int stageIndex, std::string& why) {
  GameManager& game = gm();
  GameObject& root = app_.scene().root();
  if (!IsVisible(game.levelSelectionUi)) {
    if (!TapUntil(root.Find(kPlayButton), [&] { return IsVisible(game.levelSelectionUi); }, 2, why))
      return (why = "level selection did not open: " + why, false);
  }
  AllLevels& levels = *AllLevels::_instance;
  const int group = stageIndex / GameManager::STAGE_NUM_PER_PAGE;
  while (levels.currentStageId != group) {
    const bool right = levels.currentStageId < group;
    const int before = levels.currentStageId;
    if (!TapOrSay(root.Find(right ? kPageRight : kPageLeft), "the paging arrow", why)) return false;
    if (levels.currentStageId == before) return (why = "the paging arrow did not turn the page", false);
  }
  const size_t button = static_cast<size_t>(stageIndex % GameManager::STAGE_NUM_PER_PAGE);
  if (button >= levels.levelButtons.size()) return (why = "the grid has no button " + std::to_string(button), false);
  if (!TapUntil(&levels.levelButtons[button]->gameObject(),
                [&] { return IsVisible(game.rankingUi) && Ranking::_instance->selectedLevelIndex == stageIndex; }, 2, why))
    return (why = "the ranking screen of stage " + std::to_string(stageIndex + 1) + " did not open (" + why + "; " +
                  (IsVisible(game.rankingUi) ? "stage " + std::to_string(Ranking::_instance->selectedLevelIndex + 1) + " opened"
                                           : std::string("nothing opened")) +
                  ", progress " + std::to_string(game.user.pgs) + ")",
            false);
  return true;
}

bool GameDriver::StartPlay(std::string& why) {
  GameManager& game = gm();
  if (!TapUntil(Under(game.rankingUi, "Area/Container/StartBtn"),
                [&] { return IsVisible(game.outOfLifeUi) || (IsVisible(game.gameUi) && game.isReady && game.isStart); }, 10,
                why))
    return (why = "the start signal did not finish: " + why, false);
  if (IsVisible(game.outOfLifeUi)) return (why = "no life to start with", false);
  return true;
}

bool GameDriver::WaitForClear(std::string& why) {
  GameManager& game = gm();
  // A given-up save may already have led back.
  if (RunUntil([&] { return IsVisible(game.winPanel) || IsVisible(game.themeClear) || AtLevelSelection(); }, 3))
    return true;
  why = "no clear popup after the solution";
  return false;
}

bool GameDriver::LeaveClear(std::string& why) {
  GameManager& game = gm();
  GameObject* back = Under(game.winPanel, "Image/BackToMenuBtn");
  GameObject* themeBack = Under(game.themeClear, "Image/NextButton");
  const bool ready = RunUntil(
      [&] {
        return AtLevelSelection() || (IsVisible(game.winPanel) && WhyNotClickable(back).empty()) ||
               IsVisible(game.themeClear);
      },
      60);
  if (!ready) return (why = quit() ? "the game quit" : "the clear popup stayed locked for 60 s", false);
  // Only the stage clear popup tells, by unlocking, that the result is saved.
  lastClearSaved_ = IsVisible(game.winPanel) && !AtLevelSelection();
  if (AtLevelSelection()) return true;
  if (IsVisible(game.themeClear)) {
    // Its way back is not locked while the result is saved; a player reads it for a while.
    Wait(2);
    if (quit()) return (why = "the game quit", false);
    if (AtLevelSelection()) return true;
    if (!TapOrSay(themeBack, "the theme clear's way back", why)) return false;
  } else if (!TapOrSay(back, "the clear popup's way back", why)) {
    return false;
  }
  if (RunUntil([&] { return AtLevelSelection(); }, 60)) return true;
  why = quit() ? "the game quit" : "did not get back to level selection";
  return false;
}

}  // namespace tolvar
