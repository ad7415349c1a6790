// The settings panel: its sign-in captions, the nickname button and its height, opening and
// closing it (which holds a running stage's clock while it is open), and its way to the
// tutorial.
#include "game/game_manager.h"
#include "game/panels.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"
#include "presentation/tutorial_navigation.h"

namespace tolvar {

namespace {

constexpr Behaviour::ChildPath kPanel{"settingUi", "GameObject/Panel"};
constexpr Behaviour::ChildPath kFacebookCaption{"settingUi", "GameObject/Panel/SignInFaceBook/Text"};

// A sign-in button looks like what it does: blue to sign in, red to log out.
void SetSignInLook(GameObject* label, bool signedIn) {
  if (Image* button = label && label->parent() ? label->parent()->Get<Image>() : nullptr)
    button->picture = signedIn ? "UI/button_red" : "UI/button";
}

void SetPanelShown(GameObject* panel, bool shown) {
  if (!panel) return;
  if (auto* canvas = panel->Get<Canvas>()) canvas->enabled = shown;
  panel->SetActive(shown);
}

}  // namespace

void GameManager::ShellFields(FieldTable& t) {
  t("facebookLoginLabel", facebookLoginLabel);
  t("googleLoginLabel", googleLoginLabel);
  t("nickChangeBtn", nickChangeBtn);
  t("signInScreen", signInScreen);
  t("nickInput", nickInput);
}

void GameManager::SetSettingUi() {
  const SettingsStore& settings = *scene().services().settings;
  const MultiText* text = MultiText::lm;
  const bool facebook = !settings.GetString("facebookUid", "").empty();
  const bool google = !settings.GetString("googleUid", "").empty();
  if (text) SetLabel(facebookLoginLabel, facebook ? text->Logout() : text->ConnectFacebook());
  SetLabel(googleLoginLabel, google ? "Logout Google" : "Login Google");
  SetSignInLook(facebookLoginLabel, facebook);
  SetSignInLook(googleLoginLabel, google);
  const bool mayChangeNick = user.isNkCg <= 0;
  if (nickChangeBtn) nickChangeBtn->SetActive(mayChangeNick);
  if (GameObject& panel = ChildAt(kPanel); panel.rect)
    panel.rect->sizeDelta.y = mayChangeNick ? SETTING_PANEL_HEIGHT_WITH_NICK : SETTING_PANEL_HEIGHT;
  if (text) SetLabel(&ChildAt(kFacebookCaption), text->ConnectFacebook());
}

void GameManager::OnSettingUi() {
  SetSettingUi();
  SetPanelShown(settingUi, true);
  if (gameUi && gameUi->activeInHierarchy()) isReady = false;
}

void GameManager::OffSettingUi() {
  SetPanelShown(settingUi, false);
  if (gameUi && gameUi->activeInHierarchy()) ResumePlay();
}

// The panel goes without resuming a stage under it: the tutorial stands in for it.
void GameManager::OnTutorialUi() {
  SetPanelShown(settingUi, false);
  isTutorialFromSetting = true;
  StartTutorial();
  if (TutorialNavigation* navigation = TutorialNavigation::instance) navigation->ShowNextToLearn();
}

std::vector<Behaviour::ChildPath> GameManager::SettingPaths() {
  return {kPanel, kFacebookCaption};
}

}  // namespace tolvar
