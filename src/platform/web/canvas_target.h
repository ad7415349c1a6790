#pragma once
// The scene drawn on the page's canvas (page_bridge.js): the painted pictures become canvases
// of the page, texts are set by the browser's fonts by the same text-fit rule as on the
// desktop, and both are kept while they are drawn.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/draw/draw_target.h"
#include "platform/draw/letterbox.h"
#include "platform/text_fit.h"

namespace tolvar {

class CanvasTarget : public DrawTarget {
 public:
  // Where the view lies on the canvas, for the next frame.
  void SetView(const ViewRect& view) { view_ = view; }

  void BeginArea(Color background, const PixelRect& area) override;
  void EndFrame() override;
  // A canvas keeps its pixels until it is resized (the page sees to that: web_page.h).
  bool KeepsPixels() const override { return true; }
  const Picture* FindPicture(const std::string& name) override;
  const Picture& ShapePicture(Shape shape) override;
  void DrawPicture(const void* owner, const Picture& picture, const Rect& rect, Color tint, float fade, float rotation,
                   float borderPixels) override;
  void DrawFan(const Picture& picture, const Rect& rect, const std::vector<FanPoint>& points, Color tint) override;
  void DrawGlow(const Rect& rect, Color color) override;
  const TextBox* SetText(const std::string& text, int pixelSize, bool bold, int boxWidth, int boxHeight,
                         TextAlign align, const TextStyle& style) override;
  void DrawText(const TextBox& text, float x, float y, float scale, float alpha) override;
  void SetClip(const PixelRect* clip) override;

 private:
  struct CanvasPicture : Picture {
    int id = 0;
  };
  struct CanvasText : TextBox {
    int id = 0;
    long lastUsedFrame = 0;
  };
  class Measure : public TextMeasure {
   public:
    float Width(std::string_view line, int pixelSize, bool bold) override;
    float LineHeight(int pixelSize, bool bold) override;
  };

  const CanvasPicture& Add(const std::string& name, const struct PictureArt& art, bool additive = false);

  ViewRect view_;
  std::map<std::string, CanvasPicture, std::less<>> pictures_;
  std::set<std::string, std::less<>> unknown_;
  std::map<TextKey, CanvasText> texts_;
  Measure measure_;
  std::vector<float> fan_;
  int nextId_ = 1;
  long frame_ = 0;
};

}  // namespace tolvar
