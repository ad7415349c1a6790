#pragma once
// "Basic": drag the block down and it slides until it stops, completing the word.
#include <string_view>

#include "presentation/tutorial_page.h"

namespace tolvar {

class Tutorial1 : public TutorialPageOf<Tutorial1>, public TutorialTouchTarget {
 public:
  static constexpr std::string_view kClassName = "Tutorial1";
  static Tutorial1* instance;

  ~Tutorial1() override;
  void Fields(FieldTable& t) override;
  void Awake() override;

  void Reset() override;
  void Click();
  void Drag();
  void TouchDown(Vec3 world) override;
  void TouchMove(Vec3 world) override;
  // The block, the 1 of the word, slides by keys as by a drag.
  std::vector<GameObject*> MovableBlocks() const override;
  GameObject* BlockOfDigit(int digit) const override;
  void Slide(GameObject& block, Key arrow) override;

  Vec3 startPos, dragPos;  // touch points, world units
  bool isDrag = false;
  GameObject* moveBlock = nullptr;
  GameObject* hand = nullptr;
  GameObject* touchPad = nullptr;  // the board object that takes the drag on moveBlock

 private:
  void SlideDown();  // the lesson's one move
  Vec3 touch_{};
};

}  // namespace tolvar
