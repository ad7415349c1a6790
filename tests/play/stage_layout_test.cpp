// Every stage of the catalogue laid out on the real play screen: its board stands between
// the band where messages show during a stage and the power-up bar (and the names its
// buttons show under the pointer), and below the start signal, so neither a message, the
// bar nor the seconds before the clock runs ever cover a cell the player needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "board/all_levels.h"
#include "board/level.h"
#include "board/tile.h"
#include "game/game_manager.h"
#include "presentation/message_handler.h"
#include "support/game_harness.h"

namespace tolvar::testing {
namespace {

class StageLayoutTest : public GameHarness {
 protected:
  StageLayoutTest() {
    OpenAndLoad(Options());
    RunUntilMenu();
  }
};

TEST_F(StageLayoutTest, EveryBoardStandsBetweenTheMessageBandAndThePowerUpsBelowTheStartSignal) {
  Scene& scene = this->scene();
  AllLevels& all = *AllLevels::_instance;
  ASSERT_NE(MessageHandler::_instance->stageSpot, nullptr);
  const Rect band = scene.ScreenRectOf(*MessageHandler::_instance->stageSpot);
  const Rect bar = scene.ScreenRectOf(*gm().gameUi->Find("Bottom"));
  const Rect signal = scene.ScreenRectOf(*gm().startFlag->Find("Backdrop"));
  float powerUpNames = scene.screenSize.y;
  for (const char* name : {"Hammer", "Clock", "Switch", "Mix"})
    powerUpNames = std::min(powerUpNames, scene.ScreenRectOf(*gm().gameUi->Find(std::string("Bottom/PowerUps/") + name + "/Hover")).y);
  const float pixelsPerUnit = scene.screenSize.y / (2 * scene.camera.orthographicSize);
  for (int stage = 0; stage < static_cast<int>(AllLevels::_levels.size()); ++stage) {
    all.currentStageId = stage / GameManager::STAGE_NUM_PER_PAGE;
    all.CreateNewLevel(stage);
    Level& level = *all.currentLevel;
    Frames(1);  // built
    level.gameObject().localPosition = {};  // where its slide-in ends
    float top = scene.screenSize.y, bottom = 0;  // of its floor
    for (int r = 0; r < level.rowCount; ++r)
      for (int c = 0; c < level.columnCount; ++c) {
        const Tile& tile = level.TileAt({r, c});
        if (tile.defaultValue == "x") continue;  // walls are not drawn
        const GameObject& cell = tile.gameObject();
        const float half = std::abs(cell.WorldScale().y) * pixelsPerUnit / 2;
        const float y = scene.camera.WorldToScreen(cell.WorldPosition(), scene.screenSize).y;
        top = std::min(top, y - half);
        bottom = std::max(bottom, y + half);
      }
    EXPECT_GE(top, band.y + band.h) << "stage " << stage + 1 << " reaches into the message band";
    EXPECT_GE(top, signal.y + signal.h) << "stage " << stage + 1 << " lies under the start signal";
    EXPECT_LE(bottom, std::min(bar.y, powerUpNames)) << "stage " << stage + 1 << " reaches under the power-ups";
    scene.Destroy(level.gameObject());
    all.currentLevel = nullptr;
    Frames(1);
  }
}

}  // namespace
}  // namespace tolvar::testing
