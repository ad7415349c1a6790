#include "app/game_app.h"

#include <algorithm>
#include <fstream>

#include "app/backend_config.h"
#include "app/embedded_cloud.h"
#include "game/game_manager.h"
#include "platform/desktop_notifications.h"
#include "platform/device_identity.h"
#include "maker/stage_list.h"
#include "platform/file_settings_store.h"
#include "platform/local_sign_in_screen.h"
#if TOLVAR_NETWORK
#include "wire/http_cloud_client.h"
#endif
#include "presentation/loader.h"

namespace tolvar {

namespace fs = std::filesystem;

// The seed is read from options_, not from the parameter, which has already been moved from. This
// relies on options_ being declared before random_ in the class.
GameApp::GameApp(GameOptions options) : options_(std::move(options)), random_(options_.seed) {
  RegisterGame(types_, operations_);
}

GameApp::~GameApp() {
#if TOLVAR_NETWORK
  // A network client answers from its own thread: no answer may arrive once the scenes go.
  if (auto* remote = dynamic_cast<HttpCloudClient*>(cloudTransport_.get())) remote->Close();
#endif
  // Resetting by hand also puts the scenes ahead of sceneDocuments_, which is declared last and
  // would otherwise be destroyed first.
  bootScene_.reset();
  scene_.reset();  // behaviours may still reach services while they go
}

void GameApp::UseAudio(SoundPlayer& sound, MusicPlayer& music) {
  services_.sound = &sound;
  services_.music = &music;
}

bool GameApp::Open(std::string& error) {
  std::error_code ec;
  fs::create_directories(options_.dataDir, ec);
  if (ec) return (error = "cannot create data folder " + options_.dataDir.string() + ": " + ec.message(), false);

  // Answers and events reach the scene made at the end, once every service is there.
  Poster post = [this](std::function<void()> f) { scene_->Post(std::move(f)); };

  if (!services_.sound) {
    ownSound_ = std::make_unique<RecordingSound>();
    ownMusic_ = std::make_unique<RecordingMusic>();
    services_.sound = ownSound_.get();
    services_.music = ownMusic_.get();
  }
  settings_ = std::make_unique<FileSettingsStore>(options_.dataDir, [this](const std::string& line) {
    log_.Write(LogLevel::Warning, line);
  });
  services_.settings = settings_.get();
  stages_ = std::make_unique<FileSettingsStore>(
      options_.dataDir, [this](const std::string& line) { log_.Write(LogLevel::Warning, line); }, "stages");
  services_.stages = stages_.get();
  services_.random = &random_;
  if (options_.clockStart) {
    manualClock_ = std::make_unique<ManualClock>(options_.clockStart);
    services_.clock = manualClock_.get();
  } else {
    services_.clock = &systemClock_;
  }
  std::string deviceId = options_.deviceId;
  if (deviceId.empty()) {
    try {
      deviceId = DeviceIdentifier(options_.dataDir);
    } catch (const std::exception& e) {
      return (error = e.what(), false);
    }
  }
  device_ = std::make_unique<HeadlessDevice>(deviceId, options_.lang.empty() ? systemLanguage_ : options_.lang);
  services_.device = device_.get();

  try {
    store_ = std::make_unique<SqliteStore>(options_.dataDir / "tolvar.db", options_.store);
  } catch (const std::exception& e) {
    return (error = e.what(), false);
  }
  auto now = [clock = services_.clock] { return clock->NowUnix(); };
  try {
    signInAuthority_ = OpenSignInIssuer(options_.dataDir, now);
  } catch (const std::exception& e) {
    return (error = e.what(), false);
  }
  backend_ = std::make_unique<Backend>(*store_, *store_, *signInAuthority_, GameBackendConfig(options_.newestVersion, now));
  caller_ = Caller{device_->UniqueIdentifier()};
  if (externalCloud_) {
    cloudTransport_ = externalCloud_(post);
  } else if (options_.backend == "embedded") {
    cloudTransport_ = std::make_unique<EmbeddedCloud>(*backend_, caller_, post);
  } else {
#if TOLVAR_NETWORK
    auto endpoints = CloudEndpoints::FromBackendFlag(options_.backend);
    if (!endpoints) {
      return (error = "--backend " + options_.backend + ": expected embedded, http(s)://HOST[:PORT] or aws:REGION:GUID",
              false);
    }
    cloudTransport_ = std::make_unique<HttpCloudClient>(*endpoints, options_.dataDir / "identity-id", post);
#else
    return (error = "--backend " + options_.backend + ": this build has no network client", false);
#endif
  }
  scriptedCloud_ = std::make_unique<ScriptedCloud>(*cloudTransport_, post);
  services_.cloud = scriptedCloud_.get();

  facebook_ = std::make_unique<ScriptedSignIn>("facebook", post);
  playGames_ = std::make_unique<ScriptedSignIn>("playgames", post);
  // The sign-ins hand over proof that the authority issued, not a bare account id.
  for (ScriptedSignIn* signIn : {facebook_.get(), playGames_.get()})
    signIn->issueToken = [this](const std::string& account) { return signInAuthority_->IssueToken(account); };
  services_.facebook = facebook_.get();
  services_.playGames = playGames_.get();
  services_.analytics = &analytics_;
  rewardedVideo_ = std::make_unique<ScriptedRewardedVideo>(post);
  services_.rewardedVideo = externalVideo_ ? externalVideo_ : rewardedVideo_.get();
  notifications_ = std::make_unique<RecordingNotifications>(*services_.clock);
  services_.notifications = notifications_.get();
  if (options_.interactive) {
    desktopNotifications_ = std::make_unique<DesktopNotifications>(
        options_.dataDir, *services_.clock, [this](const std::string& line) { log_.Write(LogLevel::Info, line); });
    services_.notifications = desktopNotifications_.get();
  }
  services_.systemBars = &systemBars_;
  services_.sharing = externalSharing_ ? externalSharing_ : &sharing_;
  services_.log = &log_;
  services_.loadScene = [this](int index) {
    if (index == Loader::kGameSceneIndex && bootScene_) gameRequested_ = true;
    else
      log_.Write(LogLevel::Error,
                 "scene " + std::to_string(index) + " cannot be loaded: only the boot scene hands over, to scene 1");
  };
  scene_ = std::make_unique<Scene>(services_, types_, operations_);
  if (options_.interactive) {
    // Facebook is not on this machine: a screen of the scene asks whom to sign in as. Play
    // Games stays silent, as it signs in by itself on a phone.
    auto screen = std::make_unique<LocalSignInScreen>(*scene_, "/SignInScreen", post);
    screen->issueToken = [this](const std::string& account) { return signInAuthority_->IssueToken(account); };
    screen->onHideGame = [](bool isGameShown) {
      if (GameManager::_instance) GameManager::_instance->OnHideGame(isGameShown);
    };
    services_.facebook = screen.get();
    localSignIn_ = std::move(screen);
  }
  return true;
}

bool GameApp::ReadSceneFolder(const fs::path& folder, std::vector<SceneDocument>& documents, std::string& error) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // A folder that cannot be opened yields no iterations, so it ends in the same message as one
  // without any .json file.
  if (ec || files.empty()) return (error = "no scene files in " + folder.string(), false);
  // Directory iteration has no specified order; sorting gives the scene files the same order on
  // each run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file);
    // With exceptions turned off, a syntax error comes back as a discarded value, checked next.
    auto doc = std::make_unique<nlohmann::json>(nlohmann::json::parse(in, nullptr, false));
    if (doc->is_discarded()) return (error = file.string() + ": not valid JSON", false);
    documents.push_back({*doc, file.filename().string()});
    // Keeps the parsed document for the life of the app. Moving the pointer does not move the
    // JSON, so its address holds while the vector grows.
    sceneDocuments_.push_back(std::move(doc));
  }
  return true;
}

bool GameApp::LoadScene(std::string& error) {
  std::vector<SceneDocument> game, boot;
  if (!ReadSceneFolder(options_.assetsDir / "scene", game, error)) return false;
  const fs::path bootFolder = options_.assetsDir / "boot";
  const bool hasBoot = fs::is_directory(bootFolder);
  if (hasBoot && !ReadSceneFolder(bootFolder, boot, error)) return false;
  // The game scene is built (and checked) now, so a broken one stops the program at once;
  // it starts in the frame the boot scene asks for it.
  try {
    scene_->Load(game);
    if (StageList* list = scene_->FindBehaviour<StageList>(); list && !options_.openStage.empty())
      list->OpenWhenReady(options_.openStage);
    if (hasBoot) {
      bootScene_ = std::make_unique<Scene>(services_, types_, operations_);
      bootScene_->Load(boot);
    }
  } catch (const SceneError& e) {
    return (error = std::string("scene ") + e.what(), false);
  }
  return true;
}

void GameApp::Frame(float seconds, const InputFrame& input) {
  // The clock moves before either scene steps, so behaviours see this frame's time. In the
  // handover frame both scenes step, but the clock advances once.
  if (manualClock_) manualClock_->Advance(seconds);
  if (bootScene_) {
    bootScene_->Step(seconds, input);
    if (!gameRequested_) return;
    bootScene_.reset();  // the game scene takes this very frame
  }
  scene_->Step(seconds, input);
}

}  // namespace tolvar
