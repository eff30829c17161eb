// Rich-text parsing and text measuring (SDL2_ttf with DejaVu Sans).
#include <gtest/gtest.h>

#include "tests/engine/ui/UiFixture.h"

using namespace Engine;

namespace {

using Kind = RichRun::Kind;

// Each expected run lists kind, text, size, colour and sprite index, with -1 as the index wherever
// the run is not a sprite.
struct ParseCase {
  const char* markup;
  std::vector<RichRun> runs;
};

TEST(RichTextTest, ParsesSizeColourSpriteAndLineTags) {
  const glm::vec4 w(1.0f), red(1, 0, 0, 1);
  // All cases start from size 20 in white. Sizes nest: -5 gives 15, and 50% inside it is taken
  // from that 15 and gives 7.5, not 10. A tag that is never closed holds to the end of the text.
  const ParseCase cases[] = {
      {"plain", {{Kind::Text, "plain", 20, w, -1}}},
      {"a<size=+10>b</size>c", {{Kind::Text, "a", 20, w, -1}, {Kind::Text, "b", 30, w, -1}, {Kind::Text, "c", 20, w, -1}}},
      {"<size=-5>s<size=50%>t</size></size>", {{Kind::Text, "s", 15, w, -1}, {Kind::Text, "t", 7.5f, w, -1}}},
      {"<size=12>x", {{Kind::Text, "x", 12, w, -1}}},
      {"Gems <sprite=2> 42",
       {{Kind::Text, "Gems ", 20, w, -1}, {Kind::Sprite, "", 20, w, 2}, {Kind::Text, " 42", 20, w, -1}}},
      {"<color=#FF0000>hot</color> cold", {{Kind::Text, "hot", 20, red, -1}, {Kind::Text, " cold", 20, w, -1}}},
      {"one\ntwo", {{Kind::Text, "one", 20, w, -1}, {Kind::LineBreak, "", 20, w, -1}, {Kind::Text, "two", 20, w, -1}}},
      // What does not parse stays text, and a stray closing tag is dropped.
      {"<size=big>a</size>", {{Kind::Text, "<size=big>a", 20, w, -1}}},
      {"1 < 2 <b>", {{Kind::Text, "1 < 2 <b>", 20, w, -1}}},
      {"<sprite=-1>", {{Kind::Text, "<sprite=-1>", 20, w, -1}}},
      {"<color=red>x", {{Kind::Text, "<color=red>x", 20, w, -1}}},
  };
  // Shared by all the cases, so the parser has to replace what the previous one left in it.
  std::vector<RichRun> out;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    ParseRichText(c.markup, 20.0f, w, true, out);
    // Must stop the test on a mismatch, because the loop below indexes the expected runs by the
    // size of the output.
    ASSERT_EQ(out.size(), c.runs.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].kind, c.runs[i].kind) << i;
      EXPECT_EQ(out[i].text, c.runs[i].text) << i;
      EXPECT_FLOAT_EQ(out[i].size, c.runs[i].size) << i;
      EXPECT_EQ(out[i].color, c.runs[i].color) << i;
      EXPECT_EQ(out[i].sprite, c.runs[i].sprite) << i;
    }
  }
  ParseRichText("<size=+10>b</size>", 20.0f, w, false, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, "<size=+10>b</size>") << "rich text off: tags are text";
}

class TextTest : public TestSupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Skipping in SetUp keeps the test body from running, so text_ is never used while still null.
    if (Text::FontPath().empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    text_ = Element("Label", MakeCanvas("Canvas"), {0, 0}, {600, 200})->AddComponent<Text>();
    text_->SetFontSize(40);
  }
  // Also leaves the string set as the label's text, so later reads of the label see the last one
  // measured.
  float Width(const std::string& s) {
    text_->SetText(s);
    return text_->PreferredWidth();
  }
  Text* text_ = nullptr;
};

TEST_F(TextTest, PreferredWidthGrowsWithTextSizeTagsAndSprites) {
  const float one = Width("Level 12");
  EXPECT_GT(one, 100.0f);
  EXPECT_LT(one, 250.0f);
  EXPECT_GT(Width("Level 120"), one + 15.0f);
  text_->SetFontSize(80);
  EXPECT_NEAR(Width("Level 12"), 2 * one, one * 0.08f) << "twice the size, twice as wide";
  text_->SetFontSize(40);
  EXPECT_GT(Width("Level <size=+20>12</size>"), one + 10.0f);
  EXPECT_NEAR(Width("Level <size=+0>12</size>"), one, 1.0f) << "a tag alone takes no room";
  EXPECT_NEAR(text_->GetPreferredValues("Level 12\nLevel 12").x, one, 1.0f) << "lines: the widest";
  EXPECT_GT(text_->GetPreferredValues("a\nb").y, 1.8f * text_->GetPreferredValues("a").y);

  // Two spaces on purpose: they are what remains of "Gems <sprite=0> 42" when the sprite takes no
  // room.
  const float plain = Width("Gems  42");
  EXPECT_NEAR(Width("Gems <sprite=0> 42"), plain, 0.5f) << "no sprite set: an unknown sprite takes no room";
  auto set = std::make_shared<SpriteAsset>();
  set->sprites.push_back({std::make_shared<Texture2D>(32, 32)});
  text_->SetSpriteAsset(set);
  const float withSprite = Width("Gems <sprite=0> 42");
  // The font size is 40 here, so the sprite must add between 25 and 60 pixels to the line.
  EXPECT_GT(withSprite, plain + 25.0f) << "a square sprite is about a font height wide";
  EXPECT_LT(withSprite, plain + 60.0f);
}

TEST_F(TextTest, WordWrapBreaksBetweenWordsWithinTheRectangle) {
  text_->SetText("one two three four five six seven");
  // Measured before wrapping is turned on. At 40% of this width the text cannot fit on two lines,
  // which hold at most 80% of it, hence at least three below.
  const float unwrapped = text_->PreferredWidth();
  text_->GetComponent<RectTransform>()->SetSizeDelta({unwrapped * 0.4f, 400});
  text_->SetWordWrap(true);
  Frames(1);
  const Text::Layout& l = text_->DrawnLayout();
  ASSERT_GE(l.lines.size(), 3u);
  for (const Text::Line& line : l.lines) {
    EXPECT_LE(line.width, unwrapped * 0.4f + 0.5f);
    EXPECT_GT(line.width, 0.0f);
  }
  EXPECT_FLOAT_EQ(text_->PreferredWidth(), unwrapped) << "the preferred width is the unwrapped one";
  // Every byte of the text is on some line, in order, none twice.
  size_t next = 0;
  // Pieces are half-open byte ranges: each must begin where the last one ended, so the spaces at
  // line breaks have to belong to a piece too.
  for (const Text::Piece& p : l.pieces) {
    EXPECT_EQ(p.begin, next);
    next = p.end;
  }
  EXPECT_EQ(next, text_->GetText().size());
  // A word longer than the line still shows, on a line of its own.
  text_->SetText("a supercalifragilistic b");
  text_->GetComponent<RectTransform>()->SetSizeDelta({60, 400});
  Frames(1);
  // The long word is wider than 60 pixels but is not split, so the lines are "a", the word and
  // "b".
  EXPECT_EQ(text_->DrawnLayout().lines.size(), 3u);
}

}  // namespace
