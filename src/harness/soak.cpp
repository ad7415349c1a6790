#include "harness/soak.h"

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "harness/game_driver.h"
#include "harness/playtest_game.h"
#include "backend/backend.h"
#include "backend/sqlite_store.h"
#include "board/all_levels.h"
#include "board/level.h"
#include "board/power_up.h"
#include "board/tile.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "records/stages.h"
#include "platform/file_settings_store.h"
#include "platform/temporary_folder.h"

namespace tolvar {

namespace {

namespace fs = std::filesystem;
using Choice = GameDriver::DialogChoice;

constexpr std::int64_t kClockStart = 1767225600;
constexpr const char* kDeviceId = "soak-device";
constexpr int kDaySeconds = 86400;
constexpr int kProgressEvery = 20;
constexpr int kPlaysPerStage = 8;  // attempts per stage before the run counts as stuck

struct Figures {
  int cleared = 0, plays = 0, faults = 0, dialogs = 0, closed = 0, restarts = 0, leaves = 0, timeOuts = 0,
      extensions = 0, restartsAfterFailure = 0, powerUps = 0, purchases = 0, livesBought = 0, waitsForLives = 0,
      dailyRewards = 0;
};

class Soak {
 public:
  Soak(const SoakOptions& options, std::ostream& out) : options_(options), out_(out), random_(options.seed) {}
  int Run();

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  int Pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
  GameManager& gm() { return GameDriver::gm(); }
  GameDriver& d() { return *driver_; }

  bool Boot();
  void Close();
  bool Violated(const std::string& what) {
    if (violation_.empty()) violation_ = what;
    return false;
  }
  // A flow that cannot go on; not a fault when the game quit (a failed load closed), which
  // the run answers by starting the game again.
  bool Stuck(const std::string& why) {
    if (driver_ && d().quit()) return true;
    return Violated("the game did not follow: " + why);
  }
  void CheckMemory();
  bool CheckTable();
  bool PlayNext();
  bool StartFromRanking(bool& started);
  bool WaitForLives();
  bool Leave();
  bool TimeOut(bool& goOn);
  bool UsePowerUp();
  bool FinishClear();
  bool ClaimDailyReward();
  bool CheckFilesAtEnd();
  Choice AnswerDialog(const std::string& message);

  SoakOptions options_;
  std::ostream& out_;
  std::mt19937 random_;
  Figures f_;
  std::unique_ptr<GameApp> app_;
  std::unique_ptr<GameDriver> driver_;
  std::int64_t clock_ = kClockStart;
  std::string violation_;
  int savedPgs_ = 0;       // progress the game said was saved
  int memoryPgs_ = 0;      // the most progress seen in memory since the last start
  int tablePgs_ = 0;       // the most progress seen in the table
  int dailyClaimedDay_ = -1;
};

bool Soak::Boot() {
  GameOptions game;
  game.dataDir = options_.dataDir;
  game.assetsDir = options_.assetsDir;
  game.deviceId = kDeviceId;
  game.seed = options_.seed;
  game.clockStart = clock_;
  app_ = std::make_unique<GameApp>(game);
  std::string why;
  if (!app_->Open(why)) return Violated("the game did not open: " + why);
  if (f_.plays == 0 && f_.restarts == 0) {
    app_->services().settings->SetInt("isPlayTutorial", 1);
    // Fixed grades on every seventh board, so that its clock can run out.
    for (int stage = 7; stage <= options_.stages; stage += 7)
      app_->backend().SetThresholds(stage, {10, 20, 30, 40});
  }
  if (!app_->LoadScene(why)) return Violated("the scene did not load: " + why);
  driver_ = std::make_unique<GameDriver>(*app_);
  driver_->onNetworkError = [this](const std::string& message) { return AnswerDialog(message); };
  driver_->afterFrame = [this] { CheckMemory(); };
  memoryPgs_ = 0;
  if (!d().ReachMenu(why)) {
    if (d().quit()) {  // Close on a failed start-up: the player starts the game again
      Close();
      ++f_.restarts;
      return Boot();
    }
    return Stuck(why);
  }
  if (gm().user.pgs < savedPgs_)
    return Violated("progress " + std::to_string(savedPgs_) + " was saved, the game starts at " +
                    std::to_string(gm().user.pgs));
  return violation_.empty();
}

void Soak::Close() {
  if (app_ && app_->manualClock()) clock_ = app_->manualClock()->NowUnix();
  driver_.reset();
  app_.reset();
}

Choice Soak::AnswerDialog(const std::string& message) {
  ++f_.dialogs;
  const bool load = message.rfind("Failed to get", 0) == 0;
  // Giving up a save only where the game offers it as losing the result: on a clear popup.
  const bool onClear = GameDriver::IsVisible(gm().winPanel) || GameDriver::IsVisible(gm().themeClear);
  const bool close = load ? Chance(0.15) : onClear && Chance(0.3);
  f_.closed += close;
  return close ? Choice::Close : Choice::Retry;
}

void Soak::CheckMemory() {
  if (!violation_.empty() || !GameManager::_instance || !gm().isIntroLoadingComplete) return;
  const Entity::User& u = gm().user;
  if (u.coin < 0) Violated("coins went negative: " + std::to_string(u.coin));
  for (const auto& [name, count] : {std::pair{"hammers", u.ham}, {"clocks", u.clk}, {"swaps", u.swt}, {"mixes", u.mix}})
    if (count < 0) Violated(std::string(name) + " went negative: " + std::to_string(count));
  if (u.life < 0 || u.life > GameManager::MAX_LIFE) Violated("lives outside 0 to 5: " + std::to_string(u.life));
  if (u.pgs < memoryPgs_)
    Violated("progress went back from " + std::to_string(memoryPgs_) + " to " + std::to_string(u.pgs));
  memoryPgs_ = std::max(memoryPgs_, u.pgs);
}

bool Soak::CheckTable() {
  const auto item = app_->store().GetItem(kDeviceId, PROFILE_CTG);
  if (!item) return Violated("the player record is missing from the table");
  const auto profile = nlohmann::json::parse(item->attributes, nullptr, false);
  if (!profile.is_object()) return Violated("the stored player record is not a JSON object");
  const int pgs = profile.value("pgs", -1), life = profile.value("life", -1), coin = profile.value("coin", -1);
  if (pgs < savedPgs_)
    return Violated("the table holds progress " + std::to_string(pgs) + " after " + std::to_string(savedPgs_) +
                    " was saved");
  if (pgs < tablePgs_) return Violated("the table's progress went back from " + std::to_string(tablePgs_));
  tablePgs_ = pgs;
  if (coin < 0) return Violated("the table holds " + std::to_string(coin) + " coins");
  if (life < 0 || life > GameManager::MAX_LIFE) return Violated("the table holds " + std::to_string(life) + " lives");
  return true;
}

bool Soak::WaitForLives() {
  GameObject* popup = gm().outOfLifeUi;
  std::string why;
  if (gm().user.coin >= GameManager::LIFE_FULL_PRICE && Chance(0.5)) {
    ++f_.livesBought;
    if (!d().Tap(Under(popup, "Container/Buy full"), why)) return Stuck("buy lives: " + why);
    return true;
  }
  // Close, and come back when the clock has given a life back.
  ++f_.waitsForLives;
  if (!d().Tap(Under(popup, "Container/Close"), why)) return Stuck("close the out-of-lives popup: " + why);
  if (!d().Tap(Under(gm().rankingUi, "Area/Close"), why)) return Stuck("close the ranking: " + why);
  app_->manualClock()->Advance(GameManager::LIFE_REWARD_TIME);
  if (!d().RunUntil([&] { return gm().user.life > 0; }, 3)) return Stuck("no life came back after 30 minutes");
  return true;
}

bool Soak::StartFromRanking(bool& started) {
  std::string why;
  if (!d().StartPlay(why) && !GameDriver::IsVisible(gm().outOfLifeUi)) return Stuck(why);
  started = !GameDriver::IsVisible(gm().outOfLifeUi);
  return true;
}

bool Soak::Leave() {
  ++f_.leaves;
  std::string why;
  const int lives = gm().user.life;
  if (!d().Tap(app_->scene().root().Find("Game/Top/Pause"), why)) return Stuck("pause: " + why);
  if (!d().Tap(Under(gm().pauseMenu, "bg/Menu"), why)) return Stuck("leave: " + why);
  if (!d().Tap(Under(gm().lostLifeUi, "bg/Confirm"), why)) return Stuck("confirm leaving: " + why);
  if (!d().RunUntil([&] { return d().AtLevelSelection(); }, 60)) return Stuck("leaving did not reach level selection");
  if (gm().user.life != lives - 1) return Violated("leaving a stage with " + std::to_string(lives) + " lives left " +
                                                   std::to_string(gm().user.life));
  return true;
}

// Waits out the clock; then buys the extension, restarts after the failure, or goes back.
bool Soak::TimeOut(bool& goOn) {
  ++f_.timeOuts;
  std::string why;
  GameManager& g = gm();
  if (!d().RunUntil([&] { return GameDriver::IsVisible(g.gameExtentionUi); }, g.finalRecord + 10))
    return Stuck("no time-out offer after the final record of " + std::to_string(g.finalRecord) + " s");
  goOn = true;
  if (g.user.coin >= GameManager::GAME_EXTENTION_REQUIRE_COIN_AMOUNT && Chance(0.5)) {
    ++f_.extensions;
    const int coins = g.user.coin;
    if (!d().Tap(Under(g.gameExtentionUi, "Frame/Container/KeepPlaying"), why)) return Stuck("extension: " + why);
    if (g.user.coin != coins - GameManager::GAME_EXTENTION_REQUIRE_COIN_AMOUNT)
      return Violated("the extension cost " + std::to_string(coins - g.user.coin) + " coins");
    return d().RunUntil([&] { return g.isReady; }, 2) || Stuck("the play did not go on after the extension");
  }
  const int lives = g.user.life;
  if (!d().Tap(Under(g.gameExtentionUi, "Frame/Close"), why)) return Stuck("refuse the extension: " + why);
  if (!d().RunUntil([&] { return GameDriver::IsVisible(g.failedPanel); }, 2)) return Stuck("no failure popup");
  if (g.user.life != lives - 1) return Violated("a failure with " + std::to_string(lives) + " lives left " +
                                                std::to_string(g.user.life));
  if (g.user.life > 0 && Chance(0.5)) {
    ++f_.restartsAfterFailure;
    if (!d().Tap(Under(g.failedPanel, "Frame/Container/RestartGame"), why)) return Stuck("restart: " + why);
    return d().RunUntil([&] { return g.isReady && g.isStart; }, 10) || Stuck("the restarted stage did not start");
  }
  goOn = false;
  if (!d().Tap(Under(g.failedPanel, "Frame/BackToMenuBtn"), why)) return Stuck("back after a failure: " + why);
  return d().RunUntil([&] { return d().AtLevelSelection(); }, 60) || Stuck("did not get back after a failure");
}

bool Soak::UsePowerUp() {
  // The clock gives time back; the mix shuffles, and the solver then searches the new board,
  // which stays quick on boards of few blocks.
  const Level* board = AllLevels::_instance->currentLevel;
  bool teleports = false;  // a shuffle may put a block on a teleport end, where the solver cannot start
  for (int r = 0; board && r < board->rowCount; ++r)
    for (int c = 0; c < board->columnCount; ++c)
      teleports = teleports || board->TileAt({r, c}).defaultValue.find_first_of("[]") != std::string::npos;
  const bool mix = board && !teleports && board->letters.size() <= 5 && Chance(0.5);
  ObjectLookup button = FindPowerUpTarget(app_->scene(), mix ? "MIX" : "CLOCK");
  if (!button.object) return Stuck("no power-up button: " + button.missing + button.error);
  ++f_.powerUps;
  std::string why;
  if (!d().Tap(button.object, why)) return Stuck("power-up: " + why);
  if (GameDriver::IsVisible(gm().boosterShop)) {
    GameObject* page = Under(gm().boosterShop, mix ? "GameObject/Panel/Mix/BuyButton" : "GameObject/Panel/Clock/BuyButton");
    if (Chance(0.7)) {
      ++f_.purchases;
      if (!d().Tap(page, why)) return Stuck("buy a power-up: " + why);
    }
    if (!d().Tap(Under(gm().boosterShop, "GameObject/Panel/Close"), why)) return Stuck("close the shop: " + why);
  }
  return d().RunUntil([] { return !AllLevels::_instance->currentLevel || AllLevels::_instance->currentLevel->IsAtRest(); }, 5) ||
         Stuck("the board did not come to rest after a power-up");
}

bool Soak::FinishClear() {
  std::string why;
  const int levelNum = gm().GetCurrentLevelNum();
  if (!d().Solve(why)) return Stuck("stage " + std::to_string(levelNum) + ": " + why);
  if (!d().WaitForClear(why)) return Stuck(why);
  const float time = gm().gameTime;
  if (!d().LeaveClear(why)) {
    if (d().quit()) return true;  // a failed reload closed: the caller starts the game again
    return Stuck(why);
  }
  if (!d().lastClearSaved()) return true;
  savedPgs_ = std::max(savedPgs_, gm().user.pgs);
  // Every acknowledged clear stands on the player's board, at its time or better: on the
  // ranking when the backend believes it, kept for the player when not (a mix's draw is the
  // device's own, so no play with one proves its time).
  const InvokeRequest request = Func::GetLeaderBoardRequest(kDeviceId, gm().user.nick);
  const Answer board = app_->backend().Invoke(app_->caller(), request.functionName, request.payload);
  const nlohmann::json own = board.ok() ? nlohmann::json::parse(board.body)["stageList"][levelNum - 1]["my"] : nullptr;
  if (!board.ok() || own["rank"] == "") return Violated("stage " + std::to_string(levelNum) + " was saved but is not on its board");
  if (own["score"].get<float>() > time + 1e-3f)
    return Violated("stage " + std::to_string(levelNum) + " stands at " + own["score"].dump() + " s after a clear in " +
                    std::to_string(time) + " s");
  return true;
}

bool Soak::ClaimDailyReward() {
  std::string why;
  GameObject& root = app_->scene().root();
  if (GameDriver::IsVisible(gm().levelSelectionUi) &&
      !d().Tap(root.Find("Menu/GameObject/LevelSelection/Header/Back"), why))
    return Stuck("back to main: " + why);
  if (!d().Tap(root.Find("Menu/GameObject/BOTTOM/Daily/Button"), why)) return Stuck("daily reward: " + why);
  GameObject* popup = gm().dailyRewardUi;
  if (GameObject* get = Under(popup, "Container/Get"); d().WhyNotClickable(get).empty()) {
    ++f_.dailyRewards;
    if (!d().Tap(get, why)) return Stuck("claim the daily reward: " + why);
    if (GameObject* final = root.Find("DailyFinal"); GameDriver::IsVisible(final) && !d().Tap(Under(final, "Container/Close"), why))
      return Stuck("close the final reward: " + why);
  }
  if (GameDriver::IsVisible(popup) && !d().Tap(Under(popup, "Container/Close"), why)) return Stuck("close the daily reward: " + why);
  d().Wait(0.5);
  return true;
}

// One attempt at the next stage, from level selection back to it.
bool Soak::PlayNext() {
  ++f_.plays;
  std::string why;
  const int stage = gm().user.pgs;
  // A fault at one of the next few calls, not sent or its answer lost.
  if (Chance(0.2)) {
    ++f_.faults;
    app_->cloud().FailCall(app_->cloud().calls() + Pick(4),
                           Chance(0.5) ? ScriptedCloud::Fault::NotSent : ScriptedCloud::Fault::AnswerLost);
  }
  if (!d().OpenRanking(stage, why)) return Stuck("stage " + std::to_string(stage + 1) + ": " + why);
  bool started = false;
  if (!StartFromRanking(started)) return false;
  if (!started) return WaitForLives();
  if (Chance(0.05)) return Leave();
  // Only a board with four thresholds ends the play when its final record passes.
  if (gm().nowStage.std.size() >= 4 && gm().finalRecord < 400 && Chance(0.3)) {
    bool goOn = false;
    if (!TimeOut(goOn)) return false;
    if (!goOn) return true;
  }
  if (Chance(0.15) && !UsePowerUp()) return false;
  return FinishClear();
}

bool Soak::CheckFilesAtEnd() {
  Close();
  int reports = 0;
  std::string firstReport;
  FileSettingsStore settings(options_.dataDir, [&](const std::string& line) {
    if (reports++ == 0) firstReport = line;
  });
  if (reports) return Violated("the settings file does not read back: " + firstReport);
  if (settings.GetString("leaderBoard", "").empty()) return Violated("the settings file lost the leaderboard copy");
  try {
    SqliteStore table(options_.dataDir / "tolvar.db");
    const auto item = table.GetItem(kDeviceId, PROFILE_CTG);
    if (!item || !nlohmann::json::parse(item->attributes, nullptr, false).is_object())
      return Violated("the table's player record does not read back");
  } catch (const std::exception& e) {
    return Violated(std::string("the table does not open again: ") + e.what());
  }
  // And the game starts again on them, with every saved stage.
  if (!Boot()) return false;
  if (gm().user.pgs < savedPgs_) return Violated("the restarted game lost saved progress");
  Close();
  return true;
}

int Soak::Run() {
  const auto started = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
  const double clockStep = double(options_.days) * kDaySeconds / std::max(1, options_.stages);
  bool ok = Boot();
  int lastReported = 0;
  while (ok && gm().user.pgs < options_.stages) {
    const int before = gm().user.pgs;
    if (f_.plays > kPlaysPerStage * (options_.stages + 1)) {
      ok = Stuck("stage " + std::to_string(before + 1) + " was not cleared in many plays");
      break;
    }
    ok = PlayNext() && violation_.empty();
    if (ok && d().quit()) {
      Close();
      ++f_.restarts;
      ok = Boot();
    }
    if (!ok) break;
    ok = CheckTable() && violation_.empty();
    f_.cleared = std::max(f_.cleared, gm().user.pgs);
    if (gm().user.pgs > before) app_->manualClock()->Advance(clockStep);
    const int day = static_cast<int>((app_->manualClock()->NowUnix() - kClockStart) / kDaySeconds);
    if (ok && day > dailyClaimedDay_) {
      dailyClaimedDay_ = day;
      ok = ClaimDailyReward();
    }
    if (f_.cleared / kProgressEvery > lastReported / kProgressEvery) {
      lastReported = f_.cleared;
      out_ << "soak: " << f_.cleared << "/" << options_.stages << " stages cleared, " << f_.plays << " plays, "
           << f_.faults << " cloud faults, " << f_.restarts << " restarts, day " << day << ", " << gm().user.coin
           << " coins, " << seconds() << " s" << std::endl;
    }
  }
  if (ok) ok = CheckFilesAtEnd();
  const double days = double(clock_ - kClockStart) / kDaySeconds;
  out_ << "soak: seed " << options_.seed << ": " << f_.cleared << " stages cleared in " << f_.plays << " plays over "
       << days << " days; " << f_.faults << " cloud faults (" << f_.dialogs << " error dialogs, " << f_.closed
       << " closed), " << f_.restarts << " restarts, " << f_.leaves << " stages left, " << f_.timeOuts
       << " time-outs (" << f_.extensions << " extended, " << f_.restartsAfterFailure << " restarted), "
       << f_.powerUps << " power-ups (" << f_.purchases << " bought), " << f_.livesBought << " lives bought, "
       << f_.waitsForLives << " waits for lives, " << f_.dailyRewards << " daily rewards; " << seconds() << " s"
       << std::endl;
  if (!violation_.empty()) {
    out_ << "soak: violation at stage " << savedPgs_ + 1 << " (play " << f_.plays << "): " << violation_ << std::endl;
    return 1;
  }
  out_ << "soak: every invariant held" << std::endl;
  return 0;
}

}  // namespace

int RunSoak(const SoakOptions& options, std::ostream& out) {
  SoakOptions o = options;
  std::optional<TemporaryFolder> temporary;
  if (o.dataDir.empty()) {
    try {
      o.dataDir = temporary.emplace("tolvar-soak").path();
    } catch (const std::exception& e) {
      out << "soak: " << e.what() << std::endl;
      return 1;
    }
  }
  return Soak(o, out).Run();
}

}  // namespace tolvar
