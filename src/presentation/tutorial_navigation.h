#pragma once
// The tutorial navigator: one page per tutorial with its title, icon, caption and a Start
// button that opens only once every tutorial before it is done. It keeps the tutorials'
// progress and grants the completion reward once.
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/services.h"

namespace tolvar {

class TutorialNavigation : public BehaviourOf<TutorialNavigation> {
 public:
  static constexpr std::string_view kClassName = "TutorialNavigation";
  static TutorialNavigation* instance;

  static constexpr const char* TUTORIAL_PROGRESS_KEY = "tutorialProgress";
  static constexpr const char* IS_PLAY_TUTORIAL_KEY = "isPlayTutorial";
  static constexpr const char* TUTORIAL_REWARD_KEY = "tutorialReward";
  static constexpr int TUTORIAL_REWARD_COIN_AMOUNT = 500;

  ~TutorialNavigation() override;
  void Fields(FieldTable& t) override;
  std::vector<ChildPath> ChildPaths() const override;
  void Awake() override;

  void MinusPage();
  void PlusPage();
  void movePage(int amount);
  void ShowPage(int aIndex);
  void StartTutorial();
  void CloseNavigation();
  // The navigator alone, on the first tutorial not done yet (the settings' Tutorial entry).
  void ShowNextToLearn();
  void ShowCompleteBox();
  // The completion box's close control: the box and the whole tutorial panel go.
  void CloseCompleteBox();

  // Progress only ever rises.
  static void RaiseProgress(SettingsStore& settings, int n);

  GameObject* stepLabel = nullptr;
  GameObject* header = nullptr;  // the bar over a running tutorial: its step, pages and close
  std::vector<std::string> iconList;  // a picture per page
  std::vector<GameObject*> tutorialList;
  GameObject* tutorialUi = nullptr;
  GameObject* completeBox = nullptr;
  int index = 0;
  int tutorialPageNum = 5;
  std::vector<std::string> titleList{"Basic", "Hammer", "Clock", "Swap", "Mix"};
  std::vector<std::string> contentList;

 private:
  // A lesson shown alone plays by the board's keys, as a stage does; the navigator and the
  // completion box by the controls' keys.
  void KeysToLesson(bool toLesson);
  // The Start's look as the scene gives it, for an open page.
  std::string openPicture_;
  Color openColor_{};
  SettingsStore& settings() const;
};

}  // namespace tolvar
