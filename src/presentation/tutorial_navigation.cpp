#include "presentation/tutorial_navigation.h"

#include <algorithm>

#include "game/game_manager.h"
#include "game/panels.h"
#include "platform/components.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"
#include "presentation/tutorial_page.h"

namespace tolvar {

TutorialNavigation* TutorialNavigation::instance = nullptr;

namespace {

using Child = Behaviour::ChildPath;

constexpr Child kDim{"", "Dim"};
constexpr Child kTitle{"", "Container/Title/Text"};
constexpr Child kIcon{"", "Container/SmallBg/Icon"};
constexpr Child kNum{"", "Container/SmallBg/Num"};
constexpr Child kDesc{"", "Container/SmallBg/Desc"};
constexpr Child kIndex{"", "Container/Index"};
constexpr Child kLeft{"", "Container/Left"};
constexpr Child kRight{"", "Container/Right"};
constexpr Child kStart{"", "Container/Start"};
constexpr Child kStartCaption{"", "Container/Start/Text"};
constexpr Child kReward{"completeBox", "Container/SmallBg/Desc"};

// What is locked looks as level selection's locked stages do.
constexpr const char* kLockedPlate = "UI/button";
constexpr Color kLockedTint{0.553f, 0.6f, 0.702f, 1};

}  // namespace

TutorialNavigation::~TutorialNavigation() {
  if (instance == this) instance = nullptr;
}

void TutorialNavigation::Fields(FieldTable& t) {
  t("stepLabel", stepLabel);
  t("header", header);
  t("iconList", iconList);
  t("tutorialList", tutorialList);
  t("tutorialUi", tutorialUi);
  t("completeBox", completeBox);
  t("index", index);
  t("tutorialPageNum", tutorialPageNum);
  t("titleList", titleList);
  t("contentList", contentList);
}

std::vector<Behaviour::ChildPath> TutorialNavigation::ChildPaths() const {
  return {kDim, kTitle, kIcon, kNum, kDesc, kIndex, kLeft, kRight, kStart, kStartCaption, kReward};
}

void TutorialNavigation::Awake() {
  instance = this;
  if (MultiText* texts = MultiText::lm) {
    texts->ReadSystemLanguage();
    titleList = {texts->Basic(), texts->Hammer(), texts->Clock(), texts->Swap(), texts->Mix()};
    contentList = {texts->TutorialStep1Guide(), texts->HammerGuide(), texts->ClockGuide(), texts->SwapGuide(),
                   texts->MixGuide()};
    SetLabel(&ChildAt(kStartCaption), texts->StartStr());
  }
  if (const Image* plate = ChildAt(kStart).Get<Image>()) openPicture_ = plate->picture, openColor_ = plate->color;
}

SettingsStore& TutorialNavigation::settings() const { return *scene().services().settings; }

void TutorialNavigation::MinusPage() { movePage(-1); }
void TutorialNavigation::PlusPage() { movePage(1); }

void TutorialNavigation::movePage(int amount) {
  if (settings().GetInt(IS_PLAY_TUTORIAL_KEY, 0) == 0) settings().SetInt(IS_PLAY_TUTORIAL_KEY, 1);
  Cue(&SoundManager::PlayButton);
  // In 64 bits: a scene control may pass any integer.
  index = int(std::clamp<long long>((long long)index + amount, 0, std::max(tutorialPageNum - 1, 0)));
  // At either end the same page is simply drawn again: with five pages, index 4 plus 1 clamps back
  // to 4.
  ShowPage(index);
}

void TutorialNavigation::ShowPage(int aIndex) {
  if (aIndex < 0 || aIndex >= tutorialPageNum) {
    scene().services().log->Write(LogLevel::Warning, "tutorial page " + std::to_string(aIndex) + " does not exist");
    return;
  }
  const auto at = [](const std::vector<std::string>& list, int i) { return i < int(list.size()) ? list[i] : std::string(); };
  SetLabel(&ChildAt(kTitle), at(titleList, aIndex));
  if (auto* icon = ChildAt(kIcon).Get<Image>()) icon->picture = at(iconList, aIndex);
  ChildAt(kNum).SetActive(aIndex == 0);
  SetLabel(&ChildAt(kDesc), at(contentList, aIndex));
  SetLabel(&ChildAt(kIndex), std::to_string(aIndex + 1) + " / " + std::to_string(tutorialPageNum));
  ChildAt(kLeft).SetActive(aIndex != 0);
  ChildAt(kRight).SetActive(aIndex != tutorialPageNum - 1);
  // A page not yet open says which lesson opens it, on its Start, greyed until then.
  const int progress = settings().GetInt(TUTORIAL_PROGRESS_KEY, 0);
  const bool open = progress >= aIndex;
  SetClickable(&ChildAt(kStart), open);
  if (Image* plate = ImageOf(&ChildAt(kStart))) {
    plate->picture = open ? openPicture_ : kLockedPlate;
    plate->color = open ? openColor_ : kLockedTint;
  }
  if (MultiText* texts = MultiText::lm)
    SetLabel(&ChildAt(kStartCaption), open ? texts->StartStr() : texts->FinishFirst(at(titleList, progress)));
  // Over a lesson the header stays undimmed and in reach, its close the way out for keys too.
  if (std::optional<RectTransform>& dim = ChildAt(kDim).rect) {
    float headerBelow = 0;  // how far the header and its controls reach down from the top
    if (IsShown(header)) {
      const Rect whole = scene().CanvasRectOf(gameObject());
      float bottom = scene().CanvasRectOf(*header).y;
      for (const auto& control : header->children()) bottom = std::min(bottom, scene().HitRectOf(*control).y);
      headerBelow = whole.y + whole.h - bottom;
    }
    dim->sizeDelta.y = -headerBelow;
    dim->anchoredPosition.y = -headerBelow / 2;
  }
  gameObject().SetActive(true);
  KeysToLesson(false);
}

void TutorialNavigation::StartTutorial() {
  for (size_t i = 0; i < tutorialList.size(); ++i) {
    GameObject* page = tutorialList[i];
    if (!page) continue;
    const bool current = int(i) == index;
    page->SetActive(current);
    if (current)
      if (auto* tutorial = page->Get<TutorialPage>()) tutorial->Reset();
  }
  SetLabel(stepLabel, (MultiText::lm ? MultiText::lm->Step() : "Step") + " " + std::to_string(index + 1));
  SetShown(header, true);
  SetShown(&gameObject(), false);
  KeysToLesson(true);
}

void TutorialNavigation::CloseNavigation() {
  const bool pageShowing =
      std::any_of(tutorialList.begin(), tutorialList.end(), [](GameObject* page) { return page && page->activeSelf(); });
  if (pageShowing) {
    SetShown(&gameObject(), false);
    KeysToLesson(true);
  } else if (GameManager* gm = GameManager::_instance) {
    gm->HideTutorial();
  }
}

void TutorialNavigation::ShowNextToLearn() {
  for (GameObject* page : tutorialList) SetShown(page, false);
  SetShown(header, false);
  SetShown(completeBox, false);
  // Progress reaches 5 when every lesson is done, and the clamp turns that into index 4, the last
  // page.
  index = std::clamp(settings().GetInt(TUTORIAL_PROGRESS_KEY, 0), 0, std::max(tutorialPageNum - 1, 0));
  ShowPage(index);
}

void TutorialNavigation::ShowCompleteBox() {
  GameObject* desc = &ChildAt(kReward);
  if (settings().GetInt(TUTORIAL_REWARD_KEY, 0) != 0) {
    SetLabel(desc, "X 0");
  } else {
    settings().SetInt(TUTORIAL_REWARD_KEY, 1);
    SetLabel(desc, "X " + std::to_string(TUTORIAL_REWARD_COIN_AMOUNT));
    if (GameManager* gm = GameManager::_instance) {
      gm->user.coin += TUTORIAL_REWARD_COIN_AMOUNT;
      gm->SaveUserInfo(0);
    }
  }
  SetShown(completeBox, true);
  KeysToLesson(false);
  Cue(&SoundManager::PlayOpenPopup);
}

void TutorialNavigation::CloseCompleteBox() {
  Cue(&SoundManager::PlayClosePopup);
  SetShown(completeBox, false);
  if (GameManager* gm = GameManager::_instance) gm->HideTutorial();
}

void TutorialNavigation::KeysToLesson(bool toLesson) {
  if (Canvas* canvas = tutorialUi ? tutorialUi->Get<Canvas>() : nullptr) canvas->gameKeys = toLesson;
}

void TutorialNavigation::RaiseProgress(SettingsStore& settings, int n) {
  // Replaying a lesson passes a smaller n, such as 4 against a stored 5, and writes nothing, so
  // pages already open stay open.
  if (settings.GetInt(TUTORIAL_PROGRESS_KEY, 0) < n) settings.SetInt(TUTORIAL_PROGRESS_KEY, n);
}

}  // namespace tolvar
