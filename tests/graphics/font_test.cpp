// Bitmap fonts: measuring, kerning, the "?" fallback, wrapping and alignment on
// a small hand-written description (glyph quads recorded by the headless
// platform); the font slots; and fonts baked by `kz8-data font`.
#include "graphics/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "graphics/graphics_fixture.h"
#include "graphics/screen_transform.h"
#include "support/system/headless_system.h"

using namespace kz8test;

namespace {

// 'A' 9 wide with a kerning pair (A, V, -3); 'W' 100 wide for wrapping; the
// space 10 wide; '?' 7 wide. Glyph children may have any element name.
std::string description(int kerningCount = 1, bool question = true, int outline = 0) {
  // <kernings count> takes kerningCount even though the A-V pair is always listed. <chars count>
  // stays 5 even without '?', so the tests can set counts against the entries.
  std::string text = R"(<?xml version="1.0"?>
<font>
  <info face="Test Sans" size="10" outline=")" + std::to_string(outline) + R"("/>
  <common lineHeight="12" base="10" scaleW="128" scaleH="64" pages="1" packed="0"/>
  <chars count="5">
    <!-- glyph rectangles in a 128 x 64 page -->
    <char id="65" x="0" y="0" width="8" height="10" xoffset="1" yoffset="2" xadvance="9"/>
    <glyph id="86" x="16" y="0" width="8" height="10" xoffset="0" yoffset="2" xadvance="9"/>
    <char id="87" x="32" y="0" width="90" height="10" xoffset="0" yoffset="2" xadvance="100"/>
    <char id="32" x="0" y="32" width="0" height="0" xoffset="0" yoffset="0" xadvance="10"/>
)";
  // The '?' rectangle at (64, 32) is the fallback glyph. Its texture coordinates, 64/128 and
  // 32/64, identify it among the drawn quads.
  if (question) text += R"(    <char id="63" x="64" y="32" width="6" height="10" xoffset="0" yoffset="3" xadvance="7"/>
)";
  text += R"(  </chars>
  <kernings count=")" + std::to_string(kerningCount) + R"(">
    <kerning first="65" second="86" amount="-3"/>
  </kernings>
</font>)";
  return text;
}

const Colour WHITE_TEXT{255, 255, 255, 255};

// SetUp zeroes the offset, and TearDown resets only the scale, the one transform value these tests
// change.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_system.install();
    setGraphicsScale(1.0f, 1.0f);
    setGraphicsOffset(0.0f, 0.0f);
  }
  void TearDown() override { setGraphicsScale(1.0f, 1.0f); }

  // The 128 x 64 RGBA texture matches scaleW and scaleH in the description.
  std::unique_ptr<Font> font(int kerningCount = 1, bool question = true, int outline = 0) {
    return std::make_unique<Font>(description(kerningCount, question, outline).c_str(),
                                  m_system.createTexture(128, 64, 4));
  }
  // Left edges of the glyph quads drawn since the last clear (zero-width glyphs skipped).
  std::vector<float> glyphLefts() {
    std::vector<float> lefts;
    for (const DrawCall& quad : m_system.drawsOf(DrawKind::Quad))
      if (quad.params.w > 0) lefts.push_back(quad.positions[0]);
    return lefts;
  }
  // A, V and W have yoffset 2, so a line drawn at y has its glyph tops at y + 2.
  std::vector<float> glyphTops() {
    std::vector<float> tops;
    for (const DrawCall& quad : m_system.drawsOf(DrawKind::Quad))
      if (quad.params.w > 0) tops.push_back(quad.positions[1]);
    return tops;
  }

  HeadlessSystem m_system;
};

TEST_F(FontTest, DescriptionIsRead) {
  std::unique_ptr<Font> f = font();
  EXPECT_EQ(f->face(), "Test Sans");
  EXPECT_EQ(f->size(), 10);
  EXPECT_EQ(f->lineHeight(), 12);
  EXPECT_EQ(f->base(), 10);
  EXPECT_EQ(f->scaleW(), 128);
  EXPECT_EQ(f->glyphCount(), 5u);
  EXPECT_EQ(f->glyph('V').x, 16.0f);  // read although its element is not "char"
  EXPECT_EQ(f->glyphHeight('A'), 10);
  // glyphBottom is yoffset plus height: 2 + 10 = 12.
  EXPECT_EQ(f->glyphBottom('A'), 12);
}

// Descriptions written by hand or by other tools carry DOCTYPEs, stray text
// and comments between the elements; only the elements hold font data.
TEST_F(FontTest, NodesOtherThanElementsAreSkippedAtEveryLevel) {
  const std::string clean = description();
  // The CDATA section is text: the glyph in it must not join the font.
  const std::string noise = "\n  <!DOCTYPE font>\n  stray text\n  <!-- a note -->\n  <![CDATA[<char id=\"90\"/>]]>\n  ";
  std::string noisy = clean;
  // Noise goes after the first occurrence of each anchor. That includes just inside <font> and
  // <chars>, after the 'A' glyph (the first xadvance 9), inside <kernings>, after the pair and
  // after </chars>.
  for (const char* after : {"<font>", "<chars count=\"5\">", "xadvance=\"9\"/>", "<kernings count=\"1\">",
                            "amount=\"-3\"/>", "</chars>"}) {
    size_t at = noisy.find(after);
    ASSERT_NE(at, std::string::npos) << after;
    noisy.insert(at + strlen(after), noise);
  }
  // A clean load without a texture gives the values to match. Equal glyph counts show that the
  // glyph inside CDATA was not added.
  Font expected(clean.c_str(), nullptr);
  Font f(noisy.c_str(), nullptr, "noisy");
  EXPECT_EQ(f.face(), expected.face());
  EXPECT_EQ(f.lineHeight(), expected.lineHeight());
  EXPECT_EQ(f.scaleH(), expected.scaleH());
  EXPECT_EQ(f.kerningCount(), expected.kerningCount());
  ASSERT_EQ(f.glyphCount(), expected.glyphCount());
  for (uint16_t code : {'A', 'V', 'W', ' ', '?'}) {
    const Glyph &got = f.glyph(code), &want = expected.glyph(code);
    EXPECT_EQ(std::vector<float>({got.x, got.y, got.width, got.height, got.xoffset, got.yoffset, got.xadvance}),
              std::vector<float>({want.x, want.y, want.width, want.height, want.xoffset, want.yoffset,
                                  want.xadvance}))
        << code;
  }
  EXPECT_EQ(f.kerning('A', 'V'), -3);
}

TEST_F(FontTest, KerningOnlyWhenThePairListCountsPairs) {
  // A then V advances 9 and 9 and kerns -3, giving 15. V then A has no pair.
  EXPECT_EQ(font(1)->textWidth("AV"), 9 + 9 - 3);
  EXPECT_EQ(font(1)->textWidth("VA"), 18);
  EXPECT_EQ(font(0)->textWidth("AV"), 18);  // the pair is listed, but the count says 0
  EXPECT_EQ(font(0)->kerning('A', 'V'), 0);

  std::unique_ptr<Font> f = font(1);
  m_system.clearRecord();
  // A draws at x 10 plus its xoffset 1. V starts at 10 + 9 - 3 = 16 with xoffset 0.
  f->drawText("AV", 10.0f, 0.0f, WHITE_TEXT);
  EXPECT_EQ(glyphLefts(), (std::vector<float>{10 + 1, 10 + 9 - 3}));
}

TEST_F(FontTest, OutlinesWidenEveryGlyph) {
  // Outline 1 makes A advance 1 + 1 + 9 = 11 and stand 10 + 1 high. drawChar returns the next pen
  // x, 5 + 11 = 16.
  std::unique_ptr<Font> f = font(0, true, 1);
  EXPECT_EQ(f->glyphAdvance('A'), 1 + 1 + 9);
  EXPECT_EQ(f->textWidth("AA"), 2 * (9 + 2));
  EXPECT_EQ(f->glyphHeight('A'), 11);
  EXPECT_EQ(f->drawChar('A', 5.0f, 0.0f, WHITE_TEXT), 5 + 1 + 9 + 1);
}

TEST_F(FontTest, MissingGlyphsUseTheQuestionMark) {
  std::unique_ptr<Font> f = font();
  // A missing code point takes the '?' advance of 7. The two bytes of U+00E9 decode to one code
  // point, so the width is still 7.
  EXPECT_EQ(f->textWidth("Z"), 7);
  EXPECT_EQ(f->textWidth("\xC3\xA9"), 7);  // U+00E9, not in the font
  m_system.clearRecord();
  f->drawText("Z", 0.0f, 0.0f, WHITE_TEXT);
  std::vector<DrawCall> quads = m_system.drawsOf(DrawKind::Quad);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].params.uLeft, 64.0f / 128);  // the "?" rectangle
  EXPECT_FLOAT_EQ(quads[0].params.vTop, 32.0f / 64);

  // Without a '?' element the font adds an empty one. The count stays 5 (four listed plus it), and
  // fallbacks measure 0.
  std::unique_ptr<Font> bare = font(1, false);
  EXPECT_EQ(bare->textWidth("Z"), 0);  // an empty "?" joins the font
  EXPECT_EQ(bare->glyphCount(), 5u);
  EXPECT_EQ(bare->textWidth("\xFF"), 0);  // invalid UTF-8
}

TEST_F(FontTest, GlyphsLandOnTheRequestedScreenPixelsAtAnyScale) {
  std::unique_ptr<Font> f = font();
  // At scale 2/3, 'A' still lands at (30 + 1, 40 + 2), with offsets added in screen pixels. Float
  // rounding is why the checks allow 1e-4.
  setGraphicsScale(2.0f / 3.0f, 2.0f / 3.0f);
  m_system.clearRecord();
  f->drawText("A", 30.0f, 40.0f, WHITE_TEXT);
  std::vector<DrawCall> quads = m_system.drawsOf(DrawKind::Quad);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR(quads[0].positions[0], 31.0f, 1e-4);
  EXPECT_NEAR(quads[0].positions[1], 42.0f, 1e-4);
  EXPECT_FLOAT_EQ(quads[0].positions[6] - quads[0].positions[0], 8.0f);  // unscaled size
  EXPECT_TRUE(quads[0].params.smooth);
}

TEST_F(FontTest, WrapLimitIsInclusiveAtTheBoundary) {
  std::unique_ptr<Font> f = font();
  // Two 100-pixel words and a 10-pixel space.
  EXPECT_EQ(f->countLines("W W", 209), 2);
  EXPECT_EQ(f->countLines("W W", 210), 1);
  EXPECT_EQ(f->countLines("W   W", 210), 1);  // runs of spaces are one separator
  EXPECT_EQ(f->countLines("W", 50), 1);       // a word wider than the limit keeps its own line
  // Two lines of lineHeight 12 give a height of 24.
  EXPECT_EQ(f->drawWrappedText("W W", 0, 0, 209, WHITE_TEXT, ALIGN_LEFT), 24);
}

TEST_F(FontTest, CentredAndRightAlignment) {
  std::unique_ptr<Font> f = font();
  // Centring uses integer halves: 401 / 2 = 200, minus 100 / 2 = 50, from x 20, gives 170. Right
  // alignment puts W's left edge at 20 + 300 - 100.
  struct Case {
    int alignment, width;
    float firstLeft;
  } cases[] = {
      {ALIGN_CENTRE, 401, 20 + 200 - 50},  // (401 / 2) - (100 / 2)
      {ALIGN_RIGHT, 300, 20 + 200},
      {ALIGN_LEFT, 300, 20},
      {7, 300, 20},  // unknown alignments draw left-aligned
  };
  for (const Case& c : cases) {
    m_system.clearRecord();
    f->drawWrappedText("W", 20, 5, c.width, WHITE_TEXT, c.alignment);
    EXPECT_EQ(glyphLefts(), std::vector<float>{c.firstLeft}) << c.alignment;
  }
  m_system.clearRecord();
  // W + space + A and A + space + W are each 119, over 111, so each word gets its own line. The
  // tops step by 12 from 100 + 2.
  f->drawWrappedText("W A W", 0, 100, 111, WHITE_TEXT, ALIGN_CENTRE);  // no two words fit in 111: three lines
  EXPECT_EQ(glyphTops(), (std::vector<float>{102, 114, 126}));
}

TEST_F(FontTest, EmptyAndNullTexts) {
  std::unique_ptr<Font> f = font();
  EXPECT_EQ(f->textWidth(""), 0);
  EXPECT_EQ(f->textWidth(nullptr), 0);
  // Empty or space-only text still takes one 12-pixel line. Null text or a negative width returns
  // 0.
  EXPECT_EQ(f->drawWrappedText("", 0, 0, 100, WHITE_TEXT, ALIGN_LEFT), 12);
  EXPECT_EQ(f->drawWrappedText("   ", 0, 0, 100, WHITE_TEXT, ALIGN_LEFT), 12);
  EXPECT_EQ(f->countLines("", 100), 1);
  EXPECT_EQ(f->drawWrappedText(nullptr, 0, 0, 100, WHITE_TEXT, ALIGN_LEFT), 0);
  EXPECT_EQ(f->drawWrappedText("W", 0, 0, -1, WHITE_TEXT, ALIGN_LEFT), 0);
  EXPECT_EQ(f->countLines(nullptr, 100), 0);
}

TEST_F(FontTest, AtMostSixtyFourLines) {
  std::unique_ptr<Font> f = font();
  std::string text;
  // Two W's with a space measure 210, over 150, so there is one word per line. The count and the
  // height stop at 64 lines, 64 x 12 = 768, and the last top is 63 x 12 + 2.
  for (int i = 0; i < 100; ++i) text += "W ";
  EXPECT_EQ(f->countLines(text.c_str(), 150), 64);
  m_system.clearRecord();
  EXPECT_EQ(f->drawWrappedText(text.c_str(), 0, 0, 150, WHITE_TEXT, ALIGN_LEFT), 64 * 12);
  std::vector<float> tops = glyphTops();
  ASSERT_EQ(tops.size(), 64u);  // the words after the 64th line are dropped
  EXPECT_FLOAT_EQ(tops.back(), 63 * 12 + 2);
}

TEST_F(FontTest, LongTextsAreTakenWhole) {
  std::unique_ptr<Font> f = font();
  std::string text;
  while (text.size() < 2000) text += "A ";  // 1000 words, 2000 bytes
  EXPECT_EQ(f->countLines(text.c_str(), 100000), 1);
  // At limit 9 each 9-wide A fills its line exactly, since the limit is inclusive, so 1000 words
  // cap at 64 lines.
  EXPECT_EQ(f->countLines(text.c_str(), 9), 64);
  m_system.clearRecord();
  f->drawWrappedText(text.c_str(), 0, 0, 100000, WHITE_TEXT, ALIGN_LEFT);
  EXPECT_EQ(glyphLefts().size(), 1000u);
  EXPECT_FLOAT_EQ(glyphLefts().back(), 999 * 19 + 1);  // each "A " advances 9 + 10
}

TEST_F(FontTest, TextBoxFillsBehindTheLine) {
  std::unique_ptr<Font> f = font();
  m_system.clearRecord();
  // The expected 7 and 28 equal 10 - 3 and 10 + 15 + 3: the kerned AV width with 3 pixels on each
  // side. The expected 20 and 32 span one 12-pixel line.
  f->drawTextBox("AV", 10, 20, WHITE_TEXT, Colour{0, 0, 0, 150});
  std::vector<DrawCall> rects = m_system.drawsOf(DrawKind::Rect);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(std::vector<float>(rects[0].positions, rects[0].positions + 4), (std::vector<float>{7, 20, 28, 32}));
  EXPECT_EQ(rects[0].colour.a, 150);
  EXPECT_EQ(glyphLefts().size(), 2u);
}

TEST_F(FontTest, FontWithoutTextureMeasuresButDrawsNothing) {
  // Without a texture the kerned width, 15, is still measured, but no draw of any kind is
  // recorded.
  Font f(description().c_str(), nullptr);
  EXPECT_EQ(f.textWidth("AV"), 15);
  m_system.clearRecord();
  f.drawText("AV", 0, 0, WHITE_TEXT);
  EXPECT_TRUE(m_system.draws().empty());
}

// --- The font slots ---

class FontManagerTest : public FontTest {
 protected:
  // Stages two font files, each a numbered page plus the test description. Then it remounts and
  // calls FontManager::init before any getFont.
  void SetUp() override {
    FontTest::SetUp();
    std::filesystem::create_directories(m_data.stage() + "graphics/common/fonts");
    writePng(m_data.work() + "page.png", TestImage(128, 64));
    for (const char* name : {"century_gothic_24", "dgfont_16"}) {
      std::string base = m_data.stage() + "graphics/common/fonts/" + name;
      CommandResult r = runTool({"anim", "pages", "--numbered", base, m_data.work() + "page.png"});  // "_0.tex"
      ASSERT_EQ(r.status, 0) << r.output;
      writeFile(base + ".xml", description());
    }
    m_data.remount();
    FontManager::init();
  }
  // Fonts are unloaded while this test's system is still installed.
  void TearDown() override {
    FontManager::unloadAll();
    FontTest::TearDown();
  }
  GraphicsData m_data;
};

TEST_F(FontManagerTest, SlotsLoadOnFirstUseAndSharedFilesGetTheirOwnCopies) {
  // Two slots that name century_gothic_24 load separate Font objects. Asking for a slot again
  // returns the Font already loaded.
  Font* menu = FontManager::getFont(FONT_CENTURY_GOTHIC_24_SECOND);
  Font* plain = FontManager::getFont(FONT_CENTURY_GOTHIC_24);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(menu, plain);
  EXPECT_EQ(FontManager::getFont(FONT_CENTURY_GOTHIC_24_SECOND), menu);
  ASSERT_NE(menu->texture(), nullptr);
  EXPECT_EQ(menu->texture()->width(), 128);
  int live = m_system.liveTextures();
  FontManager::unloadAll();
  EXPECT_EQ(m_system.liveTextures(), live - 2);  // each font took its texture along
  // The italic slot's file name is read although that file was never staged.
  EXPECT_STREQ(FontManager::fileName(FONT_CENTURY_GOTHIC_ITALIC_24_SECOND), "century_gothic_italic_24");
}

TEST_F(FontManagerTest, UnknownIdsAndMissingFilesAreFatal) {
  // The parentheses are escaped because the message is a regular expression. FONT_BONOBO_24 is a
  // known slot whose file is not staged.
  EXPECT_EXIT(FontManager::getFont(14), ::testing::ExitedWithCode(1), "FontManager::loadFont\\(\\): unknown FontID");
  EXPECT_EXIT(FontManager::loadFont(-1), ::testing::ExitedWithCode(1), "unknown FontID");
  EXPECT_EXIT(FontManager::getFont(FONT_BONOBO_24), ::testing::ExitedWithCode(1), "Couldn't open font file!");
}

// --- Baked fonts ---

TEST_F(FontTest, BakedDejaVuFontLoadsWithKerningAndWhiteGlyphs) {
  GraphicsData data;
  std::filesystem::create_directories(data.stage() + "graphics/common/fonts");
  // Bakes DejaVu Sans at size 24 from the system font directory: outline 0 under gosmicksans_24,
  // outline 1 under bonobo_24.
  for (auto [name, outline] : {std::pair<const char*, const char*>{"gosmicksans_24", "0"}, {"bonobo_24", "1"}}) {
    CommandResult r = runTool({"font", "--outline", outline, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "24",
                               data.stage() + "graphics/common/fonts/" + name});
    ASSERT_EQ(r.status, 0) << r.output;
  }
  data.remount();
  FontManager::init();
  for (int id : {FONT_GOSMICKSANS_24, FONT_BONOBO_24}) {
    Font* f = FontManager::getFont(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size(), 24);
    EXPECT_EQ(f->outline(), id == FONT_BONOBO_24 ? 1 : 0);
    EXPECT_GT(f->lineHeight(), 24);
    EXPECT_GE(f->glyphCount(), 95u + 96u);  // ASCII and Latin-1 at least
    EXPECT_GT(f->kerningCount(), 0);
    EXPECT_LT(f->kerning('A', 'V'), 0);
    EXPECT_GT(f->glyph(0x2026).width, 0.0f);  // the ellipsis is baked
    EXPECT_GT(f->textWidth("Velmo"), f->textWidth("Vel"));
    const auto* page = static_cast<const HeadlessTexture*>(f->texture());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->bytesPerPixel(), 4);
    // Letters are white with coverage in alpha; the halo of an outline is dark.
    bool dark = false;
    // Steps four bytes per pixel and skips fully transparent ones. Without an outline every
    // visible pixel must be pure white. With one, some fully opaque pixel must have red 0.
    for (size_t i = 0; i < page->pixels().size(); i += 4) {
      const uint8_t* p = &page->pixels()[i];
      if (p[3] == 0) continue;
      if (id == FONT_GOSMICKSANS_24) {
        ASSERT_EQ(p[0] + p[1] + p[2], 3 * 255) << i;
      }
      dark = dark || (p[3] == 255 && p[0] == 0);
    }
    EXPECT_EQ(dark, id == FONT_BONOBO_24);
  }
  FontManager::unloadAll();
}

}  // namespace
