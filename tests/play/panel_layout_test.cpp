// The pieces of the popups laid out in the real scene: what must stand apart does not touch,
// and what belongs to a card stays on it.
#include <gtest/gtest.h>

#include <string>

#include "game/game_manager.h"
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

}  // namespace
}  // namespace tolvar::testing
