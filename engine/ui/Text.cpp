#include "engine/ui/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {

// The font at the pixel sizes asked for. The file is read into memory once,
// so that FreeType, which reads a face's tables and glyph outlines as it
// needs them, never goes back to the disk. A few faces are kept open and one
// is re-sized when a new size comes: texts tweened in scale pass through
// dozens of sizes, and a face of its own for each (FreeType face and HarfBuzz
// tables, about 160 KB apiece) made the font most of the game's heap. A font
// returned keeps its size until At is asked for another size.
//
// What layout asks of a size (its ascent and descent, the width of a run of
// text) is kept per pixel size, so that a text measured again at a size it
// had before (a label pulsing in scale, the same figures every level) neither
// re-sizes a face nor shapes the text again.
class Fonts {
 public:
  static Fonts& Get() {
    static Fonts f;
    return f;
  }
  const std::string& Path() {
    if (!searched_) {
      searched_ = true;
      std::vector<std::string> candidates;
      if (char* base = SDL_GetBasePath()) {
        candidates.push_back(std::string(base) + "fonts/DejaVuSans.ttf");
        SDL_free(base);
      }
      candidates.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
      for (auto& c : candidates) {
        std::error_code ec;
        if (std::filesystem::exists(c, ec)) {
          path_ = c;
          break;
        }
      }
      if (path_.empty()) Log::Warning("no DejaVuSans.ttf found: texts will not show");
    }
    return path_;
  }
  TTF_Font* At(int px) {
    px = std::clamp(px, 1, kMaxPixels);
    ++clock_;
    for (auto& face : open_)
      if (face.size == px) {
        face.used = clock_;
        return face.font;
      }
    if (!Load()) return nullptr;
    if (open_.size() < kFaces) {
      TTF_Font* f = Open(px);
      open_.push_back({px, f, clock_});
      return f;
    }
    Face& reused = *std::min_element(open_.begin(), open_.end(), [](const Face& a, const Face& b) { return a.used < b.used; });
    if (reused.font && TTF_SetFontSize(reused.font, px) != 0) {
      Log::Warning(std::string("cannot size the font: ") + TTF_GetError());
      TTF_CloseFont(reused.font);
      reused.font = nullptr;
    }
    if (!reused.font) reused.font = Open(px);
    reused.size = px;
    reused.used = clock_;
    return reused.font;
  }

  struct Metrics {
    bool known = false;  // false: no font at this size (nothing is shown)
    float ascent = 0, descent = 0;
  };
  const Metrics& MetricsAt(int px) {
    px = std::clamp(px, 1, kMaxPixels);
    Metrics& m = metrics_[static_cast<size_t>(px)];
    if (!m.known) {
      if (TTF_Font* f = At(px)) {
        m.ascent = static_cast<float>(TTF_FontAscent(f));
        m.descent = static_cast<float>(TTF_FontDescent(f));
        m.known = true;
      }
    }
    return m;
  }

  // The width in pixels of text at px; 0 without a font.
  float Width(int px, std::string_view text) {
    px = std::clamp(px, 1, kMaxPixels);
    const size_t h = (std::hash<std::string_view>{}(text) ^ (static_cast<size_t>(px) * 0x9e3779b97f4a7c15ull)) % kWidths;
    WidthEntry& slot = widths_[h];
    if (slot.size == px && slot.text == text) return slot.width;
    TTF_Font* f = At(px);
    if (!f) return 0.0f;
    slot.text.assign(text);  // reuses the slot's room once it has held as long a text
    int tw = 0, th = 0;
    TTF_SizeUTF8(f, slot.text.c_str(), &tw, &th);
    slot.size = px;
    slot.width = static_cast<float>(tw);
    return slot.width;
  }

  void Close() {
    for (auto& face : open_)
      if (face.font) TTF_CloseFont(face.font);
    open_.clear();
    std::fill(metrics_.begin(), metrics_.end(), Metrics{});
    for (auto& w : widths_) w.size = 0;
    if (TTF_WasInit()) TTF_Quit();
  }

 private:
  static constexpr size_t kFaces = 4;
  static constexpr int kMaxPixels = 512;
  static constexpr size_t kWidths = 1024;
  struct Face {
    int size;
    TTF_Font* font;
    unsigned long used;  // clock_ at the last At that returned it
  };
  struct WidthEntry {
    int size = 0;  // 0: empty
    std::string text;
    float width = 0;
  };

  // The font file in memory and SDL_ttf started; false when either fails
  // (texts then show nothing, with one warning).
  bool Load() {
    if (!data_.empty()) return true;
    if (Path().empty()) return false;
    if (!TTF_WasInit() && TTF_Init() != 0) {
      Log::Warning(std::string("SDL_ttf does not start: ") + TTF_GetError());
      path_.clear();
      return false;
    }
    SDL_RWops* in = SDL_RWFromFile(path_.c_str(), "rb");
    const Sint64 size = in ? SDL_RWsize(in) : -1;
    if (size > 0) {
      data_.resize(static_cast<size_t>(size));
      if (SDL_RWread(in, data_.data(), 1, data_.size()) != data_.size()) data_.clear();
    }
    if (in) SDL_RWclose(in);
    if (data_.empty()) {
      Log::Warning("cannot read the font " + path_ + ": texts will not show");
      path_.clear();
      return false;
    }
    return true;
  }
  TTF_Font* Open(int px) {
    SDL_RWops* src = SDL_RWFromConstMem(data_.data(), static_cast<int>(data_.size()));
    TTF_Font* f = src ? TTF_OpenFontRW(src, 1, px) : nullptr;
    if (!f) Log::Warning(std::string("cannot open the font: ") + TTF_GetError());
    return f;
  }

  std::vector<Face> open_;
  std::vector<unsigned char> data_;
  std::vector<Metrics> metrics_ = std::vector<Metrics>(static_cast<size_t>(kMaxPixels) + 1);
  std::vector<WidthEntry> widths_ = std::vector<WidthEntry>(kWidths);
  unsigned long clock_ = 0;
  std::string path_;
  bool searched_ = false;
};

const StaticReset reset_([] { Fonts::Get().Close(); });

int PixelSize(float size, float scale) { return std::max(1, static_cast<int>(std::lround(size * scale))); }

}  // namespace

const std::string& Text::FontPath() { return Fonts::Get().Path(); }

Text::Text() {
  constexpr size_t kRuns = 4, kPieces = 8, kLines = 4;
  runs_.reserve(kRuns);
  for (Layout* l : {&unitLayout_, &pixelLayout_}) {
    l->pieces.reserve(kPieces);
    l->lines.reserve(kLines);
  }
}

void Text::SetText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  parsed_ = unitValid_ = rasterValid_ = false;
}

void Text::SetFontSize(float s) {
  if (s == fontSize_) return;
  fontSize_ = s;
  parsed_ = unitValid_ = rasterValid_ = false;
}

void Text::SetColor(const glm::vec4& c) {
  if (c == Color()) return;
  Graphic::SetColor(c);
  parsed_ = rasterValid_ = false;
}

void Text::SetRichText(bool on) {
  if (on == rich_) return;
  rich_ = on;
  parsed_ = unitValid_ = rasterValid_ = false;
}

void Text::SetWordWrap(bool on) {
  wrap_ = on;
  rasterValid_ = false;
}

void Text::SetSpriteAsset(std::shared_ptr<SpriteAsset> s) {
  sprites_ = std::move(s);
  unitValid_ = rasterValid_ = false;
}

void Text::Reparse() {
  if (parsed_) return;
  ParseRichText(text_, fontSize_, Color(), rich_, runs_);
  parsed_ = true;
}

void Text::Measure(float scale, float maxWidth, Layout& out) const {
  out.pieces.clear();
  out.lines.clear();
  out.width = out.height = 0;
  Line line{0, 0, 0, 0, 0, 0};
  Fonts& fonts = Fonts::Get();
  auto endLine = [&](float fallbackSize) {
    if (line.pieceCount == 0) {
      // An empty line still takes the height of its font.
      const Fonts::Metrics& m = fonts.MetricsAt(PixelSize(fallbackSize, scale));
      if (m.known) {
        line.ascent = m.ascent;
        line.descent = m.descent;
      }
    }
    line.height = line.ascent - line.descent;
    out.width = std::max(out.width, line.width);
    out.height += line.height;
    out.lines.push_back(line);
    line = {out.pieces.size(), 0, 0, 0, 0, 0};
  };
  auto addPiece = [&](size_t run, size_t b, size_t e, float w, const Fonts::Metrics& m) {
    out.pieces.push_back({run, b, e, line.width, w});
    ++line.pieceCount;
    line.width += w;
    line.ascent = std::max(line.ascent, m.ascent);
    line.descent = std::min(line.descent, m.descent);
  };
  for (size_t i = 0; i < runs_.size(); ++i) {
    const RichRun& r = runs_[i];
    if (r.kind == RichRun::Kind::LineBreak) {
      endLine(r.size);
      continue;
    }
    const int px = PixelSize(r.size, scale);
    const Fonts::Metrics& f = fonts.MetricsAt(px);
    if (!f.known) continue;
    auto widthOf = [&](const std::string& t, size_t b, size_t e) {
      return fonts.Width(px, std::string_view(t).substr(b, e - b));
    };
    if (r.kind == RichRun::Kind::Sprite) {
      const Sprite* s = sprites_ && r.sprite < static_cast<int>(sprites_->sprites.size())
                            ? &sprites_->sprites[static_cast<size_t>(r.sprite)]
                            : nullptr;
      if (!s) continue;  // an unknown sprite takes no room
      const glm::vec2 sz = s->Size();
      const float h = f.ascent;
      const float w = (sz.y > 0 ? h * sz.x / sz.y : h) * 1.1f;  // a little air on either side
      if (maxWidth > 0 && line.pieceCount > 0 && line.width + w > maxWidth) endLine(r.size);
      addPiece(i, 0, 0, w, f);
      continue;
    }
    const std::string& t = r.text;
    if (maxWidth <= 0) {
      addPiece(i, 0, t.size(), widthOf(t, 0, t.size()), f);
      continue;
    }
    // Word by word: a word that does not fit starts the next line.
    size_t start = 0;
    while (start < t.size()) {
      size_t end = start;
      float w = 0;
      while (end < t.size()) {
        const size_t space = t.find(' ', end);
        const size_t wordEnd = space == std::string::npos ? t.size() : space;
        const size_t next = std::min(t.find_first_not_of(' ', wordEnd), t.size());
        const float wordW = widthOf(t, start, wordEnd);
        if (line.width + wordW > maxWidth && (end > start || line.pieceCount > 0)) break;
        end = next;
        w = widthOf(t, start, end);
      }
      if (end == start) {  // nothing more fits here
        endLine(r.size);
        continue;
      }
      addPiece(i, start, end, w, f);
      start = end;
      if (start < t.size()) {
        // Trailing spaces do not count at the end of a wrapped line.
        size_t trim = end;
        while (trim > out.pieces.back().begin && t[trim - 1] == ' ') --trim;
        const float trimmed = widthOf(t, out.pieces.back().begin, trim);
        line.width -= out.pieces.back().width - trimmed;
        out.pieces.back().width = trimmed;
        endLine(r.size);
      }
    }
  }
  endLine(runs_.empty() ? fontSize_ : runs_.back().size);
}

float Text::PreferredWidth() {
  Reparse();
  if (!unitValid_) {
    Measure(1.0f, 0.0f, unitLayout_);
    unitValid_ = true;
  }
  return unitLayout_.width;
}

float Text::PreferredHeight() {
  PreferredWidth();
  return unitLayout_.height;
}

glm::vec2 Text::GetPreferredValues(const std::string& t) {
  const std::string keep = text_;
  SetText(t);
  const glm::vec2 v(PreferredWidth(), PreferredHeight());
  SetText(keep);
  return v;
}

void Text::Rasterise(float scale) {
  Reparse();
  Measure(scale, wrapWidth_ * scale, pixelLayout_);
  const int w = std::max(1, static_cast<int>(std::ceil(pixelLayout_.width)));
  const int h = std::max(1, static_cast<int>(std::ceil(pixelLayout_.height)));
  if (!texture_) texture_ = std::make_shared<Texture2D>(w, h);
  texture_->Resize(w, h);
  std::fill(texture_->Pixels().begin(), texture_->Pixels().end(), uint8_t{0});
  float top = 0;
  for (const Line& line : pixelLayout_.lines) {
    const float baseline = top + line.ascent;
    for (size_t p = line.firstPiece; p < line.firstPiece + line.pieceCount; ++p) {
      const Piece& piece = pixelLayout_.pieces[p];
      const RichRun& r = runs_[piece.run];
      if (r.kind != RichRun::Kind::Text) continue;
      TTF_Font* f = Fonts::Get().At(PixelSize(r.size, scale));
      if (!f) continue;
      const std::string part = r.text.substr(piece.begin, piece.end - piece.begin);
      SDL_Surface* glyphs = part.empty() ? nullptr : TTF_RenderUTF8_Blended(f, part.c_str(), SDL_Color{255, 255, 255, 255});
      if (!glyphs) continue;
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ABGR8888, 0);
      SDL_FreeSurface(glyphs);
      if (!rgba) continue;
      const int ox = static_cast<int>(piece.x), oy = static_cast<int>(baseline) - TTF_FontAscent(f);
      const uint8_t rgb[3] = {static_cast<uint8_t>(std::clamp(r.color.r, 0.0f, 1.0f) * 255.0f),
                              static_cast<uint8_t>(std::clamp(r.color.g, 0.0f, 1.0f) * 255.0f),
                              static_cast<uint8_t>(std::clamp(r.color.b, 0.0f, 1.0f) * 255.0f)};
      SDL_LockSurface(rgba);
      for (int y = 0; y < rgba->h; ++y) {
        const int ty = oy + y;
        if (ty < 0 || ty >= h) continue;
        const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
          const int tx = ox + x;
          if (tx < 0 || tx >= w) continue;
          const uint8_t a = static_cast<uint8_t>(src[x * 4 + 3] * std::clamp(r.color.a, 0.0f, 1.0f));
          uint8_t* d = &texture_->Pixels()[(static_cast<size_t>(ty) * static_cast<size_t>(w) + static_cast<size_t>(tx)) * 4];
          if (a <= d[3]) continue;  // overlapping glyph edges keep the stronger coverage
          d[0] = rgb[0];
          d[1] = rgb[1];
          d[2] = rgb[2];
          d[3] = a;
        }
      }
      SDL_UnlockSurface(rgba);
      SDL_FreeSurface(rgba);
    }
    top += line.height;
  }
  texture_->MarkChanged();
  rasterScale_ = scale;
  rasterValid_ = rasterHasPixels_ = true;
}

void Text::Populate(Overlay& out, float alpha) {
  RectTransform* rt = GetRectTransform();
  if (!rt || text_.empty()) return;
  const glm::mat4 m = GetTransform().LocalToWorld();
  const float scale = std::max(1e-3f, glm::length(glm::vec3(m[1])));
  const bool gl = Renderer::GraphicsAvailable();
  const float wrapAt = wrap_ ? rt->GetRect().width : 0.0f;
  if (wrapAt != wrapWidth_) {
    wrapWidth_ = wrapAt;
    rasterValid_ = false;
  }
  if (!rasterValid_ || std::abs(scale - rasterScale_) > 1e-3f || (gl && !rasterHasPixels_)) {
    if (gl) {
      Rasterise(scale);
    } else {
      // Headless: nothing to see, but the layout and the draw call count.
      Reparse();
      Measure(scale, wrapWidth_ * scale, pixelLayout_);
      rasterScale_ = scale;
      rasterValid_ = true;
      rasterHasPixels_ = false;
    }
  }
  const Rect r = rt->GetRect();
  const float bh = pixelLayout_.height / scale;
  const int a = static_cast<int>(alignment);
  const int col = a % 3, row = a / 3;
  const float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + bh) * 0.5f : r.y + bh;
  const glm::vec4 tint = this->Tint() * glm::vec4(1, 1, 1, alpha);
  float lineTop = top;
  // One quad per line, so each line aligns on its own; sprites go on top.
  const float texW = texture_ ? static_cast<float>(texture_->Width()) : 1.0f;
  const float texH = texture_ ? static_cast<float>(texture_->Height()) : 1.0f;
  float pixelTop = 0;
  for (const Line& line : pixelLayout_.lines) {
    const float lw = line.width / scale, lh = line.height / scale;
    const float left = col == 0 ? r.x : col == 1 ? r.x + (r.width - lw) * 0.5f : r.x + r.width - lw;
    auto world = [&](float x, float y) { return glm::vec2(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    if (line.width > 0) {
      const glm::vec2 c[4] = {world(left, lineTop - lh), world(left, lineTop), world(left + lw, lineTop),
                              world(left + lw, lineTop - lh)};
      const glm::vec4 uv(0.0f, 1.0f - (pixelTop + line.height) / texH, line.width / texW, 1.0f - pixelTop / texH);
      out.AddQuad(c, uv, tint, texture_.get(), GetMaterial().get());
    }
    const float baseline = lineTop - line.ascent / scale;
    for (size_t p = line.firstPiece; p < line.firstPiece + line.pieceCount; ++p) {
      const Piece& piece = pixelLayout_.pieces[p];
      const RichRun& run = runs_[piece.run];
      if (run.kind != RichRun::Kind::Sprite || !sprites_) continue;
      const Sprite& s = sprites_->sprites[static_cast<size_t>(run.sprite)];
      const float pw = piece.width / scale, air = pw / 1.1f * 0.05f;
      const float sh = pw / 1.1f * (s.Size().x > 0 ? s.Size().y / s.Size().x : 1.0f);
      const float x0 = left + piece.x / scale + air, y0 = baseline - 0.1f * sh;
      const glm::vec2 c[4] = {world(x0, y0), world(x0, y0 + sh), world(x0 + pw - 2 * air, y0 + sh),
                              world(x0 + pw - 2 * air, y0)};
      out.AddQuad(c, s.uv, tint, s.texture.get(), nullptr);
    }
    lineTop -= lh;
    pixelTop += line.height;
  }
}

}  // namespace Engine
