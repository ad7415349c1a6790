// Every label of the game fits its box in both languages, set by the text-fit rule with the
// desktop's real fonts: the captions of every panel, and the texts the game writes as a
// player goes through its screens.
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_app.h"
#include "board/all_levels.h"
#include "board/level.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "maker/shared_stages.h"
#include "platform/components.h"
#include "platform/sdl/text_cache.h"
#include "platform/text_fit.h"
#include "play/daily_stage.h"
#include "play/ranking.h"
#include "play/solution_replay.h"
#include "presentation/message_handler.h"
#include "presentation/multi_text.h"
#include "presentation/tutorial_navigation.h"
#include "records/daily.h"
#include "records/stages.h"
#include "sdl_test_support.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

constexpr float kFrameSeconds = 1.f / 30;
constexpr float kScreenWidth = 540, kScreenHeight = 960;
// Below this share of the size the scene gives a label, its text no longer reads as that
// label: the box must give it room (or lines) instead.
constexpr float kSmallestReadableShare = 0.7f;

// The scale a label is drawn at: its own and its parents'.
float DrawnScale(const GameObject& object) {
  float scale = 1;
  for (const GameObject* o = &object; o; o = o->parent()) scale *= std::abs(o->localScale.y);
  return scale;
}

class LabelsFitTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    UseHeadlessSdl();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    std::string error;
    fonts_ = std::make_unique<FontSet>();
    ASSERT_TRUE(fonts_->Open("", error)) << error;
    // One folder a test and language: ctest runs each in a process of its own, side by side.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    dataDir_ = fs::path(::testing::TempDir()) / ("tolvar_labels_fit_" + test);
    fs::remove_all(dataDir_);
    GameOptions options;
    options.dataDir = dataDir_;
    options.deviceId = "labels-fit";
    options.clockStart = 1767225600;
    options.lang = GetParam();
    app_ = std::make_unique<GameApp>(options);
    ASSERT_TRUE(app_->Open(error)) << error;
    ASSERT_TRUE(app_->LoadScene(error)) << error;
    scene().screenSize = {kScreenWidth, kScreenHeight};
  }
  void TearDown() override {
    app_.reset();
    fs::remove_all(dataDir_);
    fonts_.reset();
    TTF_Quit();
  }

  Scene& scene() { return app_->scene(); }
  void RunUntil(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < int(seconds / kFrameSeconds) && !done(); ++frame) app_->Frame(kFrameSeconds, {});
  }

  // A label's text as the renderer sets it in its box; `scale` is the label's own scale and
  // its parents'.
  struct SetText {
    LabelBox box;
    FittedText fitted;
    float width = 0, height = 0;
  };
  SetText SetAsRendered(const GameObject& object, const TextLabel& label, float scale) {
    SetText set;
    set.box = LabelBoxOf(object, label, scene().ScreenRectOf(object), scale, kScreenHeight / kCanvasHeight);
    TextMeasure& measure = fonts_->measure();
    set.fitted = FitText(label.text, set.box.pixelSize, label.bold, set.box.width, set.box.height, measure);
    for (const std::string& line : set.fitted.lines)
      set.width = std::max(set.width, measure.Width(line, set.fitted.pixelSize, label.bold));
    set.height = float(set.fitted.lines.size()) * measure.LineHeight(set.fitted.pixelSize, label.bold);
    return set;
  }
  // A caption whose box was made for it: shown, on one line, at the size the scene gave it.
  void ExpectSetWhole(const GameObject& panel, const char* path) {
    const GameObject* caption = panel.Find(path);
    ASSERT_TRUE(caption && caption->activeInHierarchy()) << path;
    const TextLabel& label = *caption->Get<TextLabel>();
    const SetText set = SetAsRendered(*caption, label, DrawnScale(*caption));
    EXPECT_EQ(set.fitted.lines.size(), 1u) << path << " \"" << label.text << "\" breaks into lines";
    EXPECT_EQ(set.fitted.pixelSize, set.box.pixelSize) << path << " \"" << label.text << "\" is set smaller";
  }

  // Every label under `object` whose text, as the renderer sets it, overflows its box even at
  // the smallest size, runs onto the rim of the button it captions, or is set so small that
  // it no longer reads as the size the scene gave it.
  void CollectOverflows(const GameObject& object, float scale, std::vector<std::string>& overflows) {
    scale *= std::abs(object.localScale.y);
    const TextLabel* label = object.Get<TextLabel>();
    if (label && label->enabled && !label->text.empty()) {
      const Rect rect = scene().ScreenRectOf(object);
      const SetText set = SetAsRendered(object, *label, scale);
      const bool caption = object.Get<Button>() || (object.parent() && object.parent()->Get<Button>());
      const float rim = caption ? 2 * kButtonRimShare * rect.h / scale : 0;
      std::string fault;
      if (!set.fitted.fits) fault = "overflows";
      else if (set.width > rect.w / scale - rim || set.height > rect.h / scale - rim) fault = "runs onto its button's rim";
      else if (float(set.fitted.pixelSize) < kSmallestReadableShare * float(set.box.pixelSize)) fault = "is set too small";
      if (!fault.empty())
        overflows.push_back(object.Path() + " \"" + label->text + "\" " + fault + " (" +
                            std::to_string(set.fitted.pixelSize) + " of " + std::to_string(set.box.pixelSize) + " px, " +
                            std::to_string(int(set.width)) + " x " + std::to_string(int(set.height)) + " in " +
                            std::to_string(int(rect.w / scale)) + " x " + std::to_string(int(rect.h / scale)) + ")");
    }
    for (const auto& child : object.children()) CollectOverflows(*child, scale, overflows);
  }
  void ExpectEveryLabelFits(const std::string& screen) {
    std::vector<std::string> overflows;
    CollectOverflows(scene().root(), 1, overflows);
    for (const std::string& overflow : overflows) ADD_FAILURE() << screen << ": " << overflow;
  }

  std::unique_ptr<FontSet> fonts_;
  fs::path dataDir_;
  std::unique_ptr<GameApp> app_;
};

void Call(Scene& scene, const std::string& operation) {
  std::string error;
  ASSERT_TRUE(scene.operations().Call(scene, operation, nullptr, error)) << operation << ": " << error;
}

// Every label of the scene after each step, so the texts the game writes as it goes (the
// start signal, bonus captions, titles with numbers, every message) are set too.
TEST_P(LabelsFitTest, EveryLabelFitsItsBoxOnEveryScreen) {
  RunUntil([] { return GameManager::_instance && GameManager::_instance->isIntroLoadingComplete; }, 5);
  GameManager& gm = *GameManager::_instance;
  Scene& scene = this->scene();
  ExpectEveryLabelFits("menu");

  gm.OnSettingUi();
  ExpectEveryLabelFits("settings");
  gm.OffSettingUi();
  gm.OpenCoinShop();
  gm.ShowAD("bonusTime");  // no lives needed to look: the popup opens over the ranking's place
  ExpectEveryLabelFits("coin shop, out of lives");
  gm.CloseCoinShop();
  gm.CloseOutOfLife();
  std::set<int> prizesSeen;  // the star reward draws its prize: every kind, by some seed
  for (uint32_t seed = 0; prizesSeen.size() < 5 && seed < 200; ++seed) {
    gm.user.star = GameManager::STAR_REWARD_REQUIRE_AMOUNT;
    app_->random().Seed(seed);
    gm.ShowStarReward();
    if (prizesSeen.insert(gm.rewardType).second) ExpectEveryLabelFits("star reward " + std::to_string(gm.rewardType));
    SetShown(gm.starRewardUi, false);
  }
  EXPECT_EQ(prizesSeen.size(), 5u);

  // The last but one stage: a large board, and the longest bonus offered for the next.
  Call(scene, "GameManager.OnClickLevelSelectionToRanking 10 18");
  ASSERT_TRUE(IsShown(gm.rankingUi));
  ExpectEveryLabelFits("ranking");
  Call(scene, "Ranking.StartGamePlay false");
  GameObject* signal = gm.startFlag->Find("Text");
  RunUntil([&] { return signal->Get<TextLabel>()->text == MultiText::lm->StartStr(); }, 8);
  ASSERT_EQ(signal->Get<TextLabel>()->text, MultiText::lm->StartStr());
  ExpectEveryLabelFits("start signal");
  RunUntil([&] { return gm.isStart; }, 3);
  gm.PauseGame();
  ExpectEveryLabelFits("pause");
  gm.ShowLostLifeUi(true);
  ExpectEveryLabelFits("leave warning");
  gm.ShowLostLifeUi(false);
  gm.Resume();
  gm.OutOfTime();
  ASSERT_TRUE(IsShown(gm.gameExtentionUi));
  ExpectEveryLabelFits("time-out offer");
  gm.user.pgs = STAGE_COUNT;  // the stage cleared before: the failure offers the solution
  gm.user.grd = "0";
  for (int stage = 1; stage < STAGE_COUNT; ++stage) gm.user.grd += ",0";
  gm.FailedLevel();
  ExpectEveryLabelFits("failure");
  SetShown(gm.failedPanel, false);
  AllLevels::_instance->currentLevel->dragCount = 88;  // the drags line at its longest
  gm.ShowClearPopup();
  ASSERT_TRUE(IsShown(gm.winPanel));
  ExpectEveryLabelFits("stage clear");
  AllLevels::_instance->currentLevel->powerUpsUsed = true;
  gm.ShowClearPopup();
  ExpectEveryLabelFits("stage clear that power-ups helped");
  AllLevels::_instance->currentLevel->powerUpsUsed = false;
  // The daily stage's part of the clear popup, its streak at its longest.
  DailyStage& daily = *scene.FindBehaviour<DailyStage>();
  scene.services().settings->SetInt("dailyStreak", 30);
  scene.services().settings->SetInt("dailyStreakDay", static_cast<int>(DayOfUnixTime(gm.GetUnixTime())));
  gm.playMode = &daily;
  RunUntil([&] { return !daily.ChildAt({"clearPart", "Streak"}).Get<TextLabel>()->text.empty(); }, 1);
  ExpectEveryLabelFits("the daily stage's clear");
  gm.playMode = nullptr;
  RunUntil([&] { return !IsShown(daily.clearPart); }, 1);
  SolutionReplay& replay = *scene.FindBehaviour<SolutionReplay>();
  replay.Show();
  RunUntil([&] { return !replay.ChildAt({"", "Top/Steps"}).Get<TextLabel>()->text.empty(); }, 2);
  ExpectEveryLabelFits("solution shown");
  replay.Stop();
  SetShown(gm.winPanel, false);
  daily.ShowStreak();
  ExpectEveryLabelFits("daily stage button");
  SetShown(gm.gameUi, false);  // the puzzle of the day answers the menu that asked for it
  SetShown(gm.mainUi, true);
  daily.Open();
  RunUntil([] { return Ranking::_instance->mode() != nullptr; }, 3);
  ASSERT_TRUE(Ranking::_instance->mode());
  ExpectEveryLabelFits("daily stage's ranking");

  const MultiText& texts = *MultiText::lm;
  for (auto message : {&MultiText::HammerGuide, &MultiText::ClockGuide, &MultiText::SwapGuide, &MultiText::MixGuide,
                       &MultiText::NotEnoughCoin, &MultiText::PurchaseSuccess, &MultiText::StarRewardRequire,
                       &MultiText::AlreadyNickChange, &MultiText::NickLength}) {
    MessageHandler::_instance->ShowMessage((texts.*message)(), 2, MessageColor::white);
    ExpectEveryLabelFits("message \"" + (texts.*message)() + "\"");
  }

  gm.StartTutorial();
  TutorialNavigation& navigation = *TutorialNavigation::instance;
  for (int page = 0; page < navigation.tutorialPageNum; ++page) {
    navigation.index = page;
    navigation.ShowPage(page);
    ExpectEveryLabelFits("tutorial page " + std::to_string(page + 1));
    navigation.StartTutorial();
    ExpectEveryLabelFits("tutorial " + std::to_string(page + 1));
  }
}

// The failure popup's restart and its bonus restart share one row: each is wide enough for
// its caption on one line at its size, as the restart alone is.
TEST_P(LabelsFitTest, TheFailureRestartsSetTheirCaptionsWhole) {
  RunUntil([] { return GameManager::_instance && GameManager::_instance->isIntroLoadingComplete; }, 5);
  GameManager& gm = *GameManager::_instance;
  Call(scene(), "GameManager.OnClickLevelSelectionToRanking 10 18");  // a large board: the bonus is offered
  Call(scene(), "Ranking.StartGamePlay false");
  RunUntil([&] { return gm.isStart; }, 8);
  gm.OutOfTime();
  gm.FailedLevel();
  ASSERT_TRUE(IsShown(gm.failedPanel));
  for (const char* path : {"Frame/Container/RestartGame/Text", "Frame/Container/RestartWithAdGame/Text"})
    ExpectSetWhole(*gm.failedPanel, path);
}

// Settings where no store page opens (the desktop, the page): Tutorial and Quit Game share
// the bottom row More Games leaves, and Facebook's sign-in is as wide as its caption, beside
// Google's shorter one.
TEST_P(LabelsFitTest, TheSettingsButtonsSetTheirCaptionsWhole) {
  RunUntil([] { return GameManager::_instance && GameManager::_instance->isIntroLoadingComplete; }, 5);
  GameManager& gm = *GameManager::_instance;
  ASSERT_FALSE(scene().services().opensStorePages);
  gm.user.isNkCg = 1;  // the shorter panel, without the name button
  gm.OnSettingUi();
  for (const char* path : {"GameObject/Panel/Shell/Tutorial/Text", "GameObject/Panel/Shell/QuitGame/Text",
                           "GameObject/Panel/SignInFaceBook/Text", "GameObject/Panel/SignInFaceBook/Button/Text",
                           "GameObject/Panel/SignInGoogle/Text", "GameObject/Panel/SignInGoogle/Button/Text"})
    ExpectSetWhole(*gm.settingUi, path);
}

// The stage maker's panels with every line they may show: what a draft lacks, why a
// placement, a code or a proof was refused, and a kept stage's row.
TEST_P(LabelsFitTest, EveryLabelOfTheStageMakerFits) {
  RunUntil([] { return GameManager::_instance && GameManager::_instance->isIntroLoadingComplete; }, 5);
  Scene& scene = this->scene();
  const MultiText& texts = *MultiText::lm;
  Call(scene, "StageMaker.Open");
  TextLabel& status = *scene.root().Find("Maker/Panel/Frame/Status")->Get<TextLabel>();
  const std::string lines[] = {texts.TooFewDigits(),  texts.DigitMissing(9),   texts.HalfAPair(),     texts.RingIsWall(),
                               texts.NoDigitLeft(),   texts.PairComplete(),    texts.TricksFull(),    texts.ReadyToCheck(),
                               texts.ClearToShare(),    texts.Shared(),        texts.AlreadySolved(),
                               texts.Unsolvable(),    texts.PastBudget()};
  for (const std::string& line : lines) {
    status.text = line;
    ExpectEveryLabelFits("stage maker: \"" + line + "\"");
  }
  Call(scene, "StageMaker.Close");
  SharedStages(*scene.services().stages).Keep({"54000-0002Y-001KH-M", true, true, 599.99f, 88});
  Call(scene, "StageList.Open");
  TextLabel& message = *scene.root().Find("StageList/Panel/Frame/Message")->Get<TextLabel>();
  for (const std::string& line : {texts.CodeEmpty(), texts.CodeTooLong(), texts.CodeUnknownLetter(), texts.CodeMistyped(),
                                  texts.CodeNotAStage(), texts.CodeBreaksRules(), texts.Unsolvable()}) {
    message.text = line;
    ExpectEveryLabelFits("stages: \"" + line + "\"");
  }
  Call(scene, "StageList.Close");
  SharedStages(*scene.services().stages).Keep({"54000-0002Y-001KH-M", false});
  Call(scene, "StageList.Open");
  ExpectEveryLabelFits("stages, one not cleared");
  Call(scene, "StageList.Close");
  Call(scene, "StageList.OpenCode 54000-0002Y-001KH-M");
  ExpectEveryLabelFits("proving");
  RunUntil([] { return Ranking::_instance->mode() != nullptr; }, 5);
  ASSERT_TRUE(Ranking::_instance->mode());
  ExpectEveryLabelFits("a shared stage's ranking");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LabelsFitTest, ::testing::Values("en", "id"));

}  // namespace
}  // namespace tolvar
