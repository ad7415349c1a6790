#pragma once
// The whole game wired together: services, the embedded backend (or a remote one), the
// scene. The headless program, the desktop program and the playtest runner all use it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/sign_in_issuer.h"
#include "backend/backend.h"
#include "backend/sqlite_store.h"
#include "platform/file_settings_store.h"
#include "platform/headless_services.h"
#include "platform/scene.h"
#include "records/build_version.h"

namespace tolvar {

struct GameOptions {
  std::filesystem::path dataDir;  // settings store and embedded backend database
  std::filesystem::path assetsDir = TOLVAR_ASSETS_DIR;
  std::string lang;                // "" follows the device
  std::string backend = "embedded";
  std::string deviceId;            // "" uses the one kept in the data folder
  uint32_t seed = 1;
  int64_t clockStart = 0;          // 0: the real clock; otherwise a movable one from here
  std::string newestVersion{BUILD_VERSION};
  // A person plays (a window, a page): notifications kept in the data folder and Facebook's
  // sign-in on a screen of the scene; otherwise the recorded and scripted ones tests drive.
  bool interactive = false;
  SqliteOptions store;             // the embedded backend's database
  std::string openStage;           // a stage's share code to open once the menu is up (a link)
};

// Registers every behaviour class and named operation of the game.
void RegisterGame(BehaviourTypes& types, Operations& operations);

class GameApp {
 public:
  explicit GameApp(GameOptions options);
  ~GameApp();

  // The data folder, settings store, backend and services. False with one line in `error`.
  bool Open(std::string& error);
  // Loads the game scene (assets/scene) and, when there is one, the boot scene
  // (assets/boot) that runs first and hands over to the game; the game starts with the
  // frame it is handed over in (the first frame, with the boot scene's Loader).
  bool LoadScene(std::string& error);
  // One frame of `seconds`; the movable clock advances with it.
  void Frame(float seconds, const InputFrame& input);

  // The desktop hands in its own speaker and music before Open.
  void UseAudio(SoundPlayer& sound, MusicPlayer& music);
  // The desktop hands in its own rewarded video before Open; headless keeps the scripted one.
  void UseRewardedVideo(RewardedVideo& video) { externalVideo_ = &video; }
  // The desktop and the page hand in what they share with; headless remembers what was shared.
  void UseSharing(Sharing& sharing) { externalSharing_ = &sharing; }
  void UseLanguage(std::string systemLanguage) { systemLanguage_ = std::move(systemLanguage); }
  // A page hands in its own client before Open: its answers wait for the page's storage.
  using CloudTransport = std::function<std::unique_ptr<CloudClient>(Poster post)>;
  void UseCloudTransport(CloudTransport transport) { externalCloud_ = std::move(transport); }

  Scene& scene() { return *scene_; }
  Services& services() { return services_; }
  Backend& backend() { return *backend_; }
  SqliteStore& store() { return *store_; }
  FileSettingsStore& settingsFile() { return *settings_; }
  FileSettingsStore& stagesFile() { return *stages_; }
  const Caller& caller() const { return caller_; }
  ManualClock* manualClock() { return manualClock_.get(); }
  ScriptedCloud& cloud() { return *scriptedCloud_; }
  ScriptedRewardedVideo& rewardedVideo() { return *rewardedVideo_; }
  ScriptedSignIn& facebook() { return *facebook_; }
  ScriptedSignIn& playGames() { return *playGames_; }
  RecordingAnalytics& analytics() { return analytics_; }
  RecordingNotifications& notifications() { return *notifications_; }
  SeededRandom& random() { return random_; }
  HeadlessDevice& device() { return *device_; }
  MemoryLog& log() { return log_; }
  RecordingSound* recordingSound() { return ownSound_.get(); }
  const RecordingSharing& recordingSharing() const { return sharing_; }
  RecordingMusic* recordingMusic() { return ownMusic_.get(); }
  const GameOptions& options() const { return options_; }

 private:
  bool ReadSceneFolder(const std::filesystem::path& folder, std::vector<SceneDocument>& documents, std::string& error);

  GameOptions options_;
  std::string systemLanguage_ = "en";
  BehaviourTypes types_;
  Operations operations_;
  Services services_;
  std::unique_ptr<RecordingSound> ownSound_;
  std::unique_ptr<RecordingMusic> ownMusic_;
  std::unique_ptr<FileSettingsStore> settings_;
  std::unique_ptr<FileSettingsStore> stages_;
  std::unique_ptr<ManualClock> manualClock_;
  SystemClock systemClock_;
  SeededRandom random_;
  std::unique_ptr<HeadlessDevice> device_;
  std::unique_ptr<SqliteStore> store_;
  std::unique_ptr<SignInIssuer> signInAuthority_;  // the backend links only what it verifies
  std::unique_ptr<Backend> backend_;
  Caller caller_;
  CloudTransport externalCloud_;
  std::unique_ptr<CloudClient> cloudTransport_;
  std::unique_ptr<ScriptedCloud> scriptedCloud_;
  std::unique_ptr<ScriptedSignIn> facebook_, playGames_;
  RecordingAnalytics analytics_;
  std::unique_ptr<ScriptedRewardedVideo> rewardedVideo_;
  RewardedVideo* externalVideo_ = nullptr;
  std::unique_ptr<RecordingNotifications> notifications_;
  std::unique_ptr<Notifications> desktopNotifications_;
  std::unique_ptr<SignIn> localSignIn_;
  RecordingSystemBars systemBars_;
  RecordingSharing sharing_;
  Sharing* externalSharing_ = nullptr;
  MemoryLog log_{true};
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Scene> bootScene_;  // until it hands over to the game scene
  bool gameRequested_ = false;
  std::vector<std::unique_ptr<nlohmann::json>> sceneDocuments_;
};

}  // namespace tolvar
