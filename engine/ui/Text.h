#pragma once
// A text drawn with SDL2_ttf and the DejaVu font: size (canvas units),
// colour, alignment in its rectangle, rich text (RichText.h) with inline
// sprites from a sprite set, and its preferred size. Lines break at '\n'.
// With word wrap, lines also break between words where the rectangle ends.
// The glyphs are rasterised at the canvas's pixel scale when the text, its
// size or colour change; headless only the measuring runs.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"

namespace Engine {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text : public Graphic {
 public:
  // Room for a short label's runs and layout from the start, so that a text
  // first filled or changed during play does not allocate for them.
  Text();
  const char* TypeName() const override { return "Text"; }

  const std::string& GetText() const { return text_; }
  void SetText(std::string t);
  float FontSize() const { return fontSize_; }
  void SetFontSize(float s);
  void SetColor(const glm::vec4& c) override;
  TextAlignment alignment = TextAlignment::Center;
  // Breaks lines between words to fit the rectangle's width.
  bool WordWrap() const { return wrap_; }
  void SetWordWrap(bool on);
  bool RichText() const { return rich_; }
  void SetRichText(bool on);
  const std::shared_ptr<SpriteAsset>& GetSpriteAsset() const { return sprites_; }
  void SetSpriteAsset(std::shared_ptr<SpriteAsset> s);

  // The size the text needs, in canvas units.
  float PreferredWidth();
  float PreferredHeight();
  glm::vec2 GetPreferredValues(const std::string& text);

  void Populate(Overlay& out, float alpha) override;
  // The glyph image of the last draw (tests), or null.
  const Texture2D* GlyphTexture() const { return texture_.get(); }
  // Where the font was found ("" when none was).
  static const std::string& FontPath();

  struct Piece {
    size_t run;
    size_t begin, end;  // bytes of the run's text on this line
    float x, width;
  };
  struct Line {
    size_t firstPiece, pieceCount;
    float width, ascent, descent, height;
  };
  struct Layout {
    std::vector<Piece> pieces;
    std::vector<Line> lines;
    float width = 0, height = 0;
  };
  // The lines and their pixel widths as last drawn (tests, tools).
  const Layout& DrawnLayout() const { return pixelLayout_; }

 private:
  void Reparse();
  // maxWidth in pixels at this scale; 0 does not wrap.
  void Measure(float scale, float maxWidth, Layout& out) const;
  void Rasterise(float scale);

  std::string text_;
  float fontSize_ = 36.0f;
  bool rich_ = true;
  bool wrap_ = false;
  float wrapWidth_ = 0.0f;  // the width the last layout wrapped at
  std::shared_ptr<SpriteAsset> sprites_;
  std::vector<RichRun> runs_;
  bool parsed_ = false;
  Layout unitLayout_;
  bool unitValid_ = false;
  Layout pixelLayout_;
  std::shared_ptr<Texture2D> texture_;
  float rasterScale_ = 0.0f;
  bool rasterValid_ = false;
  bool rasterHasPixels_ = false;
};

}  // namespace Engine
