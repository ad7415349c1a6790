// Whole playtests on the real game scene: what reaches the backend before start-up, and the
// exit codes and lines a maintainer reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "harness/playtest.h"
#include "backend/nickname_rules.h"
#include "backend/sqlite_store.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

class PlaytestRunTest : public ::testing::Test {
 protected:
  PlaytestRunTest() {
    folder_ = fs::temp_directory_path() /
              ("tolvar-playtest-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~PlaytestRunTest() override { fs::remove_all(folder_); }

  int Run(const std::string& script, bool withDataDir = true, const std::function<bool(Scene&)>& showFrame = {}) {
    const fs::path file = folder_ / "test.play";
    std::ofstream(file) << script;
    GameOptions options;
    if (withDataDir) options.dataDir = dataDir();
    output_.str("");
    return RunPlaytest(file, options, output_, showFrame);
  }
  fs::path dataDir() const { return folder_ / "data"; }
  std::string output() const { return output_.str(); }
  std::string lastLine() const {
    std::string text = output_.str();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  }

  fs::path folder_;
  std::ostringstream output_;
};

TEST_F(PlaytestRunTest, SetupPresetsThePlayerRecordAndRivalsInTheBackend) {
  ASSERT_EQ(Run("device-id dev-1\n"
                "setting uid \"acct-7\"\n"
                "user coin 500\n"
                "user grd \"0,1,2\"\n"
                "user nick \"Tester\"\n"
                "record 3 Rival 12.5\n"
                "frames 2\n"),
            0)
      << output();
  EXPECT_EQ(lastLine(), "playtest: 1 passed, 0 failed");

  SqliteStore store(dataDir() / "tolvar.db");
  const auto info = store.GetItem("acct-7", "info");
  ASSERT_TRUE(info);
  const auto attributes = nlohmann::json::parse(info->attributes);
  EXPECT_EQ(attributes["coin"], 500);
  EXPECT_EQ(attributes["grd"], "0,1,2");
  EXPECT_EQ(attributes["nick"], "Tester");
  EXPECT_EQ(attributes["isNkCg"], 0);  // a preset name is not the player's one change
  EXPECT_TRUE(store.IsLinked("dev-1", "acct-7"));
  // The nickname is held for the player alone, and the generated one is given up.
  EXPECT_FALSE(store.ClaimNick(NickKey("tester"), "someone-else"));

  const auto top = store.Top("lb3", 10);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].nick, "Rival");
  EXPECT_FLOAT_EQ(top[0].score, 12.5f);
}

TEST_F(PlaytestRunTest, AMalformedLineStopsTheScriptBeforeTheGameBoots) {
  EXPECT_EQ(Run("frames 1\nexpect-field GameManager.counter 3\nfrobnicate 2\n"), 2);
  EXPECT_NE(output().find("line 3: frobnicate 2: unknown command 'frobnicate'"), std::string::npos) << output();
  EXPECT_FALSE(fs::exists(dataDir())) << "the game was started";
}

TEST_F(PlaytestRunTest, AFailedCheckNamesItsLineAndWhatWasFound) {
  EXPECT_EQ(Run("frames 1\nexpect-field GameManager.counter 4  # wrong\nexpect-field GameManager.counter 3\n"), 1);
  EXPECT_NE(output().find("line 2: expect-field GameManager.counter 4  # wrong: found 3"), std::string::npos)
      << output();
  EXPECT_EQ(lastLine(), "playtest: 1 passed, 1 failed");
}

TEST_F(PlaytestRunTest, TargetsOfAKnownFormThatNameNoObjectAreHiddenAndFailOtherwise) {
  EXPECT_EQ(Run("expect-hidden path:/NoSuchPanel\nexpect-hidden winPanel:No/Such/Child\n"), 0) << output();
  EXPECT_EQ(Run("tap path:/NoSuchPanel\n"), 1);
  EXPECT_NE(output().find("missing: the scene root has no child 'NoSuchPanel'"), std::string::npos) << output();
  EXPECT_EQ(Run("expect-field GameManager.noSuchField 1\n"), 1);
  EXPECT_NE(output().find("GameManager has no field 'noSuchField'"), std::string::npos) << output();
}

TEST_F(PlaytestRunTest, SettingsKeepTheirKindAndTheClockMoves) {
  EXPECT_EQ(Run("setting SOUND 1\nsetting uid \"42\"\n"
                "expect-setting SOUND 1\nexpect-setting uid \"42\"\nclock +60\nwait 1\n"),
            0)
      << output();
  EXPECT_EQ(Run("setting uid \"42\"\nexpect-setting uid 42\n"), 1);
  EXPECT_NE(output().find("found the text \"42\""), std::string::npos) << output();
}

// A device in the background runs no frames and takes no input; checks and the clock go on.
TEST_F(PlaytestRunTest, InTheBackgroundOnlyChecksAndTheClockRun) {
  for (const char* refused : {"frames 1", "wait 1", "until field GameManager.counter 3", "back", "tap path:/Menu",
                              "call GameManager.PauseGame"}) {
    EXPECT_EQ(Run("background\nclock +60\nexpect-field GameManager.counter 3\n" + std::string(refused) + "\n"), 1);
    EXPECT_NE(output().find("line 4: " + std::string(refused) + ": the game is in the background"), std::string::npos)
        << output();
  }
  EXPECT_EQ(Run("background\nbackground\n"), 1);
  EXPECT_NE(output().find("in the background already"), std::string::npos) << output();
  EXPECT_EQ(Run("foreground\n"), 1);
  EXPECT_EQ(Run("background\nforeground\nframes 1\n"), 0) << output();
}

// A repeat plays its lines over, inside another too, each line counted each time; a failure
// says the round it came in.
TEST_F(PlaytestRunTest, ARepeatPlaysItsLinesOverAndAFailureNamesItsRound) {
  EXPECT_EQ(Run("repeat 3\n  frames 1\n  repeat 2\n    clock +10\n  end\nend\nexpect-field GameManager.counter 3\n"), 0)
      << output();
  EXPECT_EQ(lastLine(), "playtest: 10 passed, 0 failed");
  EXPECT_EQ(Run("repeat 2\nrepeat 3\nwait 1\nend\nexpect-field GameManager.counter 4\nend\n"), 1);
  EXPECT_NE(output().find("line 5: expect-field GameManager.counter 4: round 1 of 2: found 3"), std::string::npos)
      << output();
  EXPECT_EQ(lastLine(), "playtest: 3 passed, 1 failed");
}

TEST_F(PlaytestRunTest, UntilGivesUpAfterItsLimit) {
  EXPECT_EQ(Run("until field GameManager.counter 9 within 0.5\n"), 1);
  EXPECT_NE(output().find("not within 0.5 s: found 3"), std::string::npos) << output();
}

// The words in a player's terms hold when the player would say so, and say what is in the
// way when not.
TEST_F(PlaytestRunTest, TheMenuRunningAndAtRestFollowThePlay) {
  const std::string toStage = "setting isPlayTutorial 1\nuntil menu within 5\n"
                              "call GameManager.OnClickLevelSelectionToRanking 0 6\n"
                              "tap rankingUi:Area/Container/StartBtn\n";
  const struct {
    std::string script, found;
  } failing[] = {
      {"expect-menu\n", "found the loading screen up"},
      {"until menu within 5\nexpect-running\n", "found no stage on screen"},
      {toStage + "expect-running\n", "found the start signal not over"},
      {toStage + "until running within 5\nexpect-menu\n", "found the play screen up"},
      {toStage + "until running within 5\ncall GameManager.PauseGame\nexpect-running\n",
       "found the stage paused or covered"},
      {toStage + "until running within 5\ndrag block:4 up\nexpect-at-rest\n", "found a block moving"},
      {toStage + "until running within 5\ncall GameManager.OutOfTime\nexpect-running\n", "found the stage ended"},
  };
  for (const auto& c : failing) {
    EXPECT_EQ(Run(c.script), 1) << c.script;
    EXPECT_NE(output().find(c.found), std::string::npos) << output();
  }
  EXPECT_EQ(Run(toStage + "until running within 5\ndrag block:4 up\nuntil at-rest within 1\nexpect-running\n"
                          "call GameManager.BackToMenu false\nuntil menu within 3\n"),
            0)
      << output();
}

TEST_F(PlaytestRunTest, ATemporaryDataFolderIsUsedWithoutDataDir) {
  EXPECT_EQ(Run("setting SOUND 1\nexpect-setting SOUND 1\n", false), 0) << output();
  EXPECT_FALSE(fs::exists(dataDir()));
}

}  // namespace
}  // namespace tolvar

namespace tolvar {
namespace {

TEST(PlaytestStartTest, AGameThatCannotStartExitsTwoNamingWhy) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "tolvar-playtest-broken-scene";
  fs::remove_all(folder);
  fs::create_directories(folder / "assets" / "scene");
  std::ofstream(folder / "assets" / "scene" / "00-game.json") << "{ not json";
  std::ofstream(folder / "test.play") << "frames 1\n";
  GameOptions options;
  options.dataDir = folder / "data";
  options.assetsDir = folder / "assets";
  std::ostringstream out;
  ::testing::internal::CaptureStderr();
  const int code = RunPlaytest(folder / "test.play", options, out);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 2);
  EXPECT_NE(err.find("00-game.json"), std::string::npos) << err;
  EXPECT_EQ(out.str(), "playtest: 0 passed, 0 failed\n");
  fs::remove_all(folder);
}

// In a window every frame the script runs is shown; closing the window ends the run.
TEST_F(PlaytestRunTest, AWindowSeesEveryFrameAndClosingItEndsTheRun) {
  int shown = 0;
  EXPECT_EQ(Run("frames 5\n", true, [&](Scene&) { return ++shown > 0; }), 0);
  EXPECT_EQ(shown, 5);
  shown = 0;
  EXPECT_EQ(Run("frames 5\nframes 5\n", true, [&](Scene&) { return ++shown < 3; }), 1);
  EXPECT_EQ(lastLine(), "playtest: 0 passed, 1 failed");
  EXPECT_NE(output().find("line 1: frames 5: the window was closed"), std::string::npos) << output();
}

}  // namespace
}  // namespace tolvar
