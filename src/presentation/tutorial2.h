#pragma once
// "Hammer": the hammer turns the tapped floor cell into a wall, and the block dragged to the
// right then stops against it.
#include <string>
#include <string_view>
#include <vector>

#include "presentation/tutorial_page.h"

namespace tolvar {

class Tutorial2 : public TutorialPageOf<Tutorial2>, public TutorialTouchTarget {
 public:
  static constexpr std::string_view kClassName = "Tutorial2";
  static Tutorial2* instance;

  ~Tutorial2() override;
  void Fields(FieldTable& t) override;
  void Awake() override;

  void Reset() override;
  void HammerClick();
  void UseHammer();
  void Click();
  void Drag();
  void TouchDown(Vec3 world) override;
  void TouchMove(Vec3 world) override;
  // H takes the hammer, the cell is its one target, and the block, the word's 3, slides.
  std::vector<GameObject*> MovableBlocks() const override;
  GameObject* BlockOfDigit(int digit) const override;
  void Slide(GameObject& block, Key arrow) override;
  Button* PowerUpButton(Key letter) const override;
  Target Awaits() const override;
  std::vector<Cell> TargetCells() const override;

  Vec3 startPos, dragPos;
  bool isDrag = false;
  Vec3 targetPos;  // where the hand points at the cell to strike
  int step = 0;    // 0 hammer, 1 cell, 2 drag, 3 done
  GameObject* hammerBtn = nullptr;
  GameObject* hand = nullptr;
  GameObject* block3 = nullptr;
  GameObject* effect = nullptr;
  GameObject* bg = nullptr;
  GameObject* keyBlock = nullptr;
  std::vector<std::string> bgList;  // the struck cell's picture before and after
  GameObject* touchPad = nullptr;

 private:
  Task Strike();
  void SlideRight();  // the lesson's last move
  void ShowBoard(size_t image);
  Vec3 touch_{};
};

}  // namespace tolvar
