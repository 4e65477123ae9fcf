// Bitmap fonts. A `Font` is an XML description (glyph rectangles, offsets,
// advances and kerning pairs) and one texture page of glyph images; it measures
// text, wraps it at spaces and draws it glyph by glyph. `FontManager` keeps the
// fourteen font slots of the `FontID`s, each loaded on first use from
// "graphics/common/fonts/<name>.xml" and "<name>_0.tex".
//
// Text arrives as UTF-8 and is looked up as UTF-16 (kz8_widen). Positions and
// sizes are screen pixels: glyph positions are taken back through the
// world-to-screen transform when drawn, so fonts must be reloaded
// (FontManager::unloadAll) whenever the transform changes. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "system/system.h"
#include "system/texture.h"

enum FontID {
  FONT_DGFONT_16 = 0,
  FONT_DGFONT_24 = 1,
  FONT_BONOBO_24 = 2,
  FONT_GOSMICKSANS_24 = 3,
  FONT_GOSMICKSANS_32 = 4,
  FONT_GOSMICKSANS_36 = 5,
  FONT_CENTURY_GOTHIC_16 = 6,
  FONT_CENTURY_GOTHIC_24 = 7,
  FONT_CENTURY_GOTHIC_ITALIC_24 = 8,
  FONT_CENTURY_GOTHIC_40 = 9,
  FONT_CENTURY_GOTHIC_BOLD_48 = 10,
  FONT_CENTURY_GOTHIC_24_SECOND = 11,         // own copy of the files of 7
  FONT_CENTURY_GOTHIC_16_SECOND = 12,         // of 6
  FONT_CENTURY_GOTHIC_ITALIC_24_SECOND = 13,  // of 8
  NUM_FONTS = 14,
};

constexpr int MAX_WRAPPED_LINES = 64;

enum TextAlignment {
  ALIGN_LEFT = 0,
  ALIGN_CENTRE = 1,
  ALIGN_RIGHT = 2,
};

struct Glyph {
  float x = 0.0f;  // rectangle in the texture page, pixels
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float xoffset = 0.0f;  // where the rectangle goes relative to the pen
  float yoffset = 0.0f;
  float xadvance = 0.0f;  // pen advance
};

class Font {
 public:
  // Parses the description (NUL-terminated XML); takes ownership of the texture,
  // which may be null (the font then measures but draws nothing). name is for
  // error messages.
  Font(const char* description, Texture2D* texture, const char* name = "font");
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // A code without a glyph answers the glyph of "?" (an empty one is added when
  // "?" is missing too).
  const Glyph& glyph(uint16_t code);
  // 0 when the description's kerning count is 0 or the pair is absent.
  int kerning(uint16_t first, uint16_t second) const;
  int glyphAdvance(uint16_t code);
  int glyphHeight(uint16_t code);
  int glyphBottom(uint16_t code);

  int wideTextWidth(const uint16_t* text);
  // 0 for null or invalid UTF-8.
  int textWidth(const char* text);

  // Answers the pen position after the glyph.
  int drawChar(uint16_t code, float x, float y, Colour colour);
  void drawText(const char* text, float x, float y, Colour colour);
  // One line on a background rectangle 3 pixels wider on each side.
  void drawTextBox(const char* text, float x, float y, Colour textColour, Colour background);
  // Lines drawWrappedText would draw for a maximum width; a text without
  // words counts as one line (it takes one line's height); 0 for null text or a
  // negative width.
  int countLines(const char* text, int maxWidth);
  // Wraps at spaces to maxWidth and draws with the alignment; answers the
  // height used (lineHeight x lines; lineHeight for text without words).
  int drawWrappedText(const char* text, float x, float y, int maxWidth, Colour colour, int alignment);

  const std::string& face() const { return m_face; }
  int size() const { return m_size; }
  int outline() const { return m_outline; }
  int lineHeight() const { return m_lineHeight; }
  int base() const { return m_base; }
  int scaleW() const { return m_scaleW; }
  int scaleH() const { return m_scaleH; }
  int pages() const { return m_pages; }
  int packed() const { return m_packed; }
  int kerningCount() const { return m_kerningCount; }
  size_t glyphCount() const { return m_glyphs.size(); }
  const Texture2D* texture() const { return m_texture; }

 private:
  struct Line {
    std::string text;  // the line's words joined by single spaces
    int width = 0;
  };
  // Splits text into at most MAX_WRAPPED_LINES lines; answers the count.
  int wrap(const char* text, int maxWidth, Line* lines);
  void drawGlyph(const Glyph& g, float px, float py, Colour colour);

  Texture2D* m_texture;  // owned
  SpriteParams m_sprite;  // scratch for drawing glyphs
  int m_textureWidth = 0;
  int m_textureHeight = 0;
  std::string m_face;
  int m_size = 0;
  int m_outline = 0;
  int m_lineHeight = 0;
  int m_base = 0;
  int m_scaleW = 0;
  int m_scaleH = 0;
  int m_pages = 0;
  int m_packed = 0;
  std::map<uint16_t, Glyph> m_glyphs;
  int m_kerningCount = 0;
  std::map<std::pair<uint16_t, uint16_t>, int> m_kerning;
};

class FontManager {
 public:
  // Empties the slots (without freeing: at start-up they hold nothing).
  static void init();
  // The font of a FontID, loaded on first use; null before init.
  static Font* getFont(int id);
  static void loadFont(int id);
  // Deletes every loaded font (initialising the manager first if needed).
  static void unloadAll();
  // "dgfont_16", ... for a FontID 0 to 13.
  static const char* fileName(int id);
};
