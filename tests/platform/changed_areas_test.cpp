// The scene drawer draws only what changed: after any visible change, a view drawn frame
// after frame shows exactly what a fresh drawing of the scene shows, and a frame with no
// change draws nothing.
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "platform/draw/scene_drawer.h"
#include "scene_harness.h"

namespace tolvar {
namespace {

// Paints into memory: each pixel folds in every call that covers it, in order, so a pixel
// left from an older frame, or a call drawn out of order, shows.
class FoldingTarget : public DrawTarget {
 public:
  FoldingTarget(int width, int height, bool keepsPixels)
      : width_(width), height_(height), keeps_(keepsPixels), pixels_(size_t(width * height)) {}
  const std::vector<uint64_t>& pixels() const { return pixels_; }
  long areaPixels = 0;  // filled by BeginArea since the start

  void BeginArea(Color, const PixelRect& area) override {
    areaPixels += long(area.w) * area.h;
    clip_.reset();
    Cover({float(area.x), float(area.y), float(area.w), float(area.h)}, 0, 0, true);
  }
  void EndFrame() override {}
  bool KeepsPixels() const override { return keeps_; }
  const Picture* FindPicture(const std::string& name) override { return &Named(name); }
  const Picture& ShapePicture(Shape shape) override { return Named("shape " + std::to_string(int(shape))); }
  void DrawPicture(const void*, const Picture& picture, const Rect& rect, Color tint, float fade, float rotation,
                   float borderPixels) override {
    Cover(rect, Look(Id(picture), tint, fade, borderPixels), rotation);
  }
  void DrawFan(const Picture& picture, const Rect& rect, const std::vector<FanPoint>& points, Color tint) override {
    Rect bounds{points[0].position.x, points[0].position.y, 0, 0};
    for (const FanPoint& p : points) {
      const float x1 = std::max(bounds.x + bounds.w, p.position.x), y1 = std::max(bounds.y + bounds.h, p.position.y);
      bounds.x = std::min(bounds.x, p.position.x);
      bounds.y = std::min(bounds.y, p.position.y);
      bounds.w = x1 - bounds.x;
      bounds.h = y1 - bounds.y;
    }
    Cover(bounds, Look(Id(picture), tint, rect.w, float(points.size())), 0);
  }
  void DrawGlow(const Rect& rect, Color color) override { Cover(rect, Look(-1, color, 1, 0), 0); }
  const TextBox* SetText(const std::string& text, int pixelSize, bool bold, int boxWidth, int boxHeight,
                         TextAlign align, const TextStyle& style) override {
    if (text.empty() || pixelSize <= 0) return nullptr;
    const TextKey key = KeyOfText(text, pixelSize, bold, boxWidth, boxHeight, align, style);
    auto [it, added] = texts_.try_emplace(key);
    if (added) {
      it->second.width = std::min(boxWidth, int(text.size()) * pixelSize / 2);
      it->second.height = std::min(boxHeight, pixelSize);
      it->second.id = int(std::hash<std::string>{}(text + std::get<6>(key)) % 100000) + pixelSize * 100000;
    }
    return &it->second;
  }
  void DrawText(const TextBox& box, float x, float y, float scale, float alpha) override {
    const auto& text = static_cast<const Text&>(box);
    Cover({x, y, float(text.width) * scale, float(text.height) * scale}, Look(text.id, {}, alpha, scale), 0);
  }
  void SetClip(const PixelRect* clip) override {
    if (clip) clip_ = *clip;
    else clip_.reset();
  }

 private:
  struct Named_ : Picture {
    int id = 0;
  };
  struct Text : TextBox {
    int id = 0;
  };
  const Named_& Named(const std::string& name) {
    auto [it, added] = pictures_.try_emplace(name);
    if (added) it->second.id = int(std::hash<std::string>{}(name) % 100000);
    return it->second;
  }
  static int Id(const Picture& p) { return static_cast<const Named_&>(p).id; }
  static uint64_t Look(int id, Color c, float a, float b) {
    uint64_t h = uint64_t(id + 7);
    for (float v : {c.r, c.g, c.b, c.a, a, b}) h = h * 1000003 + uint64_t(std::lround(v * 4096) + 100000);
    return h;
  }
  // Every pixel whose centre lies in `rect` turned `degrees` about its centre, in the clip.
  void Cover(const Rect& rect, uint64_t look, float degrees, bool fill = false) {
    const float radians = degrees * 3.14159265f / 180, c = std::cos(radians), s = std::sin(radians);
    const float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2, reach = std::hypot(rect.w, rect.h) / 2 + 1;
    for (int y = std::max(0, int(cy - reach)); y < std::min(height_, int(cy + reach) + 1); ++y)
      for (int x = std::max(0, int(cx - reach)); x < std::min(width_, int(cx + reach) + 1); ++x) {
        if (clip_ && (x < clip_->x || y < clip_->y || x >= clip_->x + clip_->w || y >= clip_->y + clip_->h)) continue;
        const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
        const float u = c * dx - s * dy, v = s * dx + c * dy;
        if (std::abs(u) > rect.w / 2 || std::abs(v) > rect.h / 2) continue;
        uint64_t& p = pixels_[size_t(y * width_ + x)];
        p = fill ? 1 : p * 0x100000001B3ull ^ look;
      }
  }

  int width_, height_;
  bool keeps_;
  std::vector<uint64_t> pixels_;
  std::optional<PixelRect> clip_;
  std::map<std::string, Named_> pictures_;
  std::map<TextKey, Text> texts_;
};

constexpr int kWidth = 216, kHeight = 384;  // a fifth of the canvas units

// How many pixels of two drawings differ.
long Differing(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  long count = 0;
  for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
  return count;
}

// A bit of every kind of thing the drawer draws.
constexpr const char* kScene = R"({
  "camera": {"orthographicSize": 5},
  "objects": [
    {"name": "Cell", "position": [1, -2], "components": [{"type": "PictureRenderer", "color": "#FFFF00"}]},
    {"name": "Number", "position": [-1, 2], "components": [{"type": "TextMesh", "text": "7", "characterSize": 1}]},
    {"name": "Sparks", "position": [0, 0],
     "components": [{"type": "ParticleEffect", "loop": true, "duration": 1, "count": 6}]},
    {"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Backdrop", "rect": {"stretch": true}, "components": [{"type": "Image", "color": "#20304080"}]},
      {"name": "Icon", "rect": {"pos": [-300, 600], "size": [200, 200]},
       "components": [{"type": "Image", "picture": "UI/star", "color": "#FFFFFF"}, {"type": "Button"}]},
      {"name": "Gauge", "rect": {"pos": [0, 300], "size": [800, 100]},
       "components": [{"type": "Image", "color": "#00FF00", "fillMethod": "horizontal", "fill": 0.5}]},
      {"name": "Dial", "rect": {"pos": [300, 600], "size": [200, 200]},
       "components": [{"type": "Image", "color": "#FF00FF", "fillMethod": "radial", "fill": 0.5}]},
      {"name": "Label", "rect": {"pos": [0, -300], "size": [800, 200]},
       "components": [{"type": "Text", "text": "Hello", "fontSize": 80, "color": "#FFFFFF"}]},
      {"name": "Panel", "rect": {"pos": [0, -600], "size": [900, 400]},
       "components": [{"type": "OpacityGroup", "alpha": 0.8}], "children": [
        {"name": "Card", "rect": {"stretch": true}, "components": [{"type": "Image", "shape": "rounded", "color": "#806040"}]}]},
      {"name": "List", "rect": {"pos": [0, 0], "size": [600, 200]}, "components": [{"type": "ScrollView"}], "children": [
        {"name": "Row", "rect": {"pos": [0, 0], "size": [500, 150]}, "components": [{"type": "Image", "color": "#4080FF"}]}]},
      {"name": "Field", "rect": {"pos": [0, -850], "size": [800, 150]}, "components": [{"type": "InputField"}], "children": [
        {"name": "Text", "rect": {"stretch": true}, "components": [{"type": "Text", "text": "ab", "fontSize": 60}]}]}
    ]}
  ]})";

class ChangedAreasTest : public testing::SceneTest {
 protected:
  void SetUp() override {
    Load(kScene);
    scene_->screenSize = {float(kWidth), float(kHeight)};
    Part<ParticleEffect>("Sparks").Play();
  }
  template <class T>
  T& Part(std::string_view path) {
    return *Object(path).Get<T>();
  }
  // The scene drawn now, by a drawer that never drew it before.
  std::vector<uint64_t> Fresh() {
    FoldingTarget target(kWidth, kHeight, true);
    SceneDrawer drawer;
    drawer.Draw(*scene_, target);
    return target.pixels();
  }
};

TEST_F(ChangedAreasTest, EveryKindOfVisibleChangeIsDrawnAndNothingElse) {
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"a board object moved", [this] { Object("Cell").localPosition.x += 0.5f; }},
      {"a board object scaled", [this] { Object("Cell").localScale = {1.5f, 1.5f, 1}; }},
      {"a board object turned", [this] { Object("Cell").localRotation = 30; }},
      {"a board picture's colour", [this] { Part<PictureRenderer>("Cell").color = {1, 0, 0, 1}; }},
      {"a board picture switched off", [this] { Part<PictureRenderer>("Cell").enabled = false; }},
      {"a board text", [this] { Part<TextMesh>("Number").text = "12"; }},
      {"the camera", [this] { scene_->camera.orthographicSize = 6; }},
      {"particles going on", [this] { Frames(2); }},
      {"particles stopped", [this] { Part<ParticleEffect>("Sparks").Stop(); }},
      {"an image moved", [this] { Object("UI/Icon").rect->anchoredPosition.y -= 130; }},
      {"an image resized", [this] { Object("UI/Icon").rect->sizeDelta.x = 260; }},
      {"an image turned", [this] { Object("UI/Icon").localRotation = 45; }},
      {"an image scaled", [this] { Object("UI/Icon").localScale = {0.5f, 0.5f, 1}; }},
      {"an image's colour", [this] { Part<Image>("UI/Icon").color.g = 0.2f; }},
      {"an image's picture", [this] { Part<Image>("UI/Icon").picture = "UI/play"; }},
      {"an image's shape", [this] { Part<Image>("UI/Panel/Card").shape = Shape::Circle; }},
      {"an image switched off", [this] { Part<Image>("UI/Icon").enabled = false; }},
      {"a button pressed", [this] { Part<Button>("UI/Icon").pressed = true; }},
      {"a button disabled", [this] { Part<Button>("UI/Icon").interactable = false; }},
      {"a gauge filled", [this] { Part<Image>("UI/Gauge").fillAmount = 0.55f; }},
      {"a dial filled", [this] { Part<Image>("UI/Dial").fillAmount = 0.6f; }},
      {"a label's text", [this] { Part<TextLabel>("UI/Label").text = "Hello there"; }},
      {"a label's colour", [this] { Part<TextLabel>("UI/Label").color = {1, 0, 0, 1}; }},
      {"a group's opacity", [this] { Part<OpacityGroup>("UI/Panel").alpha = 0.5f; }},
      {"an object hidden", [this] { Object("UI/Panel").SetActive(false); }},
      {"an object under a clip moved", [this] { Object("UI/List/Row").rect->anchoredPosition.y = 120; }},
      {"a field's caret", [this] { Part<InputField>("UI/Field").focused = true; }},
      {"the canvas switched off", [this] { Part<Canvas>("UI").enabled = false; }},
  };
  for (const bool keepsPixels : {true, false})
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) + (keepsPixels ? ", areas" : ", whole view"));
      SetUp();
      FoldingTarget target(kWidth, kHeight, keepsPixels);
      SceneDrawer drawer;
      ASSERT_TRUE(drawer.Draw(*scene_, target));
      const std::vector<uint64_t> before = target.pixels();
      change.make();
      const std::vector<uint64_t> expected = Fresh();
      ASSERT_GT(Differing(expected, before), 0) << "the change shows";
      EXPECT_TRUE(drawer.Draw(*scene_, target));
      EXPECT_EQ(Differing(target.pixels(), expected), 0);
      EXPECT_FALSE(drawer.Draw(*scene_, target)) << "then nothing more";
    }
}

TEST_F(ChangedAreasTest, ASmallChangeDrawsASmallAreaAndNoChangeNothingUnlessTheWholeViewIsAskedFor) {
  FoldingTarget target(kWidth, kHeight, true);
  SceneDrawer drawer;
  ASSERT_TRUE(drawer.Draw(*scene_, target));
  Part<ParticleEffect>("Sparks").Stop();
  ASSERT_TRUE(drawer.Draw(*scene_, target));
  target.areaPixels = 0;
  Object("UI/Icon").rect->anchoredPosition.x += 10;
  ASSERT_TRUE(drawer.Draw(*scene_, target));
  EXPECT_LT(target.areaPixels, kWidth * kHeight / 4) << "a small change draws a small area";
  for (int frame = 0; frame < 3; ++frame) {
    Frame();  // the scene steps; nothing in it moves
    EXPECT_FALSE(drawer.Draw(*scene_, target));
  }
  target.areaPixels = 0;
  EXPECT_TRUE(drawer.Draw(*scene_, target, true));
  EXPECT_EQ(target.areaPixels, kWidth * kHeight);
  EXPECT_EQ(Differing(target.pixels(), Fresh()), 0);
}

// A renderer's cache may forget a set text or a picture and make the next one at the same
// address: that one is a change all the same (a clock's new second, a gauge's new fill).
TEST(ChangedAreas, ANewTextOrPictureWhereAnOldOneLayIsAChange) {
  std::optional<TextBox> text;
  std::optional<Picture> picture;
  auto frame = [&](DrawList& list) {
    text.emplace();
    text->width = 40;
    text->height = 20;
    picture.emplace();
    picture->width = picture->height = 32;
    list.AddText(*text, 10, 10, 1, 1);
    list.AddPicture(nullptr, *picture, {100, 100, 32, 32}, Color{}, 1, 0, 0);
  };
  DrawList first, second, none;
  frame(first);
  first.ChangedAreas(none, 256, 256);
  frame(second);  // the same sizes and places, made anew where the old ones were
  EXPECT_EQ(second.ChangedAreas(first, 256, 256).size(), 2u);
}

}  // namespace
}  // namespace tolvar
