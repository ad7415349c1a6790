// The settings panel: its sign-in captions, the nickname button and its height, and
// opening and closing it (which holds a running stage's clock while it is open).
#include "game/game_manager.h"
#include "game/panels.h"
#include "platform/scene.h"
#include "presentation/multi_text.h"

namespace tolvar {

namespace {

constexpr const char* kPanelPath = "GameObject/Panel";
constexpr const char* kFacebookCaptionPath = "GameObject/Panel/SignInFaceBook/Text";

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
  t("nickInput", nickInput);
}

void GameManager::SetSettingUi() {
  const SettingsStore& settings = *scene().services().settings;
  const MultiText* text = MultiText::lm;
  if (text) SetLabel(facebookLoginLabel, settings.GetString("facebookUid", "").empty() ? text->ConnectFacebook() : text->Logout());
  SetLabel(googleLoginLabel, settings.GetString("googleUid", "").empty() ? "Login Google" : "Logout Google");
  const bool mayChangeNick = user.isNkCg <= 0;
  if (nickChangeBtn) nickChangeBtn->SetActive(mayChangeNick);
  if (GameObject* panel = settingUi ? settingUi->Find(kPanelPath) : nullptr; panel && panel->rect)
    panel->rect->sizeDelta.y = mayChangeNick ? SETTING_PANEL_HEIGHT_WITH_NICK : SETTING_PANEL_HEIGHT;
  if (text && settingUi) SetLabel(settingUi->Find(kFacebookCaptionPath), text->ConnectFacebook());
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

std::vector<Behaviour::ChildPath> GameManager::SettingPaths() {
  return {{"settingUi", kPanelPath}, {"settingUi", kFacebookCaptionPath}};
}

}  // namespace tolvar
