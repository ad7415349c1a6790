#include "scene_harness.h"

namespace tolvar::testing {
namespace {

class LayoutTest : public SceneTest {};

// Canvas units are 1080 × 1920 with y up; the default screen is 540 × 960 pixels, y down.
TEST_F(LayoutTest, ObjectsWithoutARectangleFillTheirParentsSoChildrenKeepTheirPlace) {
  Scene& scene = Load(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "rect": {"anchor": [0, 0], "pivot": [0, 0], "pos": [100, 200], "size": [400, 300]}, "children": [
        {"name": "Group", "components": [{"type": "OpacityGroup"}], "children": [
          {"name": "Button", "rect": {"anchor": [1, 1], "pivot": [1, 1], "size": [100, 50]}}
        ]}
      ]},
      {"name": "Scaled", "scale": 2, "rect": {"anchor": [0.5, 0.5], "size": [100, 100]}}
    ]}
  ]})");
  struct Case {
    const char* path;
    Rect canvas;
  };
  // Panel's top right corner is (100 + 400, 200 + 300) = (500, 500). Group has no rectangle and
  // takes Panel's, so Button, pinned there by anchor and pivot, starts at (500 - 100, 500 - 50) =
  // (400, 450). Scaled doubles to 200 around (540, 960), so it starts at (440, 860).
  const Case cases[] = {
      {"Canvas/Panel", {100, 200, 400, 300}},
      {"Canvas/Panel/Group", {100, 200, 400, 300}},
      {"Canvas/Panel/Group/Button", {400, 450, 100, 50}},
      {"Canvas/Scaled", {440, 860, 200, 200}},  // scaled about its pivot, the centre
  };
  for (const Case& c : cases) {
    const Rect r = scene.CanvasRectOf(Object(c.path));
    EXPECT_FLOAT_EQ(r.x, c.canvas.x) << c.path;
    EXPECT_FLOAT_EQ(r.y, c.canvas.y) << c.path;
    EXPECT_FLOAT_EQ(r.w, c.canvas.w) << c.path;
    EXPECT_FLOAT_EQ(r.h, c.canvas.h) << c.path;
  }
  // Pixels are half a canvas unit and y flips, so the rectangle's y comes from its top edge: 450 +
  // 50 = 500 units up is 250 pixels up, or 710 down.
  const Rect screen = scene.ScreenRectOf(Object("Canvas/Panel/Group/Button"));
  EXPECT_FLOAT_EQ(screen.x, 200);
  EXPECT_FLOAT_EQ(screen.y, 960 - 250);  // top edge at canvas y 500
  EXPECT_FLOAT_EQ(screen.w, 50);
}

// A row's shown children share its width, `spacing` apart, each keeping its own height and
// height-wise place; a hidden one gives its share to the others.
TEST_F(LayoutTest, ARowsShownChildrenShareItsWidth) {
  Scene& scene = Load(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Row", "rect": {"anchor": [0, 0], "pivot": [0, 0], "pos": [100, 200], "size": [720, 100]},
       "components": [{"type": "RowLayout", "spacing": 30}], "children": [
        {"name": "A", "rect": {"size": [10, 80], "pos": [0, 5]}},
        {"name": "B", "rect": {"size": [10, 60]}},
        {"name": "C", "rect": {"size": [10, 100]}}
      ]}
    ]}
  ]})");
  struct Case {
    const char* path;
    Rect canvas;
  };
  struct Step {
    bool bShown;
    std::vector<Case> cases;
  };
  const Step steps[] = {{true, {{"A", {100, 215, 220, 80}}, {"B", {350, 220, 220, 60}}, {"C", {600, 200, 220, 100}}}},
                        {false, {{"A", {100, 215, 345, 80}}, {"C", {475, 200, 345, 100}}}}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.bShown ? "all shown" : "B hidden");
    Object("Canvas/Row/B").SetActive(step.bShown);
    for (const Case& c : step.cases) {
      const Rect r = scene.CanvasRectOf(Object(std::string("Canvas/Row/") + c.path));
      EXPECT_FLOAT_EQ(r.x, c.canvas.x) << c.path;
      EXPECT_FLOAT_EQ(r.y, c.canvas.y) << c.path;
      EXPECT_FLOAT_EQ(r.w, c.canvas.w) << c.path;
      EXPECT_FLOAT_EQ(r.h, c.canvas.h) << c.path;
    }
  }
}

}  // namespace
}  // namespace tolvar::testing
