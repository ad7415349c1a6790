#include "platform/headless_services.h"

#include <chrono>
#include <cstdio>

namespace tolvar {

int MemorySettingsStore::GetInt(const std::string& key, int fallback) const {
  auto it = ints_.find(key);
  return it == ints_.end() ? fallback : it->second;
}

std::string MemorySettingsStore::GetString(const std::string& key, const std::string& fallback) const {
  auto it = texts_.find(key);
  return it == texts_.end() ? fallback : it->second;
}

void MemorySettingsStore::SetInt(const std::string& key, int value) {
  // Erasing from the other map keeps a key in one map at most, so the last setter decides its
  // type: after SetInt("a", 1) and SetString("a", "x"), GetInt("a", 7) gives 7.
  texts_.erase(key);
  ints_[key] = value;
}

void MemorySettingsStore::SetString(const std::string& key, const std::string& value) {
  ints_.erase(key);
  texts_[key] = value;
}

void MemorySettingsStore::DeleteKey(const std::string& key) {
  ints_.erase(key);
  texts_.erase(key);
}

int SeededRandom::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  return minInclusive + engine_.Below(maxExclusive - minInclusive);
}

int64_t SystemClock::NowUnix() const {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void OfflineCloud::Fail(CloudDone done) {
  post_([done = std::move(done)] { done(CloudAnswer{false, "", "this program has no backend"}); });
}

void ScriptedCloud::Route(const std::string& what, CloudDone done, const std::function<void(CloudDone)>& forward) {
  // Compared before the count goes up, so index 0 is the first call. The initial -1 matches no
  // call.
  const bool chosen = calls_ == failAt_;
  ++calls_;
  functions.push_back(what);
  // The hold is tested when the answer arrives, not when the call is made, so a Hold() set in
  // between still catches it.
  CloudDone deliver = [this, done = std::move(done)](const CloudAnswer& answer) {
    if (holding_) held_.emplace_back(answer, done);
    else done(answer);
  };
  const CloudAnswer failed{false, "", "the connection failed"};
  // The inner client does the work and its real answer is dropped. The failure is delivered only
  // once that answer comes.
  if (chosen && failAtFault_ == Fault::AnswerLost) {
    forward([deliver, failed](const CloudAnswer&) { deliver(failed); });
    return;
  }
  if (failNext_ > 0 || chosen) {
    // A call picked by index does not use up the FailNext budget: with FailNext(1) and FailCall(0)
    // set at the start, calls 0 and 1 both fail.
    if (!chosen) --failNext_;
    post_([deliver, failed]() { deliver(failed); });
    return;
  }
  forward(std::move(deliver));
}

void ScriptedCloud::Invoke(const std::string& function, const std::string& payload, CloudDone done) {
  // Capturing by reference works because Route runs the forwarder before it returns and does not
  // store it.
  Route(function, std::move(done), [&](CloudDone d) { inner_.Invoke(function, payload, std::move(d)); });
}

void ScriptedCloud::GetItem(const std::string& uid, const std::string& ctg, CloudDone done) {
  Route("GetItem", std::move(done), [&](CloudDone d) { inner_.GetItem(uid, ctg, std::move(d)); });
}

void ScriptedCloud::PutItem(const std::string& itemJson, CloudDone done) {
  Route("PutItem", std::move(done), [&](CloudDone d) { inner_.PutItem(itemJson, std::move(d)); });
}

void ScriptedCloud::Release() {
  // Holding ends and the list is emptied before anything is posted, so a call made from a released
  // callback is not held again. Answers are posted in the order they arrived.
  holding_ = false;
  auto held = std::move(held_);
  held_.clear();
  for (auto& [answer, done] : held) post_([answer = answer, done = done]() { done(answer); });
}

void ScriptedSignIn::Initialize(std::function<void()> done) {
  initialized_ = true;
  if (done) post_(std::move(done));
}

void ScriptedSignIn::LogIn(std::function<void(const SignInResult&)> done) {
  SignInResult r;
  // A cancel wins over an error. Neither setting is reset here, so it applies to later logins too,
  // and an account already logged in stays so.
  if (nextCancelled) {
    r.cancelled = true;
  } else if (!nextError.empty()) {
    r.error = nextError;
  } else {
    r.ok = true;
    // The platform prefix keeps equal names apart: "facebook:player" and "playgames:player" are
    // different accounts.
    r.userId = platform_ + ":" + nextAccount;
    r.token = issueToken ? issueToken(r.userId) : r.userId;
    loggedIn_ = true;
    account_ = r.userId;
    token_ = r.token;
  }
  post_([done = std::move(done), r]() { done(r); });
}

void ScriptedRewardedVideo::Create(const std::string&, RewardedVideoEvents events) { events_ = std::move(events); }

void ScriptedRewardedVideo::Load() {
  // The loaded state changes at once, while the event that reports it is only posted.
  loaded_ = mode_ != Mode::Never;
  auto& e = loaded_ ? events_.loaded : events_.failedToLoad;
  if (e) post_(e);
}

void ScriptedRewardedVideo::Show() {
  ++shows;
  if (!loaded_) {
    if (events_.failedToShow) post_(events_.failedToShow);
    return;
  }
  // One load serves one show; showing again needs another Load().
  loaded_ = false;
  if (events_.opening) post_(events_.opening);
  if (mode_ == Mode::Earned && events_.earnedReward) post_(events_.earnedReward);
  if (events_.closed) post_(events_.closed);
  // The reward is posted after the close here, but before it in Earned mode, so a listener can be
  // tried with both orders. Closed mode posts no reward.
  if (mode_ == Mode::ClosedBeforeReward && events_.earnedReward) post_(events_.earnedReward);
}

void RecordingNotifications::Schedule(const ScheduledNotification& n, int64_t delaySeconds) {
  ScheduledNotification copy = n;
  // The fire time is fixed now and replaces any the caller set: at clock 1000, a delay of 60 gives
  // 1060.
  copy.fireAtUnix = clock_.NowUnix() + delaySeconds;
  pending_.push_back(copy);
}

void MemoryLog::Write(LogLevel level, const std::string& line) {
  const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
  // A full log drops its older half in one go, so 2000 lines become 1000 before the new one is
  // added. This avoids shifting the whole vector on every write.
  if (lines.size() >= kLimit) lines.erase(lines.begin(), lines.begin() + kLimit / 2);
  lines.push_back(prefix + line);
  if (echo_) std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

HeadlessServices::HeadlessServices(Poster post)
    : cloud(post), facebook("facebook", post), playGames("playgames", post), rewardedVideo(post) {
  services_ = Services{.sound = &sound,
                       .music = &music,
                       .settings = &settings,
                       .stages = &stages,
                       .random = &random,
                       .clock = &clock,
                       .device = &device,
                       .cloud = &cloud,
                       .facebook = &facebook,
                       .playGames = &playGames,
                       .analytics = &analytics,
                       .rewardedVideo = &rewardedVideo,
                       .notifications = &notifications,
                       .systemBars = &systemBars,
                       .sharing = &sharing,
                       .log = &log,
                       .loadScene = [this](int sceneIndex) {
                         log.Write(LogLevel::Error, "this program cannot switch to scene " + std::to_string(sceneIndex));
                       }};
}

}  // namespace tolvar
