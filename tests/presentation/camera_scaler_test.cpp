/*
 * Checks how CameraScaler refits an orthographic camera to screens of another shape than the
 * reference frame. Each table row becomes a one-object scene, gets its aspect, runs one frame and
 * is compared with the expected size and position. Load comes first because it makes the scene
 * whose camera is then changed.
 */
#include <gtest/gtest.h>

#include <string>

#include "presentation/camera_scaler.h"
#include "presentation_scene.h"

namespace tolvar {
namespace {

class CameraScalerTest : public testing::PresentationScene {};

TEST_F(CameraScalerTest, FitsTheReferenceFrameToTheScreen) {
  struct Case {
    float aspect;
    bool maintainWidth;
    int adaptPosition;
    float size, x, y;  // the camera afterwards
  };
  // The scene places the camera at (1, 2, -10) with half-height 5.
  const Case cases[] = {
      {9.f / 16, true, 1, 5, 1, 2},                     // the reference screen: nothing moves
      {9.f / 19.5f, true, 0, 6.09375f, 1, 2},           // taller: the width stays, centred
      {9.f / 19.5f, true, 1, 6.09375f, 1, 2 - 1.09375f},  // the top edge stays
      {9.f / 19.5f, true, -1, 6.09375f, 1, 2 + 1.09375f},
      {3.f / 4, true, 1, 4.2f, 1, 2.8f},                // wider: stops at 4.2
      {3.f / 4, false, 1, 5, 1 - 0.9375f, 2},           // fit the height: the right edge stays
      {3.f / 4, false, -1, 5, 1 + 0.9375f, 2},
      {9.f / 16, false, 1, 5, 1, 2},
  };
  for (const Case& c : cases) {
    const std::string scene = R"({"camera": {"orthographicSize": 5, "position": [1, 2, -10]},
      "objects": [{"name": "Main Camera", "components": [{"type": "CameraScaler", "maintainWidth": )" +
                              std::string(c.maintainWidth ? "true" : "false") +
                              R"(, "adaptPosition": )" + std::to_string(c.adaptPosition) + "}]}]}";
    Load(scene);
    // Set before the frame in which the scaler runs. At 9/19.5, keeping the half-width of 2.8125
    // takes a half-height of 2.8125 * 19.5 / 9 = 6.09375.
    scene_->camera.aspect = c.aspect;
    Frame();
    const std::string what = "aspect " + std::to_string(c.aspect) + (c.maintainWidth ? " width" : " height") +
                             " adapt " + std::to_string(c.adaptPosition);
    // At 3/4 the width alone would ask for 3.75, below the limit of 4.2; keeping the top edge then
    // lifts y by 5 - 4.2 = 0.8.
    EXPECT_NEAR(scene_->camera.orthographicSize, c.size, 1e-4) << what;
    EXPECT_NEAR(scene_->camera.position.x, c.x, 1e-4) << what;
    EXPECT_NEAR(scene_->camera.position.y, c.y, 1e-4) << what;
    EXPECT_EQ(scene_->camera.position.z, -10) << what;
    const auto& scaler = *scene_->FindBehaviour<CameraScaler>();
    // The remembered position stays where the camera began, even in the cases that moved it.
    EXPECT_EQ(scaler.CameraPos, (Vec3{1, 2, -10})) << what;
    // Half-height 5 times the reference aspect 9/16, whatever the aspect of the case.
    EXPECT_EQ(scaler.defaultWidth, 2.8125f);
    EXPECT_EQ(scaler.defaultHeight, 5);
  }
}

}  // namespace
}  // namespace tolvar
