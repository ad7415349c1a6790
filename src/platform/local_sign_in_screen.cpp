#include "platform/local_sign_in_screen.h"

#include <cctype>
#include <cstdlib>

namespace tolvar {

namespace {

Button* ButtonAt(GameObject& panel, const char* path) {
  GameObject* object = panel.Find(path);
  return object ? object->Get<Button>() : nullptr;
}

InputField* NameField(GameObject& panel) {
  GameObject* object = panel.Find("Panel/Name");
  return object ? object->Get<InputField>() : nullptr;
}

}  // namespace

LocalSignInScreen::LocalSignInScreen(Scene& scene, std::string panelPath, std::function<void(std::function<void()>)> post)
    : scene_(scene), panelPath_(std::move(panelPath)), post_(std::move(post)) {}

std::string LocalSignInScreen::AccountOf(const std::string& name) {
  const size_t first = name.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const size_t last = name.find_last_not_of(" \t\r\n");
  std::string account = "local:";
  // The cast matters because tolower is undefined for negative char values. " Ann " becomes
  // "local:ann".
  for (char c : name.substr(first, last - first + 1)) account += char(std::tolower(static_cast<unsigned char>(c)));
  return account;
}

GameObject* LocalSignInScreen::Panel() const {
  const std::string_view path = panelPath_;
  // The search starts at the root, so a leading slash is cut off first.
  return scene_.root().Find(path.substr(path.starts_with('/') ? 1 : 0));
}

void LocalSignInScreen::Initialize(std::function<void()> done) {
  initialized_ = true;
  if (done) post_(std::move(done));
}

void LocalSignInScreen::LogIn(std::function<void(const SignInResult&)> done) {
  GameObject* panel = Panel();
  Button* ok = panel ? ButtonAt(*panel, "Panel/Ok") : nullptr;
  Button* cancel = panel ? ButtonAt(*panel, "Panel/Cancel") : nullptr;
  InputField* field = panel ? NameField(*panel) : nullptr;
  if (!ok || !cancel || !field) {
    SignInResult failed;
    failed.error = "the scene has no sign-in screen at " + panelPath_;
    post_([done = std::move(done), failed] { done(failed); });
    return;
  }
  done_ = std::move(done);
  if (field->text.empty())
    if (const char* user = std::getenv("USER")) field->SetText(user);
  // A blank name is no answer: the screen says what it needs instead, until the player types.
  GameObject* hint = panel->Find("Panel/Hint");
  if (hint) hint->SetActive(false);
  field->onTyped = [hint] {
    if (hint) hint->SetActive(false);
  };
  ok->RemoveAllListeners();
  ok->AddListener([this, field, hint] {
    if (!AccountOf(field->text).empty()) Finish(field->text, false);
    else if (hint) hint->SetActive(true);
  });
  cancel->RemoveAllListeners();
  cancel->AddListener([this] { Finish("", true); });
  panel->SetActive(true);
  if (onHideGame) onHideGame(false);
}

void LocalSignInScreen::Finish(const std::string& name, bool cancelled) {
  if (GameObject* panel = Panel()) panel->SetActive(false);
  if (onHideGame) onHideGame(true);
  SignInResult result;
  result.cancelled = cancelled;
  if (!cancelled) {
    // The account is stored before the result is posted, so the callback can already read userId()
    // and token(). A cancel skips this and leaves an earlier login as it was.
    account_ = AccountOf(name);
    token_ = issueToken ? issueToken(account_) : account_;
    loggedIn_ = true;
    result.ok = true;
    result.userId = account_;
    result.token = token_;
  }
  // Taking the callback out of the member means it is posted once, and leaves room for a new
  // LogIn.
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) post_([done = std::move(done), result] { done(result); });
}

}  // namespace tolvar
