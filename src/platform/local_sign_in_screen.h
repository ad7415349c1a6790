#pragma once
// The desktop's stand-in for a social sign-in: a panel of the scene asks "Sign in as" with a
// name (filled in with the computer's user name) and OK or Cancel. The account id is derived
// from the name, so the same name signs in to the same account every time; the proof comes
// from `issueToken`, as a real sign-in's would come from its provider.
#include <functional>
#include <string>

#include "platform/scene.h"
#include "platform/services.h"

namespace tolvar {

class LocalSignInScreen : public SignIn {
 public:
  // `panelPath`: the panel from the scene root ("/SignInScreen"), with Panel/Name (an input
  // field), Panel/Ok and Panel/Cancel (buttons).
  LocalSignInScreen(Scene& scene, std::string panelPath, std::function<void(std::function<void()>)> post);

  void Initialize(std::function<void()> done) override;
  bool isInitialized() const override { return initialized_; }
  void LogIn(std::function<void(const SignInResult&)> done) override;
  void LogOut() override { loggedIn_ = false; }
  bool isLoggedIn() const override { return loggedIn_; }
  std::string userId() const override { return loggedIn_ ? account_ : ""; }
  std::string token() const override { return loggedIn_ ? token_ : ""; }

  // "local:" and the trimmed name in lower case; empty for a blank name.
  static std::string AccountOf(const std::string& name);

  std::function<std::string(const std::string& account)> issueToken;
  // Told false while the screen covers the game and true when it is gone.
  std::function<void(bool isGameShown)> onHideGame;

 private:
  GameObject* Panel() const;
  void Finish(const std::string& name, bool cancelled);

  Scene& scene_;
  std::string panelPath_;
  std::function<void(std::function<void()>)> post_;
  std::function<void(const SignInResult&)> done_;
  bool initialized_ = false, loggedIn_ = false;
  std::string account_, token_;
};

}  // namespace tolvar
