// The start-up labelling pass: the localized captions of the panels' fixed texts, and the
// prices they show.
#include <functional>
#include <string>

#include "game/game_manager.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"

namespace tolvar {

namespace {

struct Caption {
  const char* panelField;
  GameObject* GameManager::*panel;
  const char* path;
  std::function<std::string(const MultiText&)> text;
};

const std::vector<Caption>& Captions() {
  using G = GameManager;
  using M = MultiText;
  static const std::vector<Caption> captions = {
      {"failedPanel", &G::failedPanel, "Frame/Title/Text", &M::Failed},
      {"failedPanel", &G::failedPanel, "Frame/Container/RestartGame/Text", &M::Restart},
      {"gameExtentionUi", &G::gameExtentionUi, "Frame/Container/KeepPlaying/Text", &M::KeepPlaying},
      {"outOfLifeUi", &G::outOfLifeUi, "Container/Free Lives/Text", &M::FreeLives},
      {"outOfLifeUi", &G::outOfLifeUi, "Container/Buy full/Text", &M::BuyLifeLimit},
      {"outOfLifeUi", &G::outOfLifeUi, "Container/Title/Text", &M::OutOfLives},
      {"nameChangeUi", &G::nameChangeUi, "GameObject/Panel/Enter new name", &M::EnterNewName},
      {"nameChangeUi", &G::nameChangeUi, "GameObject/Panel/InputField/Placeholder", &M::TypeNameHere},
      {"nameChangeUi", &G::nameChangeUi, "GameObject/Panel/ChangeName/Text", &M::Enter},
      {"nameChangeUi", &G::nameChangeUi, "GameObject/Panel/Title/Text", &M::ChangeName},
      {"nameChangeUi", &G::nameChangeUi, "GameObject/Panel/Warning", &M::Warning},
      {"nameChangeUi", &G::nameChangeUi, "GameObject/Panel/WarningMsg", &M::WarningMsg},
      {"lostLifeUi", &G::lostLifeUi, "bg/Message", &M::LoseLife},
      {"lostLifeUi", &G::lostLifeUi, "bg/Title/title", &M::AreYouSure},
      {"lostLifeUi", &G::lostLifeUi, "bg/Resume/Text (1)", &M::Quit},
      {"settingUi", &G::settingUi, "GameObject/Panel/Title/Text", &M::Setting},
      {"settingUi", &G::settingUi, "GameObject/Panel/Small bg/ToggleMusic/ToggleBgON/ON", &M::On},
      {"settingUi", &G::settingUi, "GameObject/Panel/Small bg/ToggleMusic/ToggleBgOFF/OFF", &M::Off},
      {"settingUi", &G::settingUi, "GameObject/Panel/Small bg/ToggleSound/ToggleBgON/ON", &M::On},
      {"settingUi", &G::settingUi, "GameObject/Panel/Small bg/ToggleSound/ToggleBgOFF/OFF", &M::Off},
      {"settingUi", &G::settingUi, "GameObject/Panel/ChangeName/Text", &M::ChangeName},
      {"coinShopUi", &G::coinShopUi, "GameObject/Panel/Scroll/Viewport/Contents/FreeCoin/Title/Text", &M::FreeCoin},
      {"coinShopUi", &G::coinShopUi, "GameObject/Panel/Scroll/Viewport/Contents/More/Text", &M::MoreOffers},
      {"coinShopUi", &G::coinShopUi, "GameObject/Panel/Title/Text", &M::CoinShop},
      {"coinShopUi", &G::coinShopUi, "GameObject/Panel/Scroll/Viewport/Contents/FreeCoin/Btn/Hot/Text", &M::Hot},
      {"themeClear", &G::themeClear, "Image/Title/Text", &M::ThemeClear},
      {"themeClear", &G::themeClear, "Image/NextButton/Text", &M::Clear},
      {"menuUi", &G::menuUi, "GameObject/Main/PlayButton/Text", &M::TabToPlay},
      {"menuUi", &G::menuUi, "GameObject/BOTTOM/Daily/Button/Bar/Text", &M::Daily},
      {"winPanel", &G::winPanel, "Image/Container/NextButton/Text (1)", &M::Next},
      {"winPanel", &G::winPanel, "Image/Title/Text", &M::StageClear},
      {"starRewardUi", &G::starRewardUi, "Container/Title/Text", &M::StarReward},
      {"starRewardUi", &G::starRewardUi, "Container/Get/Text", &M::Claim},
      {"boosterShop", &G::boosterShop, "GameObject/Panel/Hammer/desc", &M::HammerGuide},
      {"boosterShop", &G::boosterShop, "GameObject/Panel/Hammer/BuyButton/Text", &M::BuyItem},
      {"boosterShop", &G::boosterShop, "GameObject/Panel/Clock/desc", &M::ClockGuide},
      {"boosterShop", &G::boosterShop, "GameObject/Panel/Clock/BuyButton/Text", &M::BuyItem},
      {"boosterShop", &G::boosterShop, "GameObject/Panel/Switch/desc", &M::SwapGuide},
      {"boosterShop", &G::boosterShop, "GameObject/Panel/Switch/BuyButton/Text", &M::BuyItem},
      {"boosterShop", &G::boosterShop, "GameObject/Panel/Mix/desc", &M::MixGuide},
      {"boosterShop", &G::boosterShop, "GameObject/Panel/Mix/BuyButton/Text", &M::BuyItem},
      {"rankingUi", &G::rankingUi, "Area/NoRecord", &M::NoRecordFound},
      {"rankingUi", &G::rankingUi, "Area/Container/StartBtn/Text", &M::Play},
      // Only the first content: the ranking screen writes each stage's own bonus over it.
      {"rankingUi", &G::rankingUi, "Area/Container/StartWithAdBtn/Text",
       [](const MultiText& m) { return m.Play() + "+20" + m.Second(); }},
      {"pauseMenu", &G::pauseMenu, "bg/Title/title", &M::Pause},
      {"pauseMenu", &G::pauseMenu, "bg/Menu/Text (1)", &M::QuitGame},
      {"pauseMenu", &G::pauseMenu, "bg/Message", &M::PressPause},
      {"exitPopupUi", &G::exitPopupUi, "Frame/Question", &M::QuitQuestion},
      {"exitPopupUi", &G::exitPopupUi, "Frame/BtnOk/Text", &M::Quit},
      {"exitPopupUi", &G::exitPopupUi, "Frame/BtnCancel/Text", &M::Cancel},
      {"dailyRewardUi", &G::dailyRewardUi, "Container/Title/Text", &M::DailyReward},
      {"dailyRewardUi", &G::dailyRewardUi, "Container/Get/Text", &M::Claim},
      // The game's own captions beyond that table.
      {"settingUi", &G::settingUi, "GameObject/Panel/Small bg/MusicLabel", &M::Music},
      {"settingUi", &G::settingUi, "GameObject/Panel/Small bg/SoundLabel", &M::Sound},
      {"settingUi", &G::settingUi, "GameObject/Panel/Shell/Tutorial/Text", &M::TutorialEntry},
      {"settingUi", &G::settingUi, "GameObject/Panel/Shell/MoreGame/Text", &M::MoreGames},
      {"settingUi", &G::settingUi, "GameObject/Panel/Shell/QuitGame/Text", &M::QuitGame},
      {"gameUi", &G::gameUi, "Bottom/PowerUps/Hammer/Hover/Text", &M::Hammer},
      {"gameUi", &G::gameUi, "Bottom/PowerUps/Clock/Hover/Text", &M::Clock},
      {"gameUi", &G::gameUi, "Bottom/PowerUps/Switch/Hover/Text", &M::Swap},
      {"gameUi", &G::gameUi, "Bottom/PowerUps/Mix/Hover/Text", &M::Mix},
      {"gameExtentionUi", &G::gameExtentionUi, "Frame/Title/Text", &M::TimeUp},
      {"updateUi", &G::updateUi, "GameObject/Panel/Title/Text", &M::Update},
      {"updateUi", &G::updateUi, "GameObject/Panel/Small bg/Message", &M::NewVersion},
      {"updateUi", &G::updateUi, "GameObject/Panel/Small bg/CurrentVersionCaption", &M::CurrentVersion},
      {"updateUi", &G::updateUi, "GameObject/Panel/Small bg/LastestVersionCaption", &M::LatestVersion},
      {"updateUi", &G::updateUi, "GameObject/Panel/Later/Text", &M::Later},
      {"updateUi", &G::updateUi, "GameObject/Panel/UpdateButton/Text", &M::Update},
      {"networkErrorUi", &G::networkErrorUi, "GameObject/Panel/Title/Text", &M::NetworkError},
      {"networkErrorUi", &G::networkErrorUi, "GameObject/Panel/Retry/Text", &M::Retry},
      {"networkErrorUi", &G::networkErrorUi, "GameObject/Panel/Close/Text", &M::Close},
      {"lostDataUi", &G::lostDataUi, "GameObject/Panel/Title/Text", &M::NetworkError},
      {"lostDataUi", &G::lostDataUi, "GameObject/Panel/Close/Text", &M::Back},
      // Prices and amounts, from the rules' own constants.
      {"coinShopUi", &G::coinShopUi, "GameObject/Panel/Scroll/Viewport/Contents/FreeCoin/Reward/Amount",
       [](const MultiText&) { return "+" + std::to_string(G::FREE_COIN_REWARD_AMOUNT); }},
      {"outOfLifeUi", &G::outOfLifeUi, "Container/Buy full/Price/Amount",
       [](const MultiText&) { return std::to_string(G::LIFE_FULL_PRICE); }},
      {"gameExtentionUi", &G::gameExtentionUi, "Frame/Price/Amount",
       [](const MultiText&) { return std::to_string(G::GAME_EXTENTION_REQUIRE_COIN_AMOUNT); }},
  };
  return captions;
}

}  // namespace

std::vector<Behaviour::ChildPath> GameManager::MultiLanguageLabelPaths() {
  std::vector<ChildPath> paths;
  for (const Caption& c : Captions()) paths.push_back({c.panelField, c.path});
  return paths;
}

void GameManager::SetMultiLanguageLabel() {
  if (!MultiText::lm) {
    scene().services().log->Write(LogLevel::Error, "SetMultiLanguageLabel: no MultiText in the scene");
    return;
  }
  MultiText& texts = *MultiText::lm;
  // The controller may start before the text service does; the captions need the language.
  texts.ReadSystemLanguage();
  for (const Caption& c : Captions()) {
    GameObject* panel = this->*c.panel;
    GameObject* target = panel ? panel->Find(c.path) : nullptr;
    TextLabel* label = target ? target->Get<TextLabel>() : nullptr;
    if (!label) {
      scene().services().log->Write(LogLevel::Error,
                                    std::string("SetMultiLanguageLabel: no text label at ") + c.panelField + "/" + c.path);
      continue;
    }
    label->text = c.text(texts);
  }
}

}  // namespace tolvar
