// Every control a player can tap is a thumb's size on the narrowest phone the game is made
// for, with room between neighbours, on every screen and panel: what a tap reaches (a
// button's drawing and its hit margin) is at least 44 CSS px each way on a 360-px-wide phone
// and at least 8 px from every other control a tap reaches there.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board/all_levels.h"
#include "board/power_up.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "maker/shared_stages.h"
#include "maker/stage_proving.h"
#include "play/solution_replay.h"
#include "presentation/tutorial_navigation.h"
#include "support/game_harness.h"

namespace tolvar::testing {
namespace {

// A 360 × 800 phone letterboxes the 9:16 game to its width: 360 CSS px over the canvas's
// 1080 units, three units a pixel.
constexpr float kPhoneWidth = 360, kUnitsPerPixel = kCanvasWidth / kPhoneWidth;
constexpr float kThumb = 44 * kUnitsPerPixel, kGap = 8 * kUnitsPerPixel;

// The room between two rectangles: negative when they overlap.
float GapBetween(const Rect& a, const Rect& b) {
  return std::max({b.x - (a.x + a.w), a.x - (b.x + b.w), b.y - (a.y + a.h), a.y - (b.y + b.h)});
}

class TapTargetsTest : public GameHarness {
 protected:
  TapTargetsTest() { Launch(false); }
  // `opensStorePages`: the controls that open a store page are shown, as on a phone.
  void Launch(bool opensStorePages) {
    GameOptions options = Options();
    options.lang = "en";
    options.deviceId = "tap-targets";
    Open(options);
    app_->services().opensStorePages = opensStorePages;
    settings().SetInt("isPlayTutorial", 1);  // the tutorial has its own screens below
    LoadScene();
    RunUntilMenu();
    scene().screenSize = {kPhoneWidth, kPhoneWidth * kCanvasHeight / kCanvasWidth};
  }

  // The buttons a tap reaches as the screen stands.
  std::vector<const GameObject*> Reachable() {
    std::vector<const GameObject*> found;
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
      if (!o.activeSelf()) return;
      if (const Button* button = o.Get<Button>(); button && o.rect && driver().WhyNotClickable(o, *button).empty())
        found.push_back(&o);
      for (auto& child : o.children()) visit(*child);
    };
    visit(scene().root());
    return found;
  }

  void ExpectThumbSized(const std::string& screen) {
    const std::vector<const GameObject*> controls = Reachable();
    EXPECT_FALSE(controls.empty()) << screen << ": nothing to tap";
    for (size_t i = 0; i < controls.size(); ++i) {
      const Rect hit = scene().HitRectOf(*controls[i]);
      EXPECT_TRUE(hit.w >= kThumb - 0.5f && hit.h >= kThumb - 0.5f)
          << screen << ": " << controls[i]->Path() << " is " << hit.w / kUnitsPerPixel << " x "
          << hit.h / kUnitsPerPixel << " px";
      for (size_t j = i + 1; j < controls.size(); ++j) {
        const float gap = GapBetween(hit, scene().HitRectOf(*controls[j]));
        EXPECT_GE(gap, kGap - 0.5f) << screen << ": " << controls[i]->Path() << " and " << controls[j]->Path()
                                    << (gap < 0 ? " overlap" : " stand " + std::to_string(gap / kUnitsPerPixel) + " px apart");
      }
    }
  }

  SolutionReplay& replay() { return *scene().FindBehaviour<SolutionReplay>(); }

  void Call(const std::string& operation) {
    std::string error;
    ASSERT_TRUE(scene().operations().Call(scene(), operation, nullptr, error)) << operation << ": " << error;
  }
};

TEST_F(TapTargetsTest, EveryControlOfEveryScreenIsThumbSizedAndApart) {
  GameManager& gm = this->gm();
  struct Screen {
    const char* name;
    std::function<void()> open, close;
  };
  const std::vector<Screen> screens = {
      {"menu", [] {}, [] {}},
      {"settings", [&] { gm.OnSettingUi(); }, [&] { gm.OffSettingUi(); }},
      {"settings once the name was changed", [&] { gm.user.isNkCg = 1, gm.OnSettingUi(); },
       [&] { gm.OffSettingUi(), gm.user.isNkCg = 0; }},
      {"name changer", [&] { gm.OpenNameChanger(); }, [&] { SetShown(gm.nameChangeUi, false); }},
      {"coin shop", [&] { gm.OpenCoinShop(); }, [&] { gm.CloseCoinShop(); }},
      {"out of lives", [&] { SetShown(gm.outOfLifeUi, true); }, [&] { gm.CloseOutOfLife(); }},
      {"star reward", [&] { gm.user.star = GameManager::STAR_REWARD_REQUIRE_AMOUNT, gm.ShowStarReward(); },
       [&] { SetShown(gm.starRewardUi, false); }},
      {"daily reward", [&] { SetShown(gm.dailyRewardUi, true); }, [&] { SetShown(gm.dailyRewardUi, false); }},
      {"quit prompt", [&] { SetShown(gm.exitPopupUi, true); }, [&] { SetShown(gm.exitPopupUi, false); }},
      {"update", [&] { SetShown(gm.updateUi, true); }, [&] { SetShown(gm.updateUi, false); }},
      {"network error", [&] { gm.OpenNetworkErrorPopup("test"); }, [&] { SetShown(gm.networkErrorUi, false); }},
      {"lost data", [&] { SetShown(gm.lostDataUi, true); }, [&] { SetShown(gm.lostDataUi, false); }},
      {"level selection",
       [&] { Call("GameManager.OnClickMainToLevelSelection"), gm.OnClickRankingToLevelSelection(); }, [] {}},
      {"ranking", [&] { Call("GameManager.OnClickLevelSelectionToRanking 0 0"); }, [] {}},
      {"stage maker", [&] { Call("StageMaker.Open"); }, [&] { Call("StageMaker.Close"); }},
      {"stages", [&] {
         SharedStages(*scene().services().stages).Keep({"54000-0002Y-001KH-M", true, true, 12.5f, 3});
         Call("StageList.Open");
       }, [&] { Call("StageList.Close"); }},
      {"proving", [&] {
         const LevelSettings& level80 = AllLevels::_levels[79];
         scene().FindBehaviour<StageProving>()->Prove({level80.word, level80.board}, {});
       }, [&] { scene().FindBehaviour<StageProving>()->Stop(); }},
  };
  auto check = [&](const std::vector<Screen>& screens) {
    for (const Screen& screen : screens) {
      screen.open();
      Frames(10);  // opened
      ExpectThumbSized(screen.name);
      screen.close();
    }
  };
  check(screens);

  std::string why;
  ASSERT_TRUE(driver().StartPlay(why)) << why;
  PowerUp& hammer = *PowerUp::OfType(scene(), PowerUp::HAMMER);
  check({
      {"stage", [] {}, [] {}},
      {"booster shop", [&] { hammer.usageQuantity = 0, hammer.OnClick(); }, [&] { SetShown(gm.boosterShop, false); }},
      {"pause", [&] { gm.PauseGame(); }, [] {}},
      {"leave warning", [&] { gm.ShowLostLifeUi(true); }, [&] { gm.ShowLostLifeUi(false), gm.Resume(); }},
  });
  ASSERT_TRUE(driver().Solve(why) && driver().WaitForClear(why)) << why;
  check({
      {"stage clear",
       [&] { RunUntil([&] { return driver().WhyNotClickable(Under(gm.winPanel, "Image/Container/NextButton")).empty(); }); },
       [] {}},
      {"solution", [&] { replay().Show(); }, [&] { replay().Stop(); }},
  });
  ASSERT_TRUE(driver().LeaveClear(why) && driver().OpenRanking(1, why) && driver().StartPlay(why)) << why;
  check({
      {"time-out offer", [&] { gm.OutOfTime(); }, [&] { SetShown(gm.gameExtentionUi, false); }},
      {"failure", [&] { gm.FailedLevel(); }, [&] { SetShown(gm.failedPanel, false); }},
  });

  gm.StartTutorial();
  TutorialNavigation& navigation = *TutorialNavigation::instance;
  for (int page = 0; page < navigation.tutorialPageNum; ++page) {
    navigation.index = page;
    navigation.ShowPage(page);
    Frames(10);
    ExpectThumbSized("tutorial page " + std::to_string(page + 1));
    navigation.StartTutorial();
    Frames(10);
    ExpectThumbSized("tutorial " + std::to_string(page + 1));
  }
}

// Where a store page opens, Settings' bottom row holds More Games between Tutorial and Quit
// Game, and the coin shop its More Offers.
TEST_F(TapTargetsTest, TheStoreLinksOfAPhoneAreThumbSizedAndApart) {
  Launch(true);
  GameManager& gm = this->gm();
  for (const bool nameChanged : {false, true}) {
    gm.user.isNkCg = nameChanged ? 1 : 0;
    gm.OnSettingUi();
    Frames(10);
    const GameObject* moreGames = Under(gm.settingUi, "GameObject/Panel/Shell/MoreGame");
    ASSERT_TRUE(moreGames && scene().IsDrawn(*moreGames));
    ExpectThumbSized(nameChanged ? "settings once the name was changed" : "settings");
    gm.OffSettingUi();
  }
  gm.OpenCoinShop();
  Frames(10);
  ExpectThumbSized("coin shop");
}

}  // namespace
}  // namespace tolvar::testing
