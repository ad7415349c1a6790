#pragma once
// "Mix": the mix scatters the blocks; here they land in order and the tutorials are done.
#include <string_view>

#include "presentation/tutorial_page.h"

namespace tolvar {

class Tutorial5 : public TutorialPageOf<Tutorial5> {
 public:
  static constexpr std::string_view kClassName = "Tutorial5";
  static Tutorial5* instance;

  ~Tutorial5() override;
  void Fields(FieldTable& t) override;
  void Awake() override;

  void Reset() override;
  void Mix();
  Button* PowerUpButton(Key letter) const override;  // M, the mix

  int progress = 0;  // 0 mix, 1 used
  GameObject* btn1 = nullptr;
  GameObject* btn2 = nullptr;
  GameObject* btn3 = nullptr;
  GameObject* mixBtn = nullptr;
  GameObject* hand = nullptr;
  GameObject* completeUi = nullptr;

 private:
  Task Finish();
};

}  // namespace tolvar
