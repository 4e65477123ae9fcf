/*
 * Builds a bitmap font from its XML description, draws text as one textured quad per glyph, and
 * keeps the process-wide table of loaded fonts. The constructor fills the glyph and kerning maps.
 * Measuring (wideTextWidth) and drawing (drawText) walk the same UTF-16 string with the same pen
 * rule: an outline on both sides of every glyph, plus the kerning of each pair. wrap splits text
 * into Line records for countLines and drawWrappedText. FontManager keeps one Font per FontID in a
 * static array; getFont fills it lazily through loadFont, unloadAll empties it, and init must run
 * first or getFont answers null.
 */
#include "graphics/font.h"

#include <cstring>

#include "core/data_manager.h"
#include "core/log.h"
#include "core/util.h"
#include "core/xml.h"
#include "graphics/screen_transform.h"

namespace {

constexpr uint16_t FALLBACK_CODE = '?';
constexpr float TEXT_BOX_MARGIN = 3.0f;

// Missing or non-integer attributes read as 0, because value starts at 0 and is returned whatever
// the query does.
int intAttribute(const KZ8::XMLElement* element, const char* name) {
  int value = 0;
  element->QueryIntAttribute(name, &value);
  return value;
}

// Calls visit for each element child of parent. Descriptions from font tools
// and hand edits carry DOCTYPEs, comments and stray text between the elements;
// none of it holds font data, so everything but elements is passed over.
template <typename Visit>
void forEachElement(const KZ8::XMLNode* parent, Visit visit) {
  for (const KZ8::XMLNode* node = parent->FirstChild(); node; node = node->NextSibling())
    if (const KZ8::XMLElement* element = node->ToElement()) visit(element);
}

// Codes are stored as uint16_t; without this check an id such as 65601 would wrap to 65 and
// overwrite that glyph.
bool validCode(int code) { return code >= 0 && code <= 0xFFFF; }

}  // namespace

// ---------------------------------------------------------------------------
// Description
// ---------------------------------------------------------------------------

Font::Font(const char* description, Texture2D* texture, const char* name) : m_texture(texture) {
  // smooth is set once here; drawGlyph rewrites the position, size, texture coordinates and colour
  // of this shared sprite for every glyph but never touches smoothing.
  m_sprite.smooth = true;
  if (m_texture) {
    // The page size is cached for turning glyph rectangles into texture coordinates; with no
    // texture it stays 0, which makes drawGlyph draw nothing.
    m_textureWidth = m_texture->width();
    m_textureHeight = m_texture->height();
  }
  KZ8::XMLDocument document;
  document.Parse(description ? description : "");
  const KZ8::XMLElement* root = document.RootElement();
  // A description that doesn't parse, or a null one (parsed as an empty string), stops the program
  // with the font's name.
  if (document.Error() || !root) kz8_fatal(kz8_format("Damaged font description '%s'", name));

  // Elements of any other kind are ignored; a section repeated later overwrites the values of the
  // earlier one.
  forEachElement(root, [&](const KZ8::XMLElement* element) {
    const std::string& kind = element->ValueStr();
    if (kind == "info") {
      m_size = intAttribute(element, "size");
      m_outline = intAttribute(element, "outline");
      if (const char* face = element->Attribute("face")) m_face = face;
    } else if (kind == "common") {
      m_lineHeight = intAttribute(element, "lineHeight");
      m_base = intAttribute(element, "base");
      m_scaleW = intAttribute(element, "scaleW");
      m_scaleH = intAttribute(element, "scaleH");
      m_pages = intAttribute(element, "pages");
      m_packed = intAttribute(element, "packed");
    } else if (kind == "chars") {
      forEachElement(element, [&](const KZ8::XMLElement* c) {
        int id = intAttribute(c, "id");
        if (!validCode(id)) return;
        // operator[] creates the glyph on first sight; a repeated id overwrites the earlier
        // rectangle field by field.
        Glyph& g = m_glyphs[static_cast<uint16_t>(id)];
        g.x = static_cast<float>(intAttribute(c, "x"));
        g.y = static_cast<float>(intAttribute(c, "y"));
        g.width = static_cast<float>(intAttribute(c, "width"));
        g.height = static_cast<float>(intAttribute(c, "height"));
        g.xoffset = static_cast<float>(intAttribute(c, "xoffset"));
        g.yoffset = static_cast<float>(intAttribute(c, "yoffset"));
        g.xadvance = static_cast<float>(intAttribute(c, "xadvance"));
      });
    } else if (kind == "kernings") {
      // The count attribute, not the number of pairs read, decides whether kerning() consults the
      // map at all.
      m_kerningCount = intAttribute(element, "count");
      forEachElement(element, [&](const KZ8::XMLElement* k) {
        int first = intAttribute(k, "first"), second = intAttribute(k, "second");
        if (!validCode(first) || !validCode(second)) return;
        // When the same two codes appear more than once, the last amount wins.
        m_kerning[{static_cast<uint16_t>(first), static_cast<uint16_t>(second)}] = intAttribute(k, "amount");
      });
    }
  });
}

Font::~Font() { delete m_texture; }

// ---------------------------------------------------------------------------
// Measuring
// ---------------------------------------------------------------------------

const Glyph& Font::glyph(uint16_t code) {
  // Not const because the fallback lookup may insert an empty "?" glyph; the returned reference
  // stays valid since std::map never moves its elements.
  auto it = m_glyphs.find(code);
  if (it != m_glyphs.end()) return it->second;
  return m_glyphs[FALLBACK_CODE];  // an empty "?" joins the font when it has none
}

int Font::kerning(uint16_t first, uint16_t second) const {
  if (m_kerningCount == 0) return 0;
  auto it = m_kerning.find({first, second});
  return it == m_kerning.end() ? 0 : it->second;
}

// The outline is counted on both sides of the glyph: outline 2 and xadvance 10.5 give 2 +
// int(12.5) = 14.
int Font::glyphAdvance(uint16_t code) { return m_outline + static_cast<int>(m_outline + glyph(code).xadvance); }
int Font::glyphHeight(uint16_t code) { return static_cast<int>(m_outline + glyph(code).height); }
// Where the glyph ends below the pen's y: outline plus height plus the downward offset.
int Font::glyphBottom(uint16_t code) { return static_cast<int>(glyphHeight(code) + glyph(code).yoffset); }

int Font::wideTextWidth(const uint16_t* wstr) {
  KZ8_CHECK(wstr);
  int w = 0;
  for (const uint16_t* c = wstr; *c; ++c) {
    // Each glyph adds two outlines and its advance, truncated to int at every step, and kerning
    // applies only between a glyph and the next one. Example: outline 1, advances 10 and 8,
    // kerning -2 for the pair: 12, then 10, then 20.
    w = 2 * m_outline + static_cast<int>(w + glyph(*c).xadvance);
    if (c[1]) w += kerning(c[0], c[1]);
  }
  return w;
}

int Font::textWidth(const char* text) {
  if (!text) return 0;
  // kz8_widen answers null for text it cannot convert, which measures as width 0.
  const uint16_t* wide = kz8_widen(text);
  return wide ? wideTextWidth(wide) : 0;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void Font::drawGlyph(const Glyph& g, float px, float py, Colour colour) {
  if (!m_texture || m_textureWidth <= 0 || m_textureHeight <= 0) return;
  // The sprite is placed in world units; glyphs must land on screen pixels.
  m_sprite.x = kz8_screen_to_world_x(px + g.xoffset);
  m_sprite.y = kz8_screen_to_world_y(py + g.yoffset);
  m_sprite.w = g.width;
  m_sprite.h = g.height;
  // Texture coordinates are the glyph rectangle divided by the page size: x 32 and width 16 on a
  // 256-pixel page give u from 0.125 to 0.1875.
  m_sprite.uLeft = g.x / m_textureWidth;
  m_sprite.uRight = (g.x + g.width) / m_textureWidth;
  m_sprite.vTop = g.y / m_textureHeight;
  m_sprite.vBottom = (g.y + g.height) / m_textureHeight;
  m_sprite.r = colour.r;
  m_sprite.g = colour.g;
  m_sprite.b = colour.b;
  m_sprite.a = colour.a;
  m_texture->draw(m_sprite);
}

int Font::drawChar(uint16_t code, float x, float y, Colour colour) {
  const Glyph& g = glyph(code);
  // Same pen rule as drawText without kerning: the glyph is drawn one outline in, and the returned
  // pen is truncated to int.
  drawGlyph(g, x + m_outline, y, colour);
  return static_cast<int>(x + m_outline + g.xadvance + m_outline);
}

void Font::drawText(const char* text, float x, float y, Colour colour) {
  if (!text) return;
  const uint16_t* wide = kz8_widen(text);
  if (!wide) return;
  float pen = x;
  // The pen stays a float here, whereas wideTextWidth truncates at each glyph.
  for (const uint16_t* c = wide; *c; ++c) {
    const Glyph& g = glyph(*c);
    pen += m_outline;
    drawGlyph(g, pen, y, colour);
    pen += g.xadvance + m_outline;
    if (c[1]) pen += kerning(c[0], c[1]);
  }
}

void Font::drawTextBox(const char* text, float x, float y, Colour textColour, Colour background) {
  if (!text) return;
  const uint16_t* wide = kz8_widen(text);
  if (!wide) return;
  int width = wideTextWidth(wide);
  // The rectangle runs from one margin left of x to one margin right of the measured width, and
  // one line height down from y.
  g_system->fillRect(x - TEXT_BOX_MARGIN, y, x + width + TEXT_BOX_MARGIN, y + m_lineHeight, background);
  drawText(text, x, y, textColour);
}

// ---------------------------------------------------------------------------
// Wrapping
// ---------------------------------------------------------------------------

int Font::wrap(const char* text, int maxWidth, Line* lines) {
  // Texts are taken whole (never cut at a fixed buffer size); only the line
  // count is capped.
  int space = textWidth(" ");
  int count = 0;
  std::string word;
  // Runs of spaces are skipped, so the words of a line are rejoined with single spaces and leading
  // or trailing spaces vanish.
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    const char* end = strchr(p, ' ');
    if (!end) end = p + strlen(p);
    word.assign(p, end);
    p = end;
    // Each word is measured alone; kerning across the joining space is not counted.
    int w = textWidth(word.c_str());
    // A word joins the previous line when that line's width plus a space plus the word stays
    // within maxWidth: width 60, space 5 and word 30 give 95, which fits 100. A first word wider
    // than maxWidth still starts a line of its own.
    if (count > 0 && maxWidth >= lines[count - 1].width + w + space) {
      Line& line = lines[count - 1];
      line.text += ' ';
      line.text += word;
      line.width += space + w;
      continue;
    }
    if (count == MAX_WRAPPED_LINES) break;  // the word and all after it are dropped
    lines[count].text = word;
    lines[count].width = w;
    ++count;
  }
  return count;
}

int Font::countLines(const char* text, int maxWidth) {
  if (!text || maxWidth < 0) return 0;
  // lines must hold MAX_WRAPPED_LINES entries, since wrap fills up to that many.
  Line lines[MAX_WRAPPED_LINES];
  int count = wrap(text, maxWidth, lines);
  return count > 0 ? count : 1;  // an empty text still takes one line's height
}

int Font::drawWrappedText(const char* text, float x, float y, int maxWidth, Colour colour, int alignment) {
  if (!text || maxWidth < 0) return 0;
  Line lines[MAX_WRAPPED_LINES];
  int count = wrap(text, maxWidth, lines);
  for (int k = 0; k < count; ++k) {
    float lineX = x;
    // The halves use integer division: maxWidth 101 and line width 40 give an offset of 50 - 20 =
    // 30.
    if (alignment == ALIGN_CENTRE) lineX += maxWidth / 2 - lines[k].width / 2;
    else if (alignment == ALIGN_RIGHT) lineX += maxWidth - lines[k].width;
    // Lines stack downward from y, one lineHeight apart.
    drawText(lines[k].text.c_str(), lineX, y + k * m_lineHeight, colour);
  }
  return m_lineHeight * (count > 0 ? count : 1);
}

// ---------------------------------------------------------------------------
// Font manager
// ---------------------------------------------------------------------------

namespace {

// Indexed by FontID. Slots 11 to 13 repeat the names of 7, 6 and 8, so they load separate Font
// objects from the same files.
const char* const FONT_FILES[NUM_FONTS] = {
    "dgfont_16",         "dgfont_24",         "bonobo_24",
    "gosmicksans_24",    "gosmicksans_32",    "gosmicksans_36",
    "century_gothic_16", "century_gothic_24", "century_gothic_italic_24",
    "century_gothic_40", "century_gothic_bold_48", "century_gothic_24",
    "century_gothic_16", "century_gothic_italic_24",
};
constexpr const char* FONT_FOLDER = "graphics/common/fonts/";

// Owned here; each slot is null until loadFont fills it.
Font* s_fonts[NUM_FONTS];
bool s_initialised = false;

}  // namespace

void FontManager::init() {
  for (Font*& font : s_fonts) font = nullptr;
  s_initialised = true;
}

const char* FontManager::fileName(int id) { return id >= 0 && id < NUM_FONTS ? FONT_FILES[id] : nullptr; }

Font* FontManager::getFont(int id) {
  if (!s_initialised) return nullptr;
  if (id < 0 || id >= NUM_FONTS) loadFont(id);  // the unknown-id error
  if (!s_fonts[id]) loadFont(id);
  return s_fonts[id];
}

void FontManager::loadFont(int id) {
  if (!s_initialised) return;
  if (id < 0 || id >= NUM_FONTS) kz8_fatal("FontManager::loadFont(): unknown FontID");
  // A slot that is already loaded is kept, so loading it again does nothing.
  if (s_fonts[id]) return;
  std::string base = std::string(FONT_FOLDER) + FONT_FILES[id];
  std::string description = base + ".xml";
  // The Font constructor parses the text at once, so this buffer need not outlive the call.
  FileBuffer text(DataManager::loadFile(description.c_str()));
  if (!text)
    kz8_fatal(kz8_format("Couldn't open font file! (%s)", DataManager::absence(description.c_str(), "graphics").c_str()));
  // Without the platform object the font gets no texture: it still measures text but draws
  // nothing.
  Texture2D* texture = g_system ? g_system->loadTexture((base + "_0.tex").c_str()) : nullptr;
  // The description's path serves as the name in parse error messages.
  s_fonts[id] = new Font(text.get(), texture, description.c_str());
}

void FontManager::unloadAll() {
  if (!s_initialised) init();
  // Slots are reset to null so that getFont reloads the font on the next request.
  for (Font*& font : s_fonts) {
    delete font;
    font = nullptr;
  }
}
