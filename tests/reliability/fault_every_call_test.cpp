// One scripted session of the whole game (start-up, three first clears through level
// selection, the ranking screen, the start signal and the solution, a nickname change), run
// once without faults and then once per cloud call with that one call failing. After Retry
// the player's record, records and rankings must equal the fault-free run's; after Close
// only what the dialog said is lost may be lost, and nothing may be counted twice.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "harness/game_driver.h"
#include "backend/backend.h"
#include "game/game_manager.h"
#include "platform/temporary_folder.h"
#include "records/play_proof.h"
#include "records/stages.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Fault = ScriptedCloud::Fault;
using Choice = GameDriver::DialogChoice;

constexpr int kClears = 3;
constexpr const char* kDeviceId = "fault-device";
constexpr const char* kNewNick = "FaultTester";

// Times travel as text and as single-precision numbers; the same time compares equal.
bool SameTime(float a, float b) { return std::fabs(a - b) < 1e-4f; }
bool SameTime(const std::optional<float>& a, const std::optional<float>& b) {
  return a.has_value() == b.has_value() && (!a || SameTime(*a, *b));
}

struct Board {
  std::optional<float> record;       // the record item's time
  std::vector<RankedEntry> top;      // the ranking
  bool operator==(const Board& o) const {
    if (!SameTime(record, o.record) || top.size() != o.top.size()) return false;
    for (size_t i = 0; i < top.size(); ++i)
      if (top[i].uid != o.top[i].uid || top[i].nick != o.top[i].nick || !SameTime(top[i].score, o.top[i].score))
        return false;
    return true;
  }
};

// What the backend keeps of the player: the profile (without the refill time, which follows
// the clock) and the first boards.
struct Table {
  json profile;
  std::vector<Board> boards;
};

std::string Describe(const Board& b) {
  std::string s = "record " + (b.record ? std::to_string(*b.record) : std::string("none")) + ", ranking [";
  for (const RankedEntry& e : b.top) s += e.uid + " " + e.nick + " " + std::to_string(e.score) + "; ";
  return s + "]";
}

Table ReadTable(GameApp& app) {
  Table t;
  t.profile = json::object();
  if (auto item = app.store().GetItem(kDeviceId, PROFILE_CTG)) {
    t.profile = json::parse(item->attributes);
    t.profile.erase("hdt");
  }
  for (int stage = 1; stage <= kClears; ++stage) {
    const std::string board = BoardName(stage);
    Board b;
    if (auto item = app.store().GetItem(kDeviceId, board)) b.record = json::parse(item->attributes).value("scr", -1.f);
    b.top = app.store().Top(board, 10);
    t.boards.push_back(b);
  }
  return t;
}

struct Session {
  std::string failure;              // empty when the session ran to its end (or quit)
  bool quit = false;
  int calls = 0;
  std::vector<std::string> functions;
  std::vector<std::string> dialogs;  // messages of the error dialogs, in order
  std::vector<json> afterClear;      // the profile once clear n's save was acknowledged (n from 0)
  bool nickChanged = false;          // the game shows the new nickname
  Entity::User user;                 // the record in memory at the end
  Table table;
};

struct FaultPlan {
  int call = -1;  // none
  Fault fault = Fault::NotSent;
  Choice choice = Choice::Retry;
};

bool ChangeNick(GameDriver& d, std::string& why) {
  GameManager& gm = GameDriver::gm();
  GameObject& root = d.app().scene().root();
  if (!d.Tap(root.Find("Menu/GameObject/LevelSelection/Header/Back"), why)) return (why = "back to main: " + why, false);
  if (!d.Tap(root.Find("SettingButton/Button"), why)) return (why = "settings: " + why, false);
  if (!d.RunUntil([&] { return GameDriver::IsVisible(gm.settingUi); }, 2)) return (why = "no settings panel", false);
  if (!d.Tap(gm.settingUi->Find("GameObject/Panel/ChangeName"), why)) return (why = "change name: " + why, false);
  GameObject* field = gm.nameChangeUi->Find("GameObject/Panel/InputField");
  if (!field || !field->Get<InputField>()) return (why = "no nickname field", false);
  field->Get<InputField>()->text = kNewNick;
  GameObject* confirm = gm.nameChangeUi->Find("GameObject/Panel/ChangeName");
  if (!d.Tap(confirm, why)) return (why = "confirm: " + why, false);
  // The panel closes after an accepted change or a closed error dialog; a refusal leaves it
  // open with its buttons back, and the player closes it.
  const bool settled = d.RunUntil(
      [&] { return !GameDriver::IsVisible(gm.nameChangeUi) || d.WhyNotClickable(confirm).empty(); }, 15);
  if (!settled) return (why = "the nickname change did not finish", false);
  if (GameDriver::IsVisible(gm.nameChangeUi) && !d.Tap(gm.nameChangeUi->Find("GameObject/Panel/Close"), why))
    return (why = "close the name change: " + why, false);
  if (!d.Tap(gm.settingUi->Find("GameObject/Panel/Close"), why)) return (why = "close settings: " + why, false);
  d.Wait(1);
  return true;
}

Session RunSession(const FaultPlan& plan) {
  Session s;
  const TemporaryFolder folder("tolvar-fault");
  GameOptions options;
  options.dataDir = folder.path();
  options.deviceId = kDeviceId;
  options.clockStart = 1767225600;
  GameApp app(options);
  std::string why;
  if (!app.Open(why)) return (s.failure = "open: " + why, s);
  app.services().settings->SetInt("isPlayTutorial", 1);
  if (plan.call >= 0) app.cloud().FailCall(plan.call, plan.fault);
  if (!app.LoadScene(why)) return (s.failure = "scene: " + why, s);

  GameDriver d(app);
  bool closedOnce = false;
  d.onNetworkError = [&](const std::string& message) {
    s.dialogs.push_back(message);
    const bool close = plan.choice == Choice::Close && !closedOnce;
    closedOnce = closedOnce || close;
    return close ? Choice::Close : Choice::Retry;
  };
  auto finish = [&](std::string failure) {
    s.quit = d.quit();
    if (!s.quit) s.failure = std::move(failure);
    s.calls = app.cloud().calls();
    s.functions = app.cloud().functions;
    if (GameManager::_instance) s.user = GameDriver::gm().user;
    s.table = ReadTable(app);
    return s;
  };

  if (!d.ReachMenu(why)) return finish(why);
  s.afterClear.push_back(ReadTable(app).profile);
  // The next stage to play is the one the progress opens; a given-up clear is played again.
  for (int attempt = 0; GameDriver::gm().user.pgs < kClears && attempt < 2 * kClears; ++attempt) {
    const int stage = GameDriver::gm().user.pgs;
    if (!d.OpenRanking(stage, why) || !d.StartPlay(why) || !d.Solve(why) || !d.WaitForClear(why) ||
        !d.LeaveClear(why))
      return finish("stage " + std::to_string(stage + 1) + ": " + why);
    if (d.lastClearSaved()) s.afterClear.push_back(ReadTable(app).profile);
  }
  if (GameDriver::gm().user.pgs < kClears) return finish("the clears did not reach stage " + std::to_string(kClears));
  if (!ChangeNick(d, why)) return finish("nickname: " + why);
  s.nickChanged = GameDriver::gm().user.nick == kNewNick;
  d.Wait(2);
  return finish("");
}

// Only the fields a clear or a purchase moves, for comparing with the state after n clears.
json Progress(json profile) {
  profile.erase("nick");
  profile.erase("isNkCg");
  return profile;
}

class FaultEveryCall : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    clean_ = new Session(RunSession({}));
  }
  static void TearDownTestSuite() {
    delete clean_;
    clean_ = nullptr;
  }
  static Session* clean_;
};
Session* FaultEveryCall::clean_ = nullptr;

TEST_F(FaultEveryCall, FaultFreeSessionClearsThreeStagesAndRenames) {
  const Session& c = *clean_;
  ASSERT_EQ(c.failure, "");
  ASSERT_FALSE(c.quit);
  EXPECT_TRUE(c.dialogs.empty());
  EXPECT_EQ(c.table.profile.value("pgs", 0), kClears);
  EXPECT_EQ(c.table.profile.value("nick", ""), kNewNick);
  EXPECT_EQ(c.table.profile.value("life", 0), GameManager::MAX_LIFE);
  ASSERT_EQ(c.afterClear.size(), static_cast<size_t>(kClears + 1));
  for (const Board& b : c.table.boards) {
    ASSERT_TRUE(b.record) << "every clear was a new best";
    ASSERT_EQ(b.top.size(), 1u);
    EXPECT_TRUE(SameTime(b.top[0].score, *b.record));
    EXPECT_EQ(b.top[0].nick, kNewNick);
  }
  // Every first clear paid its reward once.
  EXPECT_GT(c.table.profile.value("coin", 0), c.afterClear[0].value("coin", 0));
  std::printf("fault-free session: %d cloud calls:", c.calls);
  for (const std::string& f : c.functions) std::printf(" %s", f.c_str());
  std::printf("\n");
}

// What differs from the expectation, one line each; empty when the run holds.
class Problems {
 public:
  template <class A, class B>
  void Equal(const A& got, const B& wanted, const std::string& what) {
    if (!(got == wanted)) Add(what);
  }
  void Add(const std::string& line) { text_ += "  " + line + "\n"; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The board (from 0) of the play whose start report is this call, if it is one. Such a
// report only logs a failure: that play's time is then kept for the player alone, off the
// board's ranking.
std::optional<size_t> StartReportBoard(const Session& clean, int call) {
  const auto at = clean.functions.begin() + call;
  if (*at != FUNCTION_PLAY_START) return std::nullopt;
  return static_cast<size_t>(std::count(clean.functions.begin(), at, std::string(FUNCTION_PLAY_START)));
}

// The calls after an accepted nickname change (the cache report and the leaderboard) only
// log a failure: the change is already made, and nothing is sent again. So does a start report.
bool OnlyLogged(const Session& clean, int call) {
  const auto change = std::find(clean.functions.begin(), clean.functions.end(), "tolvar-user-name-change");
  return StartReportBoard(clean, call) || (change != clean.functions.end() && call > change - clean.functions.begin());
}

std::string SameAsClean(const Session& run, const Session& clean, int call, Fault fault = Fault::NotSent) {
  Problems p;
  if (!run.failure.empty()) p.Add("the session stopped: " + run.failure);
  if (run.quit) p.Add("the game quit");
  const bool logged = OnlyLogged(clean, call);
  p.Equal(run.dialogs.size(), logged ? 0u : 1u, "dialogs: " + std::to_string(run.dialogs.size()));
  p.Equal(run.calls, clean.calls + (logged ? 0 : 1), "calls: " + std::to_string(run.calls));
  p.Equal(run.table.profile, clean.table.profile, "profile " + run.table.profile.dump() + " instead of " + clean.table.profile.dump());
  // A start report whose answer alone was lost reached the backend.
  const std::optional<size_t> unstarted = fault == Fault::NotSent ? StartReportBoard(clean, call) : std::nullopt;
  for (size_t b = 0; b < clean.table.boards.size(); ++b) {
    const Board wanted = b == unstarted ? Board{clean.table.boards[b].record, {}} : clean.table.boards[b];
    p.Equal(run.table.boards[b], wanted,
            "board lb" + std::to_string(b + 1) + ": " + Describe(run.table.boards[b]) + " instead of " + Describe(wanted));
  }
  p.Equal(run.user.coin, clean.user.coin, "coins in memory " + std::to_string(run.user.coin));
  p.Equal(run.user.star, clean.user.star, "stars in memory " + std::to_string(run.user.star));
  p.Equal(run.user.pgs, clean.user.pgs, "progress in memory " + std::to_string(run.user.pgs));
  p.Equal(run.user.grd, clean.user.grd, "grades in memory " + run.user.grd);
  p.Equal(run.user.nick, clean.user.nick, "nickname in memory " + run.user.nick);
  return p.text();
}

std::string LosesOnlyWhatTheDialogSays(const Session& run, const Session& clean, int call) {
  if (OnlyLogged(clean, call)) return SameAsClean(run, clean, call);
  Problems p;
  if (!run.failure.empty()) p.Add("the session stopped: " + run.failure);
  if (run.dialogs.empty()) {
    p.Add("no error dialog");
    return p.text();
  }
  const std::string& message = run.dialogs.front();
  const bool load = message.rfind("Failed to get", 0) == 0;
  const bool nick = message.rfind("Failed to change user nickname", 0) == 0;
  p.Equal(run.quit, load, "Close quits after a failed load, and only then (" + message + ")");

  // The backend keeps the fault-free profile after as many clears as it holds, so nothing
  // was counted twice; and it holds every clear whose save the game acknowledged.
  if (run.table.profile.empty()) {
    // Start-up quit before the backend made the player: nothing was ever saved.
    if (!run.quit || run.afterClear.size() > 0) p.Add("the player record is gone");
    return p.text();
  }
  const int savedClears = run.table.profile.value("pgs", 0);
  if (savedClears > kClears || savedClears + 1 < static_cast<int>(run.afterClear.size())) {
    p.Add(std::to_string(savedClears) + " clears saved, " + std::to_string(run.afterClear.size() - 1) + " acknowledged");
    return p.text();
  }
  const json& wanted = clean.afterClear[static_cast<size_t>(savedClears)];
  p.Equal(Progress(run.table.profile), Progress(wanted),
          "profile " + run.table.profile.dump() + " instead of " + wanted.dump());
  if (!load) {
    // The session plays a given-up clear again, so only its last save may be missing.
    const bool lastSaveGivenUp = message.rfind("Failed to save user info", 0) == 0 && savedClears == kClears - 1;
    p.Equal(savedClears, lastSaveGivenUp ? kClears - 1 : kClears, std::to_string(savedClears) + " clears saved");
    const std::string nickWanted = nick ? clean.afterClear[0].value("nick", "") : kNewNick;
    p.Equal(run.table.profile.value("nick", ""), nickWanted, "nickname " + run.table.profile.value("nick", ""));
    p.Equal(run.nickChanged, !nick, "the game shows the nickname it kept");
  }
  for (size_t b = 0; b < clean.table.boards.size(); ++b) {
    // Either as in the fault-free run or, beyond the saved progress, untouched (after a
    // quit); never a second entry or another time.
    const Board& got = run.table.boards[b];
    const Board& ref = clean.table.boards[b];
    const bool untouched = !got.record && got.top.empty();
    const bool same = SameTime(got.record, ref.record) && got.top.size() == 1 && SameTime(got.top[0].score, ref.top[0].score) &&
                      got.top[0].uid == kDeviceId;
    if (!same && !(untouched && static_cast<int>(b) >= savedClears))
      p.Add("board lb" + std::to_string(b + 1) + ": " + Describe(got));
  }
  return p.text();
}

TEST_F(FaultEveryCall, RetryAtEveryCallEndsAsWithoutFaults) {
  const Session& clean = *clean_;
  ASSERT_EQ(clean.failure, "");
  int tried = 0, passed = 0;
  for (const Fault fault : {Fault::NotSent, Fault::AnswerLost}) {
    for (int k = 0; k < clean.calls; ++k) {
      const std::string where = std::string(fault == Fault::NotSent ? "not sent" : "answer lost") + ": call " +
                                std::to_string(k) + " (" + clean.functions[static_cast<size_t>(k)] + ")";
      const std::string problems = SameAsClean(RunSession({k, fault, Choice::Retry}), clean, k, fault);
      ++tried;
      passed += problems.empty();
      EXPECT_EQ(problems, "") << where;
    }
  }
  std::printf("retry: %d fault points tried, %d passed\n", tried, passed);
}

TEST_F(FaultEveryCall, CloseAtEveryCallLosesOnlyWhatTheDialogSays) {
  const Session& clean = *clean_;
  ASSERT_EQ(clean.failure, "");
  int tried = 0, passed = 0;
  for (int k = 0; k < clean.calls; ++k) {
    const std::string where = "call " + std::to_string(k) + " (" + clean.functions[static_cast<size_t>(k)] + ")";
    const std::string problems = LosesOnlyWhatTheDialogSays(RunSession({k, Fault::NotSent, Choice::Close}), clean, k);
    ++tried;
    passed += problems.empty();
    EXPECT_EQ(problems, "") << where;
  }
  std::printf("close: %d fault points tried, %d passed\n", tried, passed);
}

}  // namespace
}  // namespace tolvar
