#pragma once
// What the five tutorial pages share: the reset the navigator runs, clips on their mock-up
// objects, the progress they raise and the page turn that completes them, and the keys a
// stage's board takes, which play a page's practice board as well.
#include <string>
#include <string_view>
#include <vector>

#include "game/keyed_board.h"
#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/math.h"

namespace tolvar {

class MultiText;

class TutorialPage : public Behaviour, public KeyedBoard {
 public:
  // The page's caption, its child "Title".
  std::vector<ChildPath> ChildPaths() const override { return {kTitle}; }
  // Back to the first step; pending waits of an earlier run are dropped.
  virtual void Reset() = 0;
  // Plays the named clip on the object, replacing the clip it plays now.
  void SetClipAndPlay(GameObject* obj, const std::string& clipName);

  // While the page is on screen with its panel on top playing by keys (no navigator over
  // it). A page offers no blocks, power-ups or targets unless it overrides them.
  bool TakesKeys() const override;
  std::vector<GameObject*> MovableBlocks() const override { return {}; }
  GameObject* BlockOfDigit(int) const override { return nullptr; }
  bool IsAtRest() const override { return true; }
  void Slide(GameObject&, Key) override {}
  Button* PowerUpButton(Key) const override { return nullptr; }
  Target Awaits() const override { return Target::None; }
  std::vector<Cell> TargetCells() const override { return {}; }
  void Choose(GameObject& target) override;  // presses its button
  void Mark(GameObject* on) override { marked_ = on; }
  GameObject* Marked() const override { return marked_; }

 protected:
  // The page's caption, from the text service.
  void ShowCaption(std::string (MultiText::*text)() const);
  void DropWaits();
  void RaiseProgress(int n);
  // Waits, plays the clear cue and turns the navigator to the next page.
  void CompleteAfter(float seconds);

  // Mock-up objects: interface objects keep their place in their rectangle.
  static Vec3 PositionOf(const GameObject* obj);
  static void SetPosition(GameObject* obj, Vec3 position);
  static void PlaceOn(GameObject* mover, const GameObject* target);
  static void SetColor(GameObject* obj, Color color);
  static void StopClip(GameObject* obj);

 private:
  static constexpr ChildPath kTitle{"", "Title"};
  GameObject* marked_ = nullptr;
  Task Complete(float seconds);
};

template <class T>
class TutorialPageOf : public TutorialPage {
 public:
  std::string_view className() const override { return T::kClassName; }
};

// A page that answers a touch on its mock-up block, through a TutorialTouchPad.
class TutorialTouchTarget {
 public:
  virtual ~TutorialTouchTarget() = default;
  virtual void TouchDown(Vec3 world) = 0;
  virtual void TouchMove(Vec3 world) = 0;
};

}  // namespace tolvar
