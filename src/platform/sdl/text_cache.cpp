/*
 * Finds and opens the fonts, then turns styled text into textures that are kept while they are
 * being drawn. TextCache fits a text to its box, renders the glyphs in white, composes shadow,
 * outline and fill in software and uploads the result. FontSet holds one face per weight and
 * resizes it in place, so a face has the size of the latest Get for that weight.
 */
#include "platform/sdl/text_cache.h"

#include <algorithm>
#include <filesystem>

#include <SDL_ttf.h>

namespace tolvar {

namespace {

std::string FindSystemFont(const std::string& fileName) {
  namespace fs = std::filesystem;
  const fs::path usual = fs::path("/usr/share/fonts/truetype/dejavu") / fileName;
  std::error_code ec;
  // The usual folder is tried first because walking the whole font tree is much slower.
  if (fs::exists(usual, ec)) return usual.string();
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
      if (it->path().filename() == fileName) return it->path().string();
  }
  return "";
}

// Turns DejaVuSans.ttf into DejaVuSans-Bold.ttf in the same folder. Without such a file the
// regular path is returned, and bold text then looks regular.
std::string BoldBeside(const std::string& regular) {
  namespace fs = std::filesystem;
  fs::path p(regular);
  fs::path bold = p.parent_path() / (p.stem().string() + "-Bold" + p.extension().string());
  std::error_code ec;
  return fs::exists(bold, ec) ? bold.string() : regular;
}

}  // namespace

FontSet::~FontSet() {
  for (TTF_Font* face : faces_)
    if (face) TTF_CloseFont(face);
}

bool FontSet::Open(const std::string& path, std::string& error) {
  regularPath_ = path.empty() ? FindSystemFont("DejaVuSans.ttf") : path;
  if (regularPath_.empty()) {
    error = "no font: DejaVuSans.ttf is not under /usr/share/fonts (install fonts-dejavu-core or pass a font file)";
    return false;
  }
  boldPath_ = BoldBeside(regularPath_);
  // Opening a face at an arbitrary size reports a broken font file here instead of at the first
  // text. The bold face is opened on its first use.
  if (!Get(32, false)) {
    error = "cannot open the font " + regularPath_ + ": " + TTF_GetError();
    return false;
  }
  return true;
}

TTF_Font* FontSet::Get(int pixelSize, bool bold) {
  // A reference into the array, so the face opened below is stored for later calls.
  TTF_Font*& face = faces_[bold];
  if (!face) {
    face = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
    if (!face) return nullptr;
  } else if (sizes_[bold] != pixelSize && TTF_SetFontSize(face, pixelSize) != 0) {
    // The recorded size is left unchanged on failure, so the next request tries to resize again.
    return nullptr;
  }
  sizes_[bold] = pixelSize;
  return face;
}

float FontSet::Measure::Width(std::string_view line, int pixelSize, bool bold) {
  TTF_Font* face = fonts_.Get(pixelSize, bold);
  int width = 0, height = 0;
  if (!face || TTF_SizeUTF8(face, std::string(line).c_str(), &width, &height) != 0) return 0;
  return float(width);
}

float FontSet::Measure::LineHeight(int pixelSize, bool bold) {
  TTF_Font* face = fonts_.Get(pixelSize, bold);
  // Without a face the pixel size stands in for the line height, so layout still gets a usable
  // number.
  return face ? float(TTF_FontLineSkip(face)) : float(pixelSize);
}

TextCache::~TextCache() {
  for (auto& [key, entry] : entries_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
}

namespace {

// Positions outside the surface count as empty, which lets Compose sample around the glyph edges
// without its own bounds checks.
uint8_t AlphaAt(const SDL_Surface& s, int x, int y) {
  if (x < 0 || y < 0 || x >= s.w || y >= s.h) return 0;
  const auto* row = static_cast<const uint8_t*>(s.pixels) + size_t(y) * s.pitch;
  return uint8_t(reinterpret_cast<const uint32_t*>(row)[x] >> 24);
}

// Glyph coverage (white ARGB) into one picture: shadow, then outline, then the text.
SDL_Surface* Compose(const SDL_Surface& glyphs, const TextStyle& style) {
  // The outline needs room on both sides, the shadow only to the right and below: glyphs of 100 by
  // 40 with outline 2 and shadow 3 give 107 by 47.
  const int m = style.outline, w = glyphs.w + 2 * m + style.shadow, h = glyphs.h + 2 * m + style.shadow;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  auto over = [](float* dst, Color c, float a) {  // straight-alpha "over"
    a *= c.a;
    const float outA = a + dst[3] * (1 - a);
    // Leaving here when both layers are transparent avoids a division by zero below. For a
    // half-covered layer over an opaque one, outA is 1 and each colour becomes the average of the
    // two.
    if (outA <= 0) return;
    for (int i = 0; i < 3; ++i) dst[i] = ((&c.r)[i] * a + dst[i] * dst[3] * (1 - a)) / outA;
    dst[3] = outA;
  };
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + size_t(y) * out->pitch);
    for (int x = 0; x < w; ++x) {
      float px[4] = {0, 0, 0, 0};
      const int gx = x - m, gy = y - m;  // this pixel in glyph space
      if (style.shadow > 0) {
        uint8_t a = AlphaAt(glyphs, gx - style.shadow, gy - style.shadow);
        // The shadow is widened by the outline's width along the four straight directions, so it
        // also shows behind outlined text. The search stops once full coverage is found.
        for (int d = 1; d <= m && a < 255; ++d)
          for (auto [dx, dy] : {std::pair{-d, 0}, {d, 0}, {0, -d}, {0, d}})
            a = std::max(a, AlphaAt(glyphs, gx - style.shadow + dx, gy - style.shadow + dy));
        over(px, style.shadowColor, a / 255.f);
      }
      if (m > 0) {
        uint8_t a = 0;
        for (int dy = -m; dy <= m && a < 255; ++dy)
          for (int dx = -m; dx <= m; ++dx)
            if (dx * dx + dy * dy <= m * m + m) a = std::max(a, AlphaAt(glyphs, gx + dx, gy + dy));
        over(px, style.outlineColor, a / 255.f);
      }
      over(px, style.color, AlphaAt(glyphs, gx, gy) / 255.f);
      auto byte = [](float v) { return uint32_t(std::clamp(v, 0.f, 1.f) * 255 + 0.5f); };
      row[x] = byte(px[3]) << 24 | byte(px[0]) << 16 | byte(px[1]) << 8 | byte(px[2]);
    }
  }
  return out;
}

}  // namespace

// Returns null for empty text, a size of zero or less, or a text that failed to render. The
// pointer refers to a cache entry that EndFrame may later drop, so ask again each frame.
const TextTexture* TextCache::Get(const std::string& text, int pixelSize, bool bold, int boxWidth, int boxHeight,
                                  TextAlign align, const TextStyle& style) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  TextKey key = KeyOfText(text, pixelSize, bold, boxWidth, boxHeight, align, style);
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsedFrame = frame_;
    return it->second.texture ? &it->second : nullptr;
  }
  TextTexture entry;
  entry.lastUsedFrame = frame_;
  entry.margin = style.outline;
  const FittedText fitted = FitText(text, pixelSize, bold, float(boxWidth), float(boxHeight), fonts_.measure());
  std::string lines;
  for (const std::string& line : fitted.lines) lines.append(lines.empty() ? "" : "\n").append(line);
  // Fetched after the fitting, because measuring uses the same shared face and may have left it at
  // another size. The alignment is also stored in the face, so it is set before each rendering.
  if (TTF_Font* font = fonts_.Get(fitted.pixelSize, bold)) {
    TTF_SetFontWrappedAlign(font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
    const SDL_Color white{255, 255, 255, 255};
    // A wrap length of 0 breaks at the fitted lines' breaks only.
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended_Wrapped(font, lines.c_str(), white, 0);
    SDL_Surface* surface = glyphs ? Compose(*glyphs, style) : nullptr;
    if (surface) {
      entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      entry.width = surface->w;
      entry.height = surface->h;
      SDL_FreeSurface(surface);
      if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    }
    // Compose only reads the glyphs, so they are freed here whether or not it succeeded.
    if (glyphs) SDL_FreeSurface(glyphs);
  }
  // A text that cannot be drawn is remembered too, so it is not retried every frame.
  auto& stored = entries_.emplace(std::move(key), entry).first->second;
  return stored.texture ? &stored : nullptr;
}

// The counter advances every frame, but the entries are searched only every CACHE_CHECK_FRAMES
// frames. The callback destroys the texture because dropping an entry alone would not free it.
void TextCache::EndFrame() {
  if (++frame_ % CACHE_CHECK_FRAMES) return;
  ForgetUndrawn(entries_, frame_, TEXT_KEEP_FRAMES, [](const TextTexture& text) {
    if (text.texture) SDL_DestroyTexture(text.texture);
  });
}

}  // namespace tolvar
