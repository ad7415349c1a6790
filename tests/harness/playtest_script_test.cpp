#include "harness/playtest_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvar {
namespace {

std::vector<ScriptArg> Split(const std::string& line) {
  std::vector<ScriptArg> args;
  std::string error;
  EXPECT_TRUE(SplitScriptLine(line, args, error)) << line << ": " << error;
  return args;
}

TEST(PlaytestScriptLine, SplitsQuotesEscapesAndComments) {
  struct Case {
    std::string line;
    std::vector<ScriptArg> args;
  };
  const std::vector<Case> cases = {
      {"frames 3", {{"frames", false}, {"3", false}}},
      {"  \ttap   winPanel\t", {{"tap", false}, {"winPanel", false}}},
      {"type nameChangeUi \"Big Tester\"", {{"type", false}, {"nameChangeUi", false}, {"Big Tester", true}}},
      {R"(expect-text x "say \"hi\"")", {{"expect-text", false}, {"x", false}, {"say \"hi\"", true}}},
      {R"(expect-text x "a\\b\nc")", {{"expect-text", false}, {"x", false}, {"a\\b\nc", true}}},
      {"expect-text x \"\"", {{"expect-text", false}, {"x", false}, {"", true}}},
      {"frames 3 # three frames", {{"frames", false}, {"3", false}}},
      {"frames 3# glued comment", {{"frames", false}, {"3", false}}},
      {"expect-text x \"# not a comment\"", {{"expect-text", false}, {"x", false}, {"# not a comment", true}}},
      {"# only a comment", {}},
      {"frames 1\r", {{"frames", false}, {"1", false}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.args) << c.line;
}

TEST(PlaytestScriptLine, RejectsBrokenQuoting) {
  for (const std::string line : {"type x \"open", "type x \"bad \\t escape\"", "type x \"a\"b", "type x a\"b\"",
                                 "type x \"ends in backslash\\"}) {
    std::vector<ScriptArg> args;
    std::string error;
    EXPECT_FALSE(SplitScriptLine(line, args, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

TEST(PlaytestTarget, ParsesEveryForm) {
  std::string error;
  auto t = ParseTarget("failedPanel:Frame/Title/Text", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->kind, TargetKind::ControllerField);
  EXPECT_EQ(t->className, "GameManager");
  EXPECT_EQ(t->field, "failedPanel");
  EXPECT_EQ(t->path, "Frame/Title/Text");

  t = ParseTarget("settingUi:GameObject/Panel/Small bg/ToggleMusic", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->path, "GameObject/Panel/Small bg/ToggleMusic");

  t = ParseTarget("Ranking.titleLabel", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->className, "Ranking");
  EXPECT_EQ(t->field, "titleLabel");
  EXPECT_EQ(t->path, "");

  t = ParseTarget("block:7", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->kind, TargetKind::Block);
  EXPECT_EQ(t->character, "7");

  t = ParseTarget("block:é", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->character, "é");

  t = ParseTarget("block:1/hand/Image", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->character, "1");
  EXPECT_EQ(t->path, "hand/Image");

  t = ParseTarget("trick:2,3", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->kind, TargetKind::Trick);
  EXPECT_EQ(t->row, 2);
  EXPECT_EQ(t->col, 3);

  t = ParseTarget("cell:0,4", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->kind, TargetKind::Cell);
  EXPECT_EQ(t->col, 4);

  t = ParseTarget("powerup:SWITCH", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->powerUp, "SWITCH");

  t = ParseTarget("levelbutton:19", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->index, 19);

  t = ParseTarget("path:/Canvas/Popup", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->kind, TargetKind::Path);
  EXPECT_EQ(t->path, "Canvas/Popup");
}

TEST(PlaytestTarget, RejectsUnknownForms) {
  for (const std::string text : {"block:", "block:12", "block:1/", "block:/hand", "block:1//a", "trick:1", "trick:a,b", "cell:-1,0", "powerup:BOMB",
                                 "levelbutton:20", "levelbutton:x", "path:Canvas", "path:/", "path:/A//B",
                                 "9lives", "a.b.c", "winPanel:", "winPanel:/Abs", "winPanel:A/", "bad-name"}) {
    std::string error;
    EXPECT_FALSE(ParseTarget(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(PlaytestExpectedValue, ReadsNumbersAndTolerances) {
  struct Case {
    ScriptArg arg;
    std::optional<double> number;
    double tolerance;
  };
  const std::vector<Case> cases = {
      {{"12.5", false}, 12.5, 0},       {{"12.5±0.1", false}, 12.5, 0.1}, {{"12.5+-0.1", false}, 12.5, 0.1},
      {{"-3", false}, -3, 0},           {{"true", false}, std::nullopt, 0}, {{"12.5", true}, std::nullopt, 0},
      {{"0±0", false}, 0, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto v = ParseExpectedValue(c.arg, error);
    ASSERT_TRUE(v) << c.arg.text << ": " << error;
    EXPECT_EQ(v->number, c.number) << c.arg.text;
    EXPECT_DOUBLE_EQ(v->tolerance, c.tolerance) << c.arg.text;
  }
  for (const std::string bad : {"12.5±", "±0.1", "12.5±-0.1", "12.5+-x", "a+-b"}) {
    std::string error;
    EXPECT_FALSE(ParseExpectedValue({bad, false}, error)) << bad;
    EXPECT_NE(error.find("tolerance"), std::string::npos) << bad;
  }
}

TEST(PlaytestExpectedValue, MatchesWithinToleranceAndInSinglePrecision) {
  std::string error;
  const auto loose = ParseExpectedValue({"12.5±0.1", false}, error);
  EXPECT_TRUE(loose->Matches(12.45));
  EXPECT_TRUE(loose->Matches(12.6));
  EXPECT_FALSE(loose->Matches(12.61));
  const auto exact = ParseExpectedValue({"12.3", false}, error);
  EXPECT_TRUE(exact->Matches(12.3f));  // the game keeps single precision
  EXPECT_FALSE(exact->Matches(12.31f));
  const auto text = ParseExpectedValue({"abc", false}, error);
  EXPECT_FALSE(text->Matches(0));
}

PlaytestScript Parse(const std::string& text) {
  ScriptProblem problem;
  auto script = ParsePlaytestScript(text, problem);
  EXPECT_TRUE(script) << "line " << problem.line << ": " << problem.reason;
  return script ? *script : PlaytestScript{};
}

TEST(PlaytestScript, SplitsSetupFromRunningAndKeepsLineNumbers) {
  const PlaytestScript s = Parse(
      "# a comment\n"
      "lang id\n"
      "clock 1767225000\n"
      "setting SOUND 1\n"
      "setting uid \"acct 1\"\n"
      "user coin 500\n"
      "user nick \"Tester\"\n"
      "record 7 Rival 12.5\n"
      "thresholds 7 12 20\n"
      "\n"
      "frames 3\n"
      "clock +3600\n"
      "call AllLevels.ChangeGroup 1 \"two words\"\n"
      "cloud fail\n"
      "cloud fail 3\n"
      "cloud hold\n"
      "ad never\n"
      "drag block:1 left 2\n"
      "drag block:2 up\n"
      "tap exitPopupUi:Dim at 0.5 0.1\n"
      "until shown winPanel within 5\n"
      "until field GameManager.isReady true\n"
      "expect-event level_start Default_Start\n");
  ASSERT_EQ(s.setup.size(), 8u);
  EXPECT_EQ(s.setup[0].verb, Verb::Lang);
  EXPECT_EQ(s.setup[0].line, 2);
  EXPECT_EQ(s.setup[1].verb, Verb::ClockStart);
  EXPECT_EQ(s.setup[1].integer, 1767225000);
  EXPECT_EQ(s.setup[3].value, (ScriptArg{"acct 1", true}));
  EXPECT_EQ(s.setup[6].verb, Verb::Record);
  EXPECT_DOUBLE_EQ(s.setup[6].seconds, 12.5);
  EXPECT_EQ(s.setup[7].numbers, (std::vector<double>{12, 20}));

  ASSERT_EQ(s.running.size(), 13u);
  EXPECT_EQ(s.running[0].line, 11);
  EXPECT_EQ(s.running[0].integer, 3);
  EXPECT_EQ(s.running[1].verb, Verb::ClockForward);
  EXPECT_DOUBLE_EQ(s.running[1].seconds, 3600);
  EXPECT_EQ(s.running[2].name, "AllLevels.ChangeGroup");
  EXPECT_EQ(s.running[2].args, (std::vector<std::string>{"1", "two words"}));
  EXPECT_EQ(s.running[3].integer, 1);
  EXPECT_EQ(s.running[4].integer, 3);
  EXPECT_EQ(s.running[5].verb, Verb::CloudHold);
  EXPECT_EQ(s.running[6].ad, AdMode::Never);
  EXPECT_EQ(s.running[7].direction, (Vec2{-1, 0}));
  EXPECT_DOUBLE_EQ(s.running[7].units, 2);
  EXPECT_DOUBLE_EQ(s.running[8].units, 1);
  EXPECT_EQ(s.running[9].at, (Vec2{0.5f, 0.1f}));
  ASSERT_EQ(s.running[10].until.size(), 1u);
  EXPECT_EQ(s.running[10].until[0].verb, Verb::ExpectShown);
  EXPECT_EQ(s.running[10].until[0].target->field, "winPanel");
  EXPECT_DOUBLE_EQ(s.running[10].seconds, 5);
  EXPECT_DOUBLE_EQ(s.running[11].seconds, 10);
  EXPECT_EQ(s.running[11].until[0].className, "GameManager");
  EXPECT_EQ(s.running[12].expected->text, "Default_Start");
}

TEST(PlaytestScript, ReportsTheFirstMalformedLine) {
  struct Case {
    std::string script;
    int line;
    std::string reasonPart;
  };
  const std::vector<Case> cases = {
      {"frames 1\nfrobnicate 2\n", 2, "unknown command"},
      {"frames 1\nseed 3\n", 2, "before line 1"},
      {"frames 1\nclock 1767225600\n", 2, "before line 1"},
      {"frames\n", 1, "expects"},
      {"frames 1 2\n", 1, "expects"},
      {"frames -1\n", 1, "whole number"},
      {"frames x\n", 1, "whole number"},
      {"wait soon\n", 1, "seconds"},
      {"tap\n", 1, "expects a target"},
      {"tap exitPopupUi:Dim near 0 0\n", 1, "[at X Y]"},
      {"tap exitPopupUi:Dim at 0.5\n", 1, "[at X Y]"},
      {"tap exitPopupUi:Dim at 1.5 0\n", 1, "from 0 to 1"},
      {"tap bogus-form:x\n", 1, "unknown target"},
      {"tap :x\n", 1, "unknown target"},
      {"expect-shown levelbutton:25\n", 1, "0 to 19"},
      {"expect-field GameManager.gameTime 12.5±\n", 1, "bad tolerance"},
      {"expect-field gameTime 12\n", 1, "Class.field"},
      {"expect-user coins 140\n", 1, "no field 'coins'"},
      {"user coin lots\n", 1, "whole number"},
      {"user coin \"5\"\n", 1, "whole number"},
      {"user uid other\n", 1, "key"},
      {"drag block:1 sideways\n", 1, "direction"},
      {"drag block:1 up 0\n", 1, "positive"},
      {"until frames 3\n", 1, "not a check"},
      {"until shown winPanel within 0\n", 1, "within"},
      {"until\n", 1, "expects a check"},
      {"cloud burst\n", 1, "fail [N], hold or release"},
      {"cloud hold 2\n", 1, "no count"},
      {"ad sometimes\n", 1, "loaded, never, closed or earned"},
      {"call PauseGame\n", 1, "Class.Operation"},
      {"call-on winPanel\n", 1, "TARGET Operation"},
      {"expect-quit now\n", 1, "no arguments"},
      {"until menu now\n", 1, "no arguments"},
      {"expect-at-rest 1\n", 1, "no arguments"},
      {"background now\n", 1, "no arguments"},
      {"expect-muted speaker\n", 1, "sound or music"},
      {"expect-no-sound PlayButton\n", 1, "no arguments"},
      {"expect-notification\n", 1, "TITLE"},
      {"expect-notification none 5\n", 1, "nothing after none"},
      {"expect-notification \"Rank change\" soon\n", 1, "soon"},
      {"clock\n", 1, "clock UNIX"},
      {"clock 0\n", 1, "whole number"},
      {"thresholds 7\n", 1, "LEVEL T1"},
      {"seed 4294967296\n", 1, "seed"},
      {"type x \"unclosed\n", 1, "unclosed"},
      {"\"frames\" 1\n", 1, "unknown command"},
      {"repeat 0\nframes 1\nend\n", 1, "number of rounds"},
      {"repeat\n", 1, "a number of rounds"},
      {"frames 1\nend\n", 2, "no 'repeat'"},
      {"repeat 2\nend now\n", 2, "closes the last"},
      {"repeat 2\nrepeat 3\nframes 1\nend\n", 1, "no 'end'"},
      {"repeat 2\nseed 3\nend\n", 2, "before line 1"},
  };
  for (const Case& c : cases) {
    ScriptProblem problem;
    EXPECT_FALSE(ParsePlaytestScript(c.script, problem)) << c.script;
    EXPECT_EQ(problem.line, c.line) << c.script;
    EXPECT_NE(problem.reason.find(c.reasonPart), std::string::npos) << c.script << " gave: " << problem.reason;
  }
}

TEST(PlaytestScript, KeepsTheLineAsWrittenForMessages) {
  ScriptProblem problem;
  EXPECT_FALSE(ParsePlaytestScript("frames 1\n   expect-bogus  a  # note  \n", problem));
  EXPECT_EQ(problem.line, 2);
  EXPECT_EQ(problem.source, "expect-bogus  a  # note");
}

}  // namespace
}  // namespace tolvar
