// Start-up: the device and sign-in set-up at scene load, the rest at scene start, then the
// chain version check -> player record -> first stage data, each step started by the
// success of the one before, while the intro bar fills.
#include <charconv>

#include "game/game_manager.h"
#include "game/panels.h"
#include "online/cloud_answer.h"
#include "game/write_log.h"
#include "platform/scene.h"
#include "presentation/background_manager.h"
#include "presentation/sound_manager.h"
#include "presentation/store_pages.h"
#include "records/func.h"

namespace tolvar {

namespace {


// Where an older install kept the player's bare Facebook id.
constexpr const char* kStoredFacebookIdKey = "facebookId";
// Values for introLoadingPercentile, each set only when its step succeeds, so after a failure the
// bar's value stays at the last finished step.
constexpr float kIntroAfterVersion = 0.33f, kIntroAfterUser = 0.66f, kIntroAfterStages = 1.5f;
// StartupPaths and CheckAppVersion share these two constants, so the paths that are listed and the
// labels that are filled in cannot drift apart.
constexpr Behaviour::ChildPath kCurrentVersionLabel{"updateUi", "GameObject/Panel/Small bg/CurrentVersionLabel"};
constexpr Behaviour::ChildPath kLatestVersionLabel{"updateUi", "GameObject/Panel/Small bg/LastestVersionLabel"};

// Adapts the platform's Device to the interface Func::GetDeviceId expects. It keeps only a
// reference, so the Device has to outlive it; Start uses it as a temporary within one call.
class DeviceOf : public DeviceIdSource {
 public:
  explicit DeviceOf(const Device& device) : device_(device) {}
  std::string UniqueDeviceIdentifier() const override { return device_.UniqueIdentifier(); }

 private:
  const Device& device_;
};

// Accepts the text only if the whole of it is one number: "1.5" gives 1.5, while "1.5b", "1.2.3"
// and an empty text give nullopt. Checking the end pointer matters because from_chars stops
// quietly at the first character it cannot use and would report 1.2 for "1.2.3".
std::optional<float> ParseVersion(const std::string& text) {
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<Behaviour::ChildPath> GameManager::StartupPaths() { return {kCurrentVersionLabel, kLatestVersionLabel}; }

void GameManager::SetUpDeviceAndSignIn() {
  Services& s = scene().services();
  s.systemBars->HideStatusBar();
  s.systemBars->SetNavigationBarColor("#FF000000");
  _instance = this;
  scene().time.targetFrameRate = 30;
  if (s.facebook->isInitialized()) {
    WriteLog(scene(), LogLevel::Info, "facebook: app activated");
  } else {
    s.facebook->Initialize([this] { InitCallback(); });
  }
  // The client asks for an id token, which the backend verifies at sign-in.
  s.playGames->Initialize([] {});
  WriteLog(scene(), LogLevel::Info, "play games: activated as the social platform");
  GoogleLogin();
}

void GameManager::Start() {
  CheckPlayService();
  SetMultiLanguageLabel();
  SetUpRewardedVideo();

  // The routines have to exist before CheckAppVersion, since the chain it begins ends in
  // LoadStageDataFirstLaunch, which starts lifeTimerRoutine. The life timer waits until then
  // because it needs a loaded player record.
  RoutineScheduler& routines = scene().routines();
  gradeCheckRoutine = std::make_unique<Routine>(routines, CheckGrade());
  startFlagRoutine = std::make_unique<Routine>(routines, StartFlagTask());
  lifeTimerRoutine = std::make_unique<Routine>(routines, LifeTimer());

  const Services& s = scene().services();
  // A stored uid wins over the device's identifier: AuthCallback stores the account adopted
  // through Facebook, and falling back to the device here would return the player to the old
  // profile.
  uid = s.settings->GetString("uid", "");
  if (uid.empty()) uid = Func::GetDeviceId(DeviceOf(*s.device));
  if (uid.empty()) {
    WriteLog(scene(), LogLevel::Error, "start-up: no stored uid and no device identifier; quitting");
    s.device->Quit();
    // Without this return the version check would go on and later request a record for an empty
    // uid.
    return;
  }
  CheckAppVersion();
}

void GameManager::CheckPlayService() {
  scene().services().analytics->CheckDependencies([this](bool available) {
    if (available) WriteLog(scene(), LogLevel::Info, "analytics: enabled");
    else WriteLog(scene(), LogLevel::Error, "analytics: could not resolve all dependencies");
  });
}

// CheckAppVersion uses only uid and ctg, as the key of the stored item; the version comes from the
// answer.
Entity::ServiceInfo GameManager::GetServiceInfo() { return Entity::ServiceInfo{"admin", "serviceInfo", ""}; }

void GameManager::CheckAppVersion() {
  const Entity::ServiceInfo key = GetServiceInfo();
  scene().services().cloud->GetItem(key.uid, key.ctg, [this](const CloudAnswer& answer) {
    std::string why;
    const auto info = online::ReadAnswer<Entity::ServiceInfo>(answer, why);
    // An unreadable answer and a version that is not a number both leave this empty, so they share
    // one error path and differ only in the log text.
    const auto newest = info ? ParseVersion(info->version) : std::nullopt;
    if (!newest) {
      WriteLog(scene(), LogLevel::Error, "version check failed: " + (info ? "version \"" + info->version + "\" is not a number" : why));
      OpenNetworkErrorPopup(NETWORK_ERROR_TYPE_LOAD_APP_VERSION);
      return;
    }
    introLoadingPercentile = kIntroAfterVersion;
    // An equal or lower published version goes straight on to LoadUserData; only a higher one
    // stops the chain at the dialog.
    if (*newest > VERSION_CODE) {
      Cue(&SoundManager::PlayOpenPopup);
      SetLabel(&ChildAt(kCurrentVersionLabel), Func::ScoreText(VERSION_CODE));
      SetLabel(&ChildAt(kLatestVersionLabel), Func::ScoreText(*newest));
      SetShown(updateUi, true);
      return;  // the dialog's dismiss control or the back key continues with LoadUserData
    }
    LoadUserData();
  });
}

void GameManager::LoadUserData() {
  // Needed when the update dialog led here.
  SetShown(updateUi, false);
  const std::string facebookId = scene().services().settings->GetString(kStoredFacebookIdKey, "");
  const InvokeRequest request = Func::GetUserRequest(uid, facebookId);
  // The id is captured so that the answer is judged by what this request sent, even if the setting
  // has changed since.
  scene().services().cloud->Invoke(request.functionName, request.payload, [this, facebookId](const CloudAnswer& answer) {
    // The test for a non-empty id also ends the retry: once the key is deleted, the second call
    // sends no id, so another refusal falls through to the error popup instead of looping.
    if (!facebookId.empty() && online::IsRefusal(answer, ERROR_SIGN_IN_REFUSED)) {
      // A bare id proves no sign-in, so it can never be verified: drop it and load this
      // device's own profile; the player may sign in again from the settings.
      WriteLog(scene(), LogLevel::Warning, "start-up: the stored Facebook id cannot be verified; dropped");
      scene().services().settings->DeleteKey(kStoredFacebookIdKey);
      LoadUserData();
      return;
    }
    std::string why;
    auto loaded = online::ReadAnswer<Entity::User>(answer, why);
    if (!loaded) {
      WriteLog(scene(), LogLevel::Error, "player record load failed: " + why);
      OpenNetworkErrorPopup(NETWORK_ERROR_TYPE_LOAD_USER_DATA);
      return;
    }
    introLoadingPercentile = kIntroAfterUser;
    // Has to come before the next request, which sends the nickname from the adopted record.
    AdoptProfile(std::move(*loaded));
    LoadStageDataFirstLaunch();
  });
}

void GameManager::LoadStageDataFirstLaunch() {
  const InvokeRequest request = Func::GetLeaderBoardRequest(uid, user.nick);
  scene().services().cloud->Invoke(request.functionName, request.payload, [this](const CloudAnswer& answer) {
    std::string why;
    auto loaded = online::ReadAnswer<Entity::LeaderBoard>(answer, why);
    if (!loaded) {
      WriteLog(scene(), LogLevel::Error, "first stage data load failed: " + why);
      OpenNetworkErrorPopup(NETWORK_ERROR_TYPE_LOAD_STAGE_FIRST);
      return;
    }
    leaderBoard = ConvertNewLeaderBoard(std::move(*loaded));
    // Rounds up to the page holding the player's progress. With 20 stages to a page, progress 20
    // gives page 1, 21 gives page 2 and 0 gives page 0.
    if (BackgroundManager::_instance)
      BackgroundManager::_instance->SetBg((user.pgs + STAGE_NUM_PER_PAGE - 1) / STAGE_NUM_PER_PAGE);
    if (lifeTimerRoutine) lifeTimerRoutine->Start();
    // Set last, when the stage data and background are in place and the life timer has been
    // started.
    introLoadingPercentile = kIntroAfterStages;
  });
}

void GameManager::GoToPlayStore() {
  scene().services().device->OpenLink(kGameStorePage);
}

}  // namespace tolvar
