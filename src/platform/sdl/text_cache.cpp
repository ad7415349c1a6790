#include "platform/sdl/text_cache.h"

#include <filesystem>

#include <SDL_ttf.h>

namespace tolvar {

namespace {

std::string FindSystemFont(const std::string& fileName) {
  namespace fs = std::filesystem;
  const fs::path usual = fs::path("/usr/share/fonts/truetype/dejavu") / fileName;
  std::error_code ec;
  if (fs::exists(usual, ec)) return usual.string();
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
      if (it->path().filename() == fileName) return it->path().string();
  }
  return "";
}

std::string BoldBeside(const std::string& regular) {
  namespace fs = std::filesystem;
  fs::path p(regular);
  fs::path bold = p.parent_path() / (p.stem().string() + "-Bold" + p.extension().string());
  std::error_code ec;
  return fs::exists(bold, ec) ? bold.string() : regular;
}

}  // namespace

FontSet::~FontSet() {
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
}

bool FontSet::Open(const std::string& path, std::string& error) {
  regularPath_ = path.empty() ? FindSystemFont("DejaVuSans.ttf") : path;
  if (regularPath_.empty()) {
    error = "no font: DejaVuSans.ttf is not under /usr/share/fonts (install fonts-dejavu-core or pass a font file)";
    return false;
  }
  boldPath_ = BoldBeside(regularPath_);
  if (!Get(32, false)) {
    error = "cannot open the font " + regularPath_ + ": " + TTF_GetError();
    return false;
  }
  return true;
}

TTF_Font* FontSet::Get(int pixelSize, bool bold) {
  auto [it, added] = fonts_.try_emplace({pixelSize, bold}, nullptr);
  if (added) it->second = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
  return it->second;
}

TextCache::~TextCache() {
  for (auto& [key, entry] : entries_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
}

const TextTexture* TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  Key key{text, pixelSize, bold, wrapWidth, align};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsedFrame = frame_;
    return it->second.texture ? &it->second : nullptr;
  }
  TextTexture entry;
  entry.lastUsedFrame = frame_;
  if (TTF_Font* font = fonts_.Get(pixelSize, bold)) {
    TTF_SetFontWrappedAlign(font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, Uint32(std::max(0, wrapWidth)));
    if (surface) {
      entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      entry.width = surface->w;
      entry.height = surface->h;
      SDL_FreeSurface(surface);
      if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    }
  }
  // A text that cannot be drawn is remembered too, so it is not retried every frame.
  auto& stored = entries_.emplace(std::move(key), entry).first->second;
  return stored.texture ? &stored : nullptr;
}

void TextCache::EndFrame() {
  constexpr long kKeepFrames = 150;
  if (++frame_ % 30) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsedFrame > kKeepFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tolvar
