// The pieces of the popups laid out in the real scene: what must stand apart does not touch,
// and what belongs to a card stays on it.
#include <gtest/gtest.h>

#include <string>

#include "game/game_manager.h"
#include "game/panels.h"
#include "presentation/message_handler.h"
#include "support/game_harness.h"

namespace tolvar::testing {
namespace {

class PanelLayoutTest : public GameHarness {
 protected:
  PanelLayoutTest() {
    OpenAndLoad(Options());
    RunUntilMenu();
  }
  Rect RectOf(GameObject* panel, const std::string& path) {
    GameObject* object = panel ? panel->Find(path) : nullptr;
    EXPECT_NE(object, nullptr) << path;
    return object ? scene().CanvasRectOf(*object) : Rect{};
  }
};

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

TEST_F(PanelLayoutTest, PiecesStandApartAndBadgesStayOnTheirCards) {
  struct Apart {
    GameObject* panel;
    const char *a, *b;
  };
  for (const Apart& c : {Apart{gm().winPanel, "Image/GameObject/CoinThumb", "Image/GameObject/CoinLabel"},
                         Apart{gm().themeClear, "Image/GameObject/CoinThumb", "Image/GameObject/CoinLabel"}})
    EXPECT_FALSE(Overlap(RectOf(c.panel, c.a), RectOf(c.panel, c.b))) << c.panel->Path() << ": " << c.a << " and " << c.b;

  const std::string card = "GameObject/Panel/Scroll/Viewport/Contents/FreeCoin";
  EXPECT_TRUE(Inside(RectOf(gm().coinShopUi, card + "/Btn/Hot"), RectOf(gm().coinShopUi, card)))
      << "the free coins' badge sticks out of its card";
}

// A message over a popup stands clear of its panel (the shops' titles and close buttons), on
// the play screen as on the menu; over the play screen alone it keeps the band over the hint
// strip.
TEST_F(PanelLayoutTest, AMessageOverAPopupStandsClearOfItsPanel) {
  MessageHandler& messages = *MessageHandler::_instance;
  auto message = [&](const char* text) {
    messages.ShowMessage(text, 2, MessageColor::red);
    Frames();
    return scene().CanvasRectOf(*messages.backgroundImage);
  };
  gm().OpenCoinShop();
  EXPECT_FALSE(Overlap(message("over the coin shop"), RectOf(gm().coinShopUi, "GameObject/Panel")));
  gm().CloseCoinShop();

  std::string error;
  ASSERT_TRUE(scene().operations().Call(scene(), "GameManager.OnClickLevelSelectionToRanking 0 0", nullptr, error)) << error;
  ASSERT_TRUE(scene().operations().Call(scene(), "Ranking.StartGamePlay false", nullptr, error)) << error;
  ASSERT_TRUE(RunUntil([&] { return gm().isStart; }));
  const Rect band = scene().CanvasRectOf(*messages.stageSpot);
  EXPECT_EQ(message("over the stage").Center().y, band.Center().y);
  SetShown(gm().boosterShop, true);
  EXPECT_FALSE(Overlap(message("over the booster shop"), RectOf(gm().boosterShop, "GameObject/Panel")));
  gm().OpenCoinShop();
  EXPECT_FALSE(Overlap(message("over both shops"), RectOf(gm().coinShopUi, "GameObject/Panel")));
}

}  // namespace
}  // namespace tolvar::testing
