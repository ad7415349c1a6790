/*
 * Draws small scenes written as JSON and checks the pixels that come out. Most tests go through
 * Desktop::RenderToPng and read the saved picture back; one drives a SceneRenderer directly, to
 * render several frames with the same one. Warnings are collected in a memory log, which shows
 * whether an unknown picture was reached at all. The canvas is 1080 × 1920 units with y upwards,
 * while pixels count down from the top, so at 540 × 960 lengths are halved and heights turned
 * over.
 */
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/headless_services.h"
#include "platform/scene.h"
#include "platform/sdl/desktop.h"
#include "platform/draw/picture_art.h"
#include "platform/sdl/scene_renderer.h"
#include "sdl_test_support.h"

namespace tolvar {
namespace {

// The colour expected wherever a scene draws nothing.
const Color kBackground = *Color::FromHtml("#1E2233");

// A scene of the project's own pieces, drawn at 540 × 960 (half the canvas units).
class SceneRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessSdl();
    // Set before a scene is loaded or drawn, so that the warnings land where the tests count them.
    services_.log = &log_;
  }

  void Load(const char* text) { scene_.Load(nlohmann::json::parse(text), "test scene"); }

  // Draws and reads the picture back.
  std::unique_ptr<PngPicture> Draw(int width = 540, int height = 960) {
    // The test's name keeps tests from overwriting each other's pictures. A second drawing in the
    // same test replaces the first file.
    const std::string path = ::testing::TempDir() + "/tolvar_render_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
    std::string error;
    EXPECT_TRUE(Desktop::RenderToPng(scene_, width, height, path, error)) << error;
    auto picture = std::make_unique<PngPicture>(path);
    EXPECT_TRUE(picture->loaded()) << path;
    return picture;
  }

  MemoryLog log_;
  // The callback uses the scene, which is declared further down; it must not be called before the
  // scene is built.
  HeadlessServices headless_{[this](std::function<void()> f) { scene_.Post(std::move(f)); }};
  Services& services_ = headless_.services();
  BehaviourTypes types_;
  Operations operations_;
  Scene scene_{services_, types_, operations_};
};

TEST_F(SceneRendererTest, DrawsImagesFillsGroupsAndBoardObjectsWhereTheLayoutPutsThem) {
  Load(R"({
    "camera": {"orthographicSize": 5},
    "objects": [
      {"name": "Yellow cell", "position": [2, -3], "components": [{"type": "PictureRenderer", "color": "#FFFF00"}]},
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "rect": {"anchor": [0, 1], "pivot": [0, 1], "size": [540, 480]},
         "components": [{"type": "Image", "color": "#FF0000"}]},
        {"name": "Gauge", "rect": {"size": [800, 100]},
         "components": [{"type": "Image", "color": "#00FF00", "fillMethod": "horizontal", "fill": 0.25}]},
        {"name": "Dial", "rect": {"anchor": [0, 0], "pivot": [0, 0], "size": [200, 200]},
         "components": [{"type": "Image", "color": "#FF00FF", "fillMethod": "radial", "fill": 0.25}]},
        {"name": "Faded", "rect": {"stretch": true}, "components": [{"type": "OpacityGroup", "alpha": 0.5}], "children": [
          {"name": "Blue", "rect": {"anchor": [1, 1], "pivot": [1, 1], "size": [200, 200]},
           "components": [{"type": "Image", "color": "#0000FF"}]}]},
        {"name": "Pressed", "rect": {"pos": [-300, 300], "size": [100, 100]},
         "components": [{"type": "Image", "color": "#FFFFFF"}, {"type": "Button"}]},
        {"name": "Label", "rect": {"anchor": [0.5, 0], "pivot": [0.5, 0], "pos": [0, 100], "size": [800, 200]},
         "components": [{"type": "Text", "text": "Hello", "fontSize": 80, "color": "#FFFFFF"}]}
      ]}
    ]})");
  // No input runs here, so the pressed state is set by hand.
  scene_.root().Find("UI/Pressed")->Get<Button>()->pressed = true;
  auto picture = Draw();

  struct Probe {
    const char* what;
    int x, y;
    Color expected;
  };
  // The points follow from the layout. The gauge is 400 pixels wide from x 70, so a quarter fills
  // it up to x 170. The dial's centre is (50, 910), and its first quarter lies to the upper right.
  // The camera shows 10 units over 960 pixels, 96 each, which puts the cell at (270 + 2 × 96, 480
  // + 3 × 96) = (462, 768); it reaches 48 pixels up, to y 720, so y 710 is outside.
  const Probe probes[] = {
      {"full image", 100, 100, *Color::FromHtml("#FF0000")},
      {"filled quarter of the gauge", 100, 480, *Color::FromHtml("#00FF00")},
      {"empty part of the gauge", 300, 480, kBackground},
      {"radial fill, first quarter clockwise from the top", 75, 885, *Color::FromHtml("#FF00FF")},
      {"radial fill, last quarter", 25, 935, kBackground},
      {"half-opaque group over the background", 490, 50, Mix(*Color::FromHtml("#0000FF"), kBackground, 0.5f)},
      {"pressed button drawn darker", 120, 330, *Color::FromHtml("#CCCCCC")},
      {"board square through the camera", 462, 768, *Color::FromHtml("#FFFF00")},
      {"just outside the board square", 462, 710, kBackground},
  };
  for (const Probe& p : probes) EXPECT_TRUE(Near(picture->At(p.x, p.y), p.expected)) << p.what;

  // The lower bound proves that glyphs were drawn, the upper one, half of the 400 × 100 box, that
  // they are not a solid block.
  int lit = 0;  // text pixels inside the label's rectangle (x 70..470, y 810..910)
  for (int y = 810; y < 910; ++y)
    for (int x = 70; x < 470; ++x) lit += picture->At(x, y).r > 0.8f;
  EXPECT_GT(lit, 200) << "the label's text is drawn";
  EXPECT_LT(lit, 400 * 100 / 2) << "the label is text, not a filled box";
}

TEST_F(SceneRendererTest, CanvasesDrawInSortOrderAndSwitchedOffOnesNotAtAll) {
  // The upper canvas stands first in the document, so drawing in document order would put black
  // over white. The two canvases that must not show have the highest order and fill the view:
  // either would turn everything red.
  Load(R"({"objects": [
    {"name": "Top", "components": [{"type": "Canvas", "sortOrder": 2}], "children": [
      {"name": "White", "rect": {"size": [100, 100]}, "components": [{"type": "Image", "color": "#FFFFFF"}]}]},
    {"name": "Bottom", "components": [{"type": "Canvas", "sortOrder": 1}], "children": [
      {"name": "Black", "rect": {"size": [300, 300]}, "components": [{"type": "Image", "color": "#000000"}]}]},
    {"name": "Off", "components": [{"type": "Canvas", "sortOrder": 9, "enabled": false}], "children": [
      {"name": "Red", "rect": {"stretch": true}, "components": [{"type": "Image", "color": "#FF0000"}]}]},
    {"name": "Inactive", "active": false, "components": [{"type": "Canvas", "sortOrder": 9}], "children": [
      {"name": "Red", "rect": {"stretch": true}, "components": [{"type": "Image", "color": "#FF0000"}]}]}
  ]})");
  auto picture = Draw();
  EXPECT_TRUE(Near(picture->At(270, 480), {1, 1, 1, 1})) << "the later sort order is on top";
  // The white square reaches 25 pixels from the centre and the black one 75, so a point 50 to the
  // right is on black alone.
  EXPECT_TRUE(Near(picture->At(270 + 50, 480), {0, 0, 0, 1})) << "the lower canvas shows around it";
  EXPECT_TRUE(Near(picture->At(10, 10), kBackground)) << "switched-off canvases draw nothing";
}

// What lies under an opaque full-view backdrop is not drawn at all: an unknown picture there
// would warn when drawn. A see-through backdrop hides nothing.
TEST_F(SceneRendererTest, NothingUnderAnOpaqueFullViewBackdropIsDrawn) {
  for (const char* backdrop : {"#102030", "#10203080"}) {
    SCOPED_TRACE(backdrop);
    // The log is shared by both rounds, so it is emptied for the count to belong to this backdrop.
    log_.lines.clear();
    // A fresh scene for each backdrop, used in place of the fixture's.
    Scene scene{services_, types_, operations_};
    scene.Load(nlohmann::json::parse(std::string(R"({"objects": [
      {"name": "Cell", "components": [{"type": "PictureRenderer", "picture": "Letters/under_the_cover"}]},
      {"name": "Below", "components": [{"type": "Canvas", "sortOrder": 1}], "children": [
        {"name": "Icon", "rect": {"size": [100, 100]}, "components": [{"type": "Image", "picture": "UI/under_the_cover"}]}]},
      {"name": "Cover", "components": [{"type": "Canvas", "sortOrder": 2}], "children": [
        {"name": "Backdrop", "rect": {"stretch": true}, "components": [{"type": "Image", "color": ")") + backdrop + R"("}]},
        {"name": "Logo", "rect": {"size": [200, 200]}, "components": [{"type": "Image", "color": "#FFFFFF"}]}]}
    ]})"),
               "test scene");
    std::string error;
    const std::string path = ::testing::TempDir() + "/tolvar_render_cover.png";
    ASSERT_TRUE(Desktop::RenderToPng(scene, 540, 960, path, error)) << error;
    PngPicture picture(path);
    EXPECT_TRUE(Near(picture.At(270, 480), {1, 1, 1, 1})) << "the covering canvas draws over its backdrop";
    // Behind the half-clear backdrop (alpha 80) both unknown pictures are drawn, the board cell's
    // and the icon's, with one warning each.
    EXPECT_EQ(log_.lines.size(), backdrop == std::string("#102030") ? 0u : 2u);
  }
}

// A focused field shows a caret after what is typed (in the middle of an empty one), and
// it blinks; an unfocused field shows none.
TEST_F(SceneRendererTest, AFocusedFieldShowsABlinkingCaretAfterItsText) {
  Load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Field", "rect": {"size": [800, 200]}, "components": [{"type": "InputField"}], "children": [
      {"name": "Text", "rect": {"stretch": true}, "components": [{"type": "Text", "fontSize": 80, "color": "#FFFFFF"}]}]}
  ]}]})");
  auto& field = *scene_.root().Find("UI/Field")->Get<InputField>();
  // White pixels in the row through the field's middle, right of the screen's centre line.
  const auto whiteColumnsRightOfCentre = [](const PngPicture& p) {
    int count = 0;
    // The field covers x 70 to 470 around the centre at 270. Counting from 272 to its right edge
    // finds a caret in the middle and leaves out what lies left of it.
    for (int x = 272; x < 470; ++x) count += Near(p.At(x, 480), {1, 1, 1, 1}, 0.3f) ? 1 : 0;
    return count;
  };
  EXPECT_EQ(whiteColumnsRightOfCentre(*Draw()), 0) << "no focus, no caret";
  field.focused = true;
  EXPECT_GT(whiteColumnsRightOfCentre(*Draw()), 0) << "the caret of an empty field stands in its middle";
  // No frames are stepped, so the clock is set by hand: at 0.7 seconds the caret is in its hidden
  // phase, at 0 in its visible one.
  scene_.time.unscaledTime = 0.7;
  EXPECT_EQ(whiteColumnsRightOfCentre(*Draw()), 0) << "and blinks";
  scene_.time.unscaledTime = 0;
  field.text = "ab";
  // The label is what gets drawn, so it is given the field's text here as well.
  scene_.root().Find("UI/Field/Text")->Get<TextLabel>()->text = "ab";
  const auto rightmostWhite = [](const PngPicture& p) {
    int last = 0;
    for (int x = 270; x < 470; ++x)
      if (Near(p.At(x, 480), {1, 1, 1, 1}, 0.3f)) last = x;
    return last;
  };
  // Measured before the focus is taken away, as both drawings use the same field. Without the
  // caret, the last white column belongs to the glyphs.
  const int withCaret = rightmostWhite(*Draw());
  field.focused = false;
  EXPECT_GT(withCaret, rightmostWhite(*Draw()) + 2) << "the caret stands after the glyphs";
}

TEST_F(SceneRendererTest, UnknownPictureDrawsThePlainShapeAndWarnsOnce) {
  Load(R"({"objects": [
    {"name": "Cell", "components": [{"type": "PictureRenderer", "picture": "Letters/no_such_block", "color": "#00FFFF"}]}
  ]})");
  ASSERT_EQ(TTF_Init(), 0);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    // The fonts and the scene renderer live in an inner block, so they are gone before the SDL
    // renderer is destroyed and SDL_ttf is shut down.
    FontSet fonts;
    std::string error;
    ASSERT_TRUE(fonts.Open("", error)) << error;
    SceneRenderer sceneRenderer(renderer, fonts);
    // The same renderer draws three frames, yet one warning is expected below: it has to remember
    // the names it has reported.
    for (int frame = 0; frame < 3; ++frame) sceneRenderer.Render(scene_);
    // SDL may hold drawing commands back in a batch; the surface's pixels can be read only after
    // they are carried out.
    SDL_RenderFlush(renderer);
  }
  // The pitch is in bytes and a pixel takes four, so pitch / 4 is the step from one row to the
  // next. The mask below drops the alpha byte.
  const uint32_t centre = static_cast<uint32_t*>(surface->pixels)[480 * surface->pitch / 4 + 270];
  EXPECT_EQ(centre & 0xFFFFFF, 0x00FFFFu) << "a plain square in the renderer's colour";
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  TTF_Quit();
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_NE(log_.lines[0].find("Letters/no_such_block"), std::string::npos) << log_.lines[0];
}

// Every documented picture draws as itself: no warning, and something visible in its cell.
TEST_F(SceneRendererTest, EveryPictureNameDraws) {
  nlohmann::json cells = nlohmann::json::array();
  const auto& names = PictureNames();
  constexpr int kColumns = 10;
  for (size_t i = 0; i < names.size(); ++i) {
    // Ten cells of 108 units to a row, filled from the top, though y is measured from the bottom.
    // Picture 12 stands in column 2 of row 1, at x 270 and y 1920 - 54 - 108 = 1758.
    const float x = 54 + 108.f * float(i % kColumns), y = 1920 - 54 - 108.f * float(i / kColumns);
    cells.push_back({{"name", names[i]},
                     {"rect", {{"anchor", {0, 0}}, {"pos", {x, y}}, {"size", {100, 100}}}},
                     {"components", {{{"type", "Image"}, {"picture", names[i]}}}}});
  }
  nlohmann::json ui = {{"name", "UI"}, {"children", cells}};
  ui["components"] = nlohmann::json::array({{{"type", "Canvas"}}});
  nlohmann::json document;
  document["objects"] = nlohmann::json::array({ui});
  scene_.Load(document, "contact sheet");
  // Drawn at the canvas's own size, so that one unit is one pixel.
  auto picture = Draw(1080, 1920);
  EXPECT_TRUE(log_.lines.empty()) << (log_.lines.empty() ? "" : log_.lines.front());
  for (size_t i = 0; i < names.size(); ++i) {
    // The same cell in pixels from the top: for picture 12 it is (270, 162), and 162 is 1920 -
    // 1758.
    const int cx = 54 + 108 * int(i % kColumns), cy = 54 + 108 * int(i / kColumns);
    int painted = 0;
    for (int y = cy - 50; y < cy + 50; ++y)
      for (int x = cx - 50; x < cx + 50; ++x) {
        const Color c = picture->At(x, y);
        // A pixel counts as painted when its three channels together differ from the background by
        // more than 0.06, which ignores rounding.
        painted += std::abs(c.r - kBackground.r) + std::abs(c.g - kBackground.g) + std::abs(c.b - kBackground.b) > 0.06f;
      }
    // At least 15 percent of the cell's 10,000 pixels must be painted, so a stray dot or thin line
    // is not enough.
    EXPECT_GT(painted, 1500) << names[i];
  }
}

}  // namespace
}  // namespace tolvar
