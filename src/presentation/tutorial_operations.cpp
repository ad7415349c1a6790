#include "presentation/tutorial_operations.h"

#include "presentation/tutorial1.h"
#include "presentation/tutorial2.h"
#include "presentation/tutorial3.h"
#include "presentation/tutorial4.h"
#include "presentation/tutorial5.h"
#include "presentation/tutorial_navigation.h"
#include "presentation/tutorial_touch_pad.h"

namespace tolvar {

void RegisterTutorials(BehaviourTypes& types, Operations& operations) {
  types.Add<TutorialNavigation, TutorialTouchPad, Tutorial1, Tutorial2, Tutorial3, Tutorial4, Tutorial5>();

  using N = TutorialNavigation;
  operations.Add("MinusPage", &N::MinusPage);
  operations.Add("PlusPage", &N::PlusPage);
  operations.Add("movePage", &N::movePage);
  operations.Add("ShowPage", &N::ShowPage);
  operations.Add("StartTutorial", &N::StartTutorial);
  operations.Add("CloseNavigation", &N::CloseNavigation);
  operations.Add("ShowCompleteBox", &N::ShowCompleteBox);
  operations.Add("CloseCompleteBox", &N::CloseCompleteBox);

  operations.Add("Reset", &Tutorial1::Reset);
  operations.Add("Click", &Tutorial1::Click);
  operations.Add("Drag", &Tutorial1::Drag);
  operations.Add("Reset", &Tutorial2::Reset);
  operations.Add("HammerClick", &Tutorial2::HammerClick);
  operations.Add("UseHammer", &Tutorial2::UseHammer);
  operations.Add("Click", &Tutorial2::Click);
  operations.Add("Drag", &Tutorial2::Drag);
  operations.Add("Reset", &Tutorial3::Reset);
  operations.Add("UseClock", &Tutorial3::UseClock);
  operations.Add("Reset", &Tutorial4::Reset);
  operations.Add("UseItem", &Tutorial4::UseItem);
  operations.Add("SelectKeyBlock", &Tutorial4::SelectKeyBlock);
  operations.Add("SelectTargetBlock", &Tutorial4::SelectTargetBlock);
  operations.Add("Reset", &Tutorial5::Reset);
  operations.Add("Mix", &Tutorial5::Mix);
}

}  // namespace tolvar
