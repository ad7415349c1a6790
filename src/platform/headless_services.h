#pragma once
// The null back ends: no window, no speaker, no network. Each records what was asked, so
// tests and playtests can check it.
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/services.h"
#include "platform/split_mix.h"

namespace tolvar {

using Poster = std::function<void(std::function<void()>)>;

// Records what a player would hear: nothing while muted.
class RecordingSound : public SoundPlayer {
 public:
  void PlayOneShot(const std::string& cue) override {
    if (!mute) played.push_back(cue);
  }
  std::vector<std::string> played;
};

class RecordingMusic : public MusicPlayer {
 public:
  void Play(const std::string& track) override { track_ = track; }
  const std::string& track() const override { return track_; }

 private:
  std::string track_;
};

class MemorySettingsStore : public SettingsStore {
 public:
  bool HasKey(const std::string& key) const override { return ints_.count(key) || texts_.count(key); }
  int GetInt(const std::string& key, int fallback) const override;
  std::string GetString(const std::string& key, const std::string& fallback) const override;
  void SetInt(const std::string& key, int value) override;
  void SetString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;

 private:
  std::map<std::string, int> ints_;
  std::map<std::string, std::string> texts_;
};

class SeededRandom : public RandomRange {
 public:
  explicit SeededRandom(uint32_t seed = 1) : engine_(seed) {}
  void Seed(uint32_t seed) { engine_ = SplitMix64(seed); }
  int Range(int minInclusive, int maxExclusive) override;

 private:
  SplitMix64 engine_;
};

// A UTC clock that tests move; the frame driver advances it with every frame.
class ManualClock : public UtcClock {
 public:
  explicit ManualClock(int64_t unixSeconds = 1767225600) : seconds_(double(unixSeconds)) {}
  int64_t NowUnix() const override { return int64_t(seconds_); }
  void Advance(double seconds) { seconds_ += seconds; }
  void Set(int64_t unixSeconds) { seconds_ = double(unixSeconds); }

 private:
  double seconds_;
};

class SystemClock : public UtcClock {
 public:
  int64_t NowUnix() const override;
};

class HeadlessDevice : public Device {
 public:
  HeadlessDevice(std::string id, std::string language) : id_(std::move(id)), language_(std::move(language)) {}
  std::string UniqueIdentifier() const override { return id_; }
  std::string SystemLanguage() const override { return language_; }
  void Quit() override { quit_ = true; }
  void OpenLink(const std::string& url) override { openedLinks.push_back(url); }
  bool quitRequested() const override { return quit_; }
  // Whether a quit was asked for since the last call: a page, which cannot always close,
  // stays open and may be asked again.
  bool TakeQuitRequest() { return std::exchange(quit_, false); }
  std::vector<std::string> openedLinks;

 private:
  std::string id_, language_;
  bool quit_ = false;
};

// A backend that is not there: every call fails, answered at a later frame.
class OfflineCloud : public CloudClient {
 public:
  explicit OfflineCloud(Poster post) : post_(std::move(post)) {}
  void Invoke(const std::string&, const std::string&, CloudDone done) override { Fail(std::move(done)); }
  void GetItem(const std::string&, const std::string&, CloudDone done) override { Fail(std::move(done)); }
  void PutItem(const std::string&, CloudDone done) override { Fail(std::move(done)); }

 private:
  void Fail(CloudDone done);
  Poster post_;
};

// Holds back or fails backend calls on request, around any real client.
class ScriptedCloud : public CloudClient {
 public:
  ScriptedCloud(CloudClient& inner, Poster post) : inner_(inner), post_(std::move(post)) {}
  void Invoke(const std::string& function, const std::string& payload, CloudDone done) override;
  void GetItem(const std::string& uid, const std::string& ctg, CloudDone done) override;
  void PutItem(const std::string& itemJson, CloudDone done) override;
  void FailNext(int count) { failNext_ += count; }
  // How one chosen call fails: never sent, or carried out by the backend with its answer lost.
  enum class Fault { NotSent, AnswerLost };
  // The call with this 0-based index (counting every call since the start) fails once.
  void FailCall(int index, Fault fault = Fault::NotSent) { failAt_ = index, failAtFault_ = fault; }
  void Hold() { holding_ = true; }
  void Release();
  int calls() const { return calls_; }
  std::vector<std::string> functions;  // every call, in order: a function name, "GetItem", "PutItem"

 private:
  // Counts the call, then fails it or hands it to `forward`; holds the answer if asked.
  void Route(const std::string& what, CloudDone done, const std::function<void(CloudDone)>& forward);

  CloudClient& inner_;
  Poster post_;
  int failNext_ = 0;
  int failAt_ = -1;
  Fault failAtFault_ = Fault::NotSent;
  int calls_ = 0;
  bool holding_ = false;
  std::vector<std::pair<CloudAnswer, std::function<void(const CloudAnswer&)>>> held_;
};

// A sign-in whose outcome the script decides; the account id is stable per name.
class ScriptedSignIn : public SignIn {
 public:
  explicit ScriptedSignIn(std::string platform, Poster post) : platform_(std::move(platform)), post_(std::move(post)) {}
  void Initialize(std::function<void()> done) override;
  bool isInitialized() const override { return initialized_; }
  void LogIn(std::function<void(const SignInResult&)> done) override;
  void LogOut() override { loggedIn_ = false; }
  bool isLoggedIn() const override { return loggedIn_; }
  std::string userId() const override { return loggedIn_ ? account_ : ""; }
  std::string token() const override { return loggedIn_ ? token_ : ""; }

  // What the next LogIn gives: an account, a cancel, or an error.
  std::string nextAccount = "player";
  bool nextCancelled = false;
  std::string nextError;
  // Issues the proof for an account; the verifier on the backend side checks it.
  std::function<std::string(const std::string& account)> issueToken;

 private:
  std::string platform_;
  Poster post_;
  bool initialized_ = false, loggedIn_ = false;
  std::string account_, token_;
};

class RecordingAnalytics : public Analytics {
 public:
  void CheckDependencies(std::function<void(bool)> done) override { done(true); }
  void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override {
    events.push_back({name, parameter, value});
  }
  struct Event {
    std::string name, parameter, value;
  };
  std::vector<Event> events;
};

// Rewarded video whose behaviour the script sets (`ad loaded|never|closed|earned`): closed
// before the reward arrives, never loads, closed without reward, watched to the end.
class ScriptedRewardedVideo : public RewardedVideo {
 public:
  enum class Mode { ClosedBeforeReward, Never, Closed, Earned };
  explicit ScriptedRewardedVideo(Poster post) : post_(std::move(post)) {}
  void Create(const std::string& adUnitId, RewardedVideoEvents events) override;
  void Load() override;
  bool IsLoaded() const override { return loaded_; }
  void Show() override;
  void SetMode(Mode m) { mode_ = m; }
  int shows = 0;

 private:
  Poster post_;
  RewardedVideoEvents events_;
  Mode mode_ = Mode::Earned;
  bool loaded_ = false;
};

class RecordingNotifications : public Notifications {
 public:
  explicit RecordingNotifications(const UtcClock& clock) : clock_(clock) {}
  void CancelAll() override { pending_.clear(), ++cancels; }
  void Schedule(const ScheduledNotification& n, int64_t delaySeconds) override;
  std::vector<ScheduledNotification> pending() const override { return pending_; }
  int cancels = 0;

 private:
  const UtcClock& clock_;
  std::vector<ScheduledNotification> pending_;
};

class RecordingSystemBars : public SystemBars {
 public:
  void HideStatusBar() override { statusBarHidden = true; }
  void SetNavigationBarColor(const std::string& c) override { navigationBarColor = c; }
  bool statusBarHidden = false;
  std::string navigationBarColor;
};

// Debug log lines kept in memory (the latest kLimit of them, so a long session does not
// grow without bound), and optionally echoed to stderr.
class MemoryLog : public DebugLog {
 public:
  explicit MemoryLog(bool echo = false) : echo_(echo) {}
  void Write(LogLevel level, const std::string& line) override;
  static constexpr size_t kLimit = 2000;
  std::vector<std::string> lines;

 private:
  bool echo_;
};

// Remembers what was shared last, as a clipboard would.
class RecordingSharing : public Sharing {
 public:
  void Share(const std::string& text, const std::string&) override { shared = text; }
  std::string shared;
};

// One headless back end of every kind and a Services whose every slot points at them: what
// a test's scene runs on, with the slots the test watches pointed at its own instead.
class HeadlessServices {
 public:
  // `post` hands a call to the scene, for a later frame.
  explicit HeadlessServices(Poster post);
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;
  Services& services() { return services_; }

  RecordingSound sound;
  RecordingMusic music;
  MemorySettingsStore settings;
  MemorySettingsStore stages;
  SeededRandom random;
  ManualClock clock;
  HeadlessDevice device{"headless-device", "en"};
  OfflineCloud cloud;
  ScriptedSignIn facebook, playGames;
  RecordingAnalytics analytics;
  ScriptedRewardedVideo rewardedVideo;
  RecordingNotifications notifications{clock};
  RecordingSystemBars systemBars;
  RecordingSharing sharing;
  MemoryLog log;

 private:
  Services services_;
};

}  // namespace tolvar
