#pragma once
// One small interface per platform kind. The headless implementations (headless_services.h)
// record what was asked so tests can check it; the desktop ones live in platform/sdl.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

class SoundPlayer {  // one-shot effects on one player
 public:
  virtual ~SoundPlayer() = default;
  virtual void PlayOneShot(const std::string& cue) = 0;
  bool mute = false;
};

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  virtual void Play(const std::string& track) = 0;  // loops until changed
  virtual const std::string& track() const = 0;
  bool mute = false;
};

// Integers and texts that survive restarts.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
  virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
};

// The shared integer random range: lower bound included, upper excluded.
class RandomRange {
 public:
  virtual ~RandomRange() = default;
  virtual int Range(int minInclusive, int maxExclusive) = 0;
};

class UtcClock {
 public:
  virtual ~UtcClock() = default;
  virtual int64_t NowUnix() const = 0;  // whole seconds
};

class Device {
 public:
  virtual ~Device() = default;
  virtual std::string UniqueIdentifier() const = 0;
  virtual std::string SystemLanguage() const = 0;  // "en", "id", ...
  virtual void Quit() = 0;
  virtual void OpenLink(const std::string& url) = 0;
  virtual bool quitRequested() const = 0;
};

// The backend as the game sees it: a function name and a JSON payload in, an answer out,
// delivered on the main thread at a later frame.
struct CloudAnswer {
  bool ok = false;
  std::string body;   // the function's JSON answer when ok
  std::string error;  // why it failed otherwise
};

using CloudDone = std::function<void(const CloudAnswer&)>;

class CloudClient {
 public:
  virtual ~CloudClient() = default;
  // A cloud function, request and response.
  virtual void Invoke(const std::string& function, const std::string& payload, CloudDone done) = 0;
  // The table through the object mapper: one item by its keys (body: the item's JSON object,
  // empty when there is none), and an item replaced whole (body: empty).
  virtual void GetItem(const std::string& uid, const std::string& ctg, CloudDone done) = 0;
  virtual void PutItem(const std::string& itemJson, CloudDone done) = 0;
};

// A social sign-in (Facebook, Play Games) as the game needs it.
struct SignInResult {
  bool ok = false;
  bool cancelled = false;
  std::string userId;  // the account's id on that platform
  std::string token;   // proof of the sign-in the backend can verify
  std::string error;
};

class SignIn {
 public:
  virtual ~SignIn() = default;
  virtual void Initialize(std::function<void()> done) = 0;
  virtual bool isInitialized() const = 0;
  virtual void LogIn(std::function<void(const SignInResult&)> done) = 0;
  virtual void LogOut() = 0;
  virtual bool isLoggedIn() const = 0;
  virtual std::string userId() const = 0;
  virtual std::string token() const = 0;
};

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void CheckDependencies(std::function<void(bool available)> done) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) = 0;
};

// Rewarded video: load, ask, show; the events arrive on the main thread.
struct RewardedVideoEvents {
  std::function<void()> loaded, failedToLoad, failedToShow, opening, closed, earnedReward;
};

class RewardedVideo {
 public:
  virtual ~RewardedVideo() = default;
  virtual void Create(const std::string& adUnitId, RewardedVideoEvents events) = 0;
  virtual void Load() = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

struct ScheduledNotification {
  std::string title, text, smallIcon, color;
  int64_t fireAtUnix = 0;
};

class Notifications {
 public:
  virtual ~Notifications() = default;
  virtual void CancelAll() = 0;
  virtual void Schedule(const ScheduledNotification& n, int64_t delaySeconds) = 0;
  virtual std::vector<ScheduledNotification> pending() const = 0;
};

class SystemBars {
 public:
  virtual ~SystemBars() = default;
  virtual void HideStatusBar() = 0;
  virtual void SetNavigationBarColor(const std::string& htmlColor) = 0;
};

// Hands a short text to whatever the platform shares with: a phone's share sheet, else the
// clipboard. A page adds a link to its own address with `fragment` ("stage=CODE") when one is
// given; elsewhere the text alone goes.
class Sharing {
 public:
  virtual ~Sharing() = default;
  virtual void Share(const std::string& text, const std::string& fragment) = 0;
};

enum class LogLevel { Info, Warning, Error };
class DebugLog {
 public:
  virtual ~DebugLog() = default;
  virtual void Write(LogLevel level, const std::string& line) = 0;
};

// Everything the game reaches outside itself. The program that wires the game owns them and
// fills every slot (a headless back end where it has nothing better), so nothing that uses
// a service asks whether it is there; a scene refuses to start on an empty slot.
struct Services {
  SoundPlayer* sound = nullptr;
  MusicPlayer* music = nullptr;
  SettingsStore* settings = nullptr;
  SettingsStore* stages = nullptr;  // the stages made and opened on this device, a file of their own
  RandomRange* random = nullptr;
  UtcClock* clock = nullptr;
  Device* device = nullptr;
  CloudClient* cloud = nullptr;
  SignIn* facebook = nullptr;
  SignIn* playGames = nullptr;
  Analytics* analytics = nullptr;
  RewardedVideo* rewardedVideo = nullptr;
  Notifications* notifications = nullptr;
  SystemBars* systemBars = nullptr;
  Sharing* sharing = nullptr;
  DebugLog* log = nullptr;
  // Puts the scene at this index of the application's scene list (0 the boot scene, 1 the
  // game) in place of the running one, once the current frame is over.
  std::function<void(int sceneIndex)> loadScene;
  bool isAndroidBackKey = true;  // the back key is served (Android and our desktop window)
  // A phone's habit unless the program says otherwise: the back key on the quit prompt quits
  // (a desktop's Escape cancels a dialog).
  bool backKeyQuitsFromPrompt = true;
  // Links to a store page open: only a platform with a store app says so, so that where
  // none is said no control is shown that would do nothing.
  bool opensStorePages = false;
};

// The name of the first slot left empty; nothing when every one is filled.
std::optional<std::string> EmptySlotOf(const Services& services);

}  // namespace tolvar
