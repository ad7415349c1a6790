#pragma once
// "Clock": the time gauge drains; the clock winds it back.
#include <string_view>

#include "presentation/tutorial_page.h"

namespace tolvar {

class Tutorial3 : public TutorialPageOf<Tutorial3> {
 public:
  static constexpr std::string_view kClassName = "Tutorial3";
  static Tutorial3* instance;

  ~Tutorial3() override;
  void Fields(FieldTable& t) override;
  void Awake() override;

  void Reset() override;
  void UseClock();
  Button* PowerUpButton(Key letter) const override;  // C, the clock

  int progress = 0;  // 0 draining, 1 clock offered, 2 used
  GameObject* clockBtn = nullptr;
  GameObject* hand = nullptr;
  GameObject* gauge = nullptr;
  GameObject* blind = nullptr;

 private:
  Task OfferClock();
  Task Finish();
};

}  // namespace tolvar
