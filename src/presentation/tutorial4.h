#pragma once
// "Swap": the swap button, then the two blocks that trade places.
#include <string_view>

#include "presentation/tutorial_page.h"

namespace tolvar {

class Tutorial4 : public TutorialPageOf<Tutorial4> {
 public:
  static constexpr std::string_view kClassName = "Tutorial4";
  static Tutorial4* instance;

  ~Tutorial4() override;
  void Fields(FieldTable& t) override;
  void Awake() override;

  void Reset() override;
  void UseItem();
  void SelectKeyBlock();
  void SelectTargetBlock();
  // S takes the swap, whose targets are the stone and the word's 2.
  std::vector<GameObject*> MovableBlocks() const override;
  GameObject* BlockOfDigit(int digit) const override;
  Button* PowerUpButton(Key letter) const override;
  Target Awaits() const override;

  int progress = 0;  // 0 swap, 1 first block, 2 second block, 3 done
  GameObject* swapBtn = nullptr;
  GameObject* hand = nullptr;
  GameObject* keyBlock = nullptr;
  GameObject* targetBlock = nullptr;
};

}  // namespace tolvar
