// The start-up labelling pass: the localized captions of the panels' fixed texts, and the
// prices they show.
#include <functional>
#include <string>

#include "game/game_manager.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"

namespace tolvar {

namespace {

// One row of the labelling table: where a label sits and how its text is made. The text is a
// function and not a ready string because the table may be built before the language is known.
struct Caption {
  // A name such as "failedPanel" and a path below it such as "Frame/Title/Text". ChildAt resolves
  // the pair on the GameManager, so a scene object that is renamed or moved needs its row changed
  // too.
  Behaviour::ChildPath label;
  // std::function calls a member pointer such as &M::Failed on the MultiText it is given, so a
  // caption method without parameters fits as it stands. One that takes a number, such as
  // DragCount, would need a lambda.
  std::function<std::string(const MultiText&)> text;
};

const std::vector<Caption>& Captions() {
  using G = GameManager;
  using M = MultiText;
  static const std::vector<Caption> captions = {
      {{"failedPanel", "Frame/Title/Text"}, &M::Failed},
      {{"failedPanel", "Frame/Container/RestartGame/Text"}, &M::Restart},
      {{"gameExtentionUi", "Frame/Container/KeepPlaying/Text"}, &M::KeepPlaying},
      {{"outOfLifeUi", "Container/Free Lives/Text"}, &M::FreeLives},
      {{"outOfLifeUi", "Container/Buy full/Text"}, &M::BuyLifeLimit},
      {{"outOfLifeUi", "Container/Title/Text"}, &M::OutOfLives},
      {{"nameChangeUi", "GameObject/Panel/Enter new name"}, &M::EnterNewName},
      {{"nameChangeUi", "GameObject/Panel/InputField/Placeholder"}, &M::TypeNameHere},
      {{"nameChangeUi", "GameObject/Panel/ChangeName/Text"}, &M::Enter},
      {{"nameChangeUi", "GameObject/Panel/Title/Text"}, &M::ChangeName},
      {{"nameChangeUi", "GameObject/Panel/Warning"}, &M::Warning},
      {{"nameChangeUi", "GameObject/Panel/WarningMsg"}, &M::WarningMsg},
      {{"lostLifeUi", "bg/Message"}, &M::LoseLife},
      {{"lostLifeUi", "bg/Title/title"}, &M::AreYouSure},
      {{"lostLifeUi", "bg/Resume/Text (1)"}, &M::Quit},
      {{"settingUi", "GameObject/Panel/Title/Text"}, &M::Setting},
      {{"settingUi", "GameObject/Panel/Small bg/ToggleMusic/ToggleBgON/ON"}, &M::On},
      {{"settingUi", "GameObject/Panel/Small bg/ToggleMusic/ToggleBgOFF/OFF"}, &M::Off},
      {{"settingUi", "GameObject/Panel/Small bg/ToggleSound/ToggleBgON/ON"}, &M::On},
      {{"settingUi", "GameObject/Panel/Small bg/ToggleSound/ToggleBgOFF/OFF"}, &M::Off},
      {{"settingUi", "GameObject/Panel/ChangeName/Text"}, &M::ChangeName},
      {{"coinShopUi", "GameObject/Panel/Scroll/Viewport/Contents/FreeCoin/Title/Text"}, &M::FreeCoin},
      {{"coinShopUi", "GameObject/Panel/Scroll/Viewport/Contents/More/Text"}, &M::MoreOffers},
      {{"coinShopUi", "GameObject/Panel/Title/Text"}, &M::CoinShop},
      {{"coinShopUi", "GameObject/Panel/Scroll/Viewport/Contents/FreeCoin/Btn/Hot/Text"}, &M::Hot},
      {{"themeClear", "Image/Title/Text"}, &M::ThemeClear},
      {{"themeClear", "Image/NextButton/Text"}, &M::Clear},
      {{"menuUi", "GameObject/Main/PlayButton/Text"}, &M::TabToPlay},
      {{"menuUi", "GameObject/BOTTOM/Daily/Button/Bar/Text"}, &M::Daily},
      {{"winPanel", "Image/Container/NextButton/Text (1)"}, &M::Next},
      {{"winPanel", "Image/Title/Text"}, &M::StageClear},
      {{"starRewardUi", "Container/Title/Text"}, &M::StarReward},
      {{"starRewardUi", "Container/Get/Text"}, &M::Claim},
      {{"boosterShop", "GameObject/Panel/Hammer/desc"}, &M::HammerGuide},
      {{"boosterShop", "GameObject/Panel/Hammer/BuyButton/Text"}, &M::BuyItem},
      {{"boosterShop", "GameObject/Panel/Clock/desc"}, &M::ClockGuide},
      {{"boosterShop", "GameObject/Panel/Clock/BuyButton/Text"}, &M::BuyItem},
      {{"boosterShop", "GameObject/Panel/Switch/desc"}, &M::SwapGuide},
      {{"boosterShop", "GameObject/Panel/Switch/BuyButton/Text"}, &M::BuyItem},
      {{"boosterShop", "GameObject/Panel/Mix/desc"}, &M::MixGuide},
      {{"boosterShop", "GameObject/Panel/Mix/BuyButton/Text"}, &M::BuyItem},
      {{"rankingUi", "Area/NoRecord"}, &M::NoRecordFound},
      {{"rankingUi", "Area/Container/StartBtn/Text"}, &M::Play},
      // Only the first content: the ranking screen writes each stage's own bonus over it.
      {{"rankingUi", "Area/Container/StartWithAdBtn/Text"},
       [](const MultiText& m) { return m.Play() + "+20" + m.Second(); }},
      {{"pauseMenu", "bg/Title/title"}, &M::Pause},
      {{"pauseMenu", "bg/Menu/Text (1)"}, &M::QuitGame},
      {{"pauseMenu", "bg/Message"}, &M::PressPause},
      {{"exitPopupUi", "Frame/Question"}, &M::QuitQuestion},
      {{"exitPopupUi", "Frame/BtnOk/Text"}, &M::Quit},
      {{"exitPopupUi", "Frame/BtnCancel/Text"}, &M::Cancel},
      {{"dailyRewardUi", "Container/Title/Text"}, &M::DailyReward},
      {{"dailyRewardUi", "Container/Get/Text"}, &M::Claim},
      // The game's own captions beyond that table.
      {{"settingUi", "GameObject/Panel/Small bg/MusicLabel"}, &M::Music},
      {{"settingUi", "GameObject/Panel/Small bg/SoundLabel"}, &M::Sound},
      {{"settingUi", "GameObject/Panel/Shell/Tutorial/Text"}, &M::TutorialEntry},
      {{"settingUi", "GameObject/Panel/Shell/MoreGame/Text"}, &M::MoreGames},
      {{"settingUi", "GameObject/Panel/Shell/QuitGame/Text"}, &M::QuitGame},
      {{"gameUi", "Bottom/PowerUps/Hammer/Hover/Text"}, &M::Hammer},
      {{"gameUi", "Bottom/PowerUps/Clock/Hover/Text"}, &M::Clock},
      {{"gameUi", "Bottom/PowerUps/Switch/Hover/Text"}, &M::Swap},
      {{"gameUi", "Bottom/PowerUps/Mix/Hover/Text"}, &M::Mix},
      {{"gameExtentionUi", "Frame/Title/Text"}, &M::TimeUp},
      {{"updateUi", "GameObject/Panel/Title/Text"}, &M::Update},
      {{"updateUi", "GameObject/Panel/Small bg/Message"}, &M::NewVersion},
      {{"updateUi", "GameObject/Panel/Small bg/CurrentVersionCaption"}, &M::CurrentVersion},
      {{"updateUi", "GameObject/Panel/Small bg/LastestVersionCaption"}, &M::LatestVersion},
      {{"updateUi", "GameObject/Panel/Later/Text"}, &M::Later},
      {{"updateUi", "GameObject/Panel/UpdateButton/Text"}, &M::Update},
      {{"networkErrorUi", "GameObject/Panel/Title/Text"}, &M::NetworkError},
      {{"networkErrorUi", "GameObject/Panel/Retry/Text"}, &M::Retry},
      {{"networkErrorUi", "GameObject/Panel/Close/Text"}, &M::Close},
      {{"lostDataUi", "GameObject/Panel/Title/Text"}, &M::NetworkError},
      {{"lostDataUi", "GameObject/Panel/Close/Text"}, &M::Back},
      {{"winPanel", "Image/ShowSolution/Text"}, &M::ShowSolution},
      {{"failedPanel", "Frame/ShowSolution/Text"}, &M::ShowSolution},
      {{"themeClear", "Image/ShowSolution/Text"}, &M::ShowSolution},
      {{"winPanel", "Image/Share/Text"}, &M::Share},
      {{"signInScreen", "Panel/Title"}, &M::SignInAs},
      {{"signInScreen", "Panel/Cancel/Text"}, &M::Cancel},
      {{"signInScreen", "Panel/Ok/Text"}, &M::Ok},
      {{"signInScreen", "Panel/Hint"}, &M::TypeNameToSignIn},
      // Prices and amounts, from the rules' own constants.
      {{"coinShopUi", "GameObject/Panel/Scroll/Viewport/Contents/FreeCoin/Reward/Amount"},
       [](const MultiText&) { return "+" + std::to_string(G::FREE_COIN_REWARD_AMOUNT); }},
      {{"outOfLifeUi", "Container/Buy full/Price/Amount"},
       [](const MultiText&) { return std::to_string(G::LIFE_FULL_PRICE); }},
      {{"gameExtentionUi", "Frame/Price/Amount"},
       [](const MultiText&) { return std::to_string(G::GAME_EXTENTION_REQUIRE_COIN_AMOUNT); }},
  };
  return captions;
}

}  // namespace

// Copies the path of each row in table order. It runs none of the text functions and needs no
// MultiText, so it can be called before the language is known.
std::vector<Behaviour::ChildPath> GameManager::MultiLanguageLabelPaths() {
  std::vector<ChildPath> paths;
  for (const Caption& c : Captions()) paths.push_back(c.label);
  return paths;
}

// The labels receive plain strings with no link back to the table. Running the pass again would
// therefore put the start-up texts over anything written since, such as a stage's own bonus on the
// ranking button.
void GameManager::SetMultiLanguageLabel() {
  // MultiText::Awake sets lm and its destructor clears it, so it is null until such an object has
  // awakened. The pass then logs one error and leaves the labels with the text they have.
  if (!MultiText::lm) {
    scene().services().log->Write(LogLevel::Error, "SetMultiLanguageLabel: no MultiText in the scene");
    return;
  }
  // One object serves the whole pass, so all rows come out in the same language.
  MultiText& texts = *MultiText::lm;
  // The controller may start before the text service does; the captions need the language.
  texts.ReadSystemLanguage();
  for (const Caption& c : Captions()) {
    TextLabel* label = ChildAt(c.label).Get<TextLabel>();
    // The row is logged with its full place, for instance "failedPanel/Frame/Title/Text", and
    // skipped, so a wrong row costs only its own caption and the rest are still set.
    if (!label) {
      scene().services().log->Write(
          LogLevel::Error, std::string("SetMultiLanguageLabel: no text label at ") + c.label.field + "/" + c.label.path);
      continue;
    }
    label->text = c.text(texts);
  }
}

}  // namespace tolvar
