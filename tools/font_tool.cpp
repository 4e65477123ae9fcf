// kz8-data font: bakes a bitmap font (description XML and "_0.tex" page) from a
// TrueType face with FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <initializer_list>
#include <sstream>
#include <vector>

#include "core/xml.h"
#include "image_rtex.h"
#include "tool.h"
#include "tool_io.h"

namespace {

const char* const USAGE =
    "usage: kz8-data font [options] FACE.ttf PIXEL_SIZE OUT\n"
    "\n"
    "Bakes the bitmap font OUT.xml (glyphs and kerning pairs) with its page\n"
    "OUT_0.tex (RGBA: white, coverage in alpha) from a TrueType face.\n"
    "\n"
    "options:\n"
    "  --outline N     bake an N-pixel dark halo round every glyph and write\n"
    "                  outline N into the description (default 0)\n"
    "  --chars LIST    the codes to bake, comma-separated codes or ranges\n"
    "                  (decimal or 0x hex), e.g. 32-126,0x2026; default: ASCII\n"
    "                  32-126, Latin-1 160-255 and the typographic quotes,\n"
    "                  dashes and ellipsis. \"?\" and space are always baked.\n"
    "  --face-name N   the description's face name (default: the face's own)\n"
    "\n"
    "Kerning pairs come from the face's kerning table; pairs of 0 are left out.\n";

// Same grammar as --chars: comma-separated codes or inclusive ranges, decimal or 0x hex.
const char* const DEFAULT_CHARS = "32-126,160-255,0x2018,0x2019,0x201C,0x201D,0x2013,0x2014,0x2026";
// The gap also serves as the margin from the page edges, both left/top and right/bottom.
constexpr int GLYPH_GAP = 2;  // transparent pixels between glyphs: no bleeding under linear filtering

// rgba holds width*height*4 bytes; x and y are filled in only later, by packGlyphs.
struct BakedGlyph {
  uint32_t code = 0;
  int width = 0, height = 0;
  // xoffset and yoffset place the bitmap, halo included, relative to the pen and to the top of the
  // line; xadvance moves the pen.
  int xoffset = 0, yoffset = 0, xadvance = 0;
  int x = 0, y = 0;  // place in the page
  std::vector<uint8_t> rgba;
};

// Base 0 accepts decimal, 0x hex and leading-0 octal ("010" is 8); the whole text must be
// consumed, so "12a" fails.
bool parseNumber(const std::string& text, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  *out = strtol(text.c_str(), &end, 0);
  return *end == 0;
}

bool parseChars(const std::string& list, std::vector<uint32_t>* codes) {
  std::stringstream stream(list);
  std::string item;
  while (std::getline(stream, item, ',')) {
    // The dash search starts at index 1 so a leading minus is not taken for a range; "-5" then
    // parses and is refused by first < 0.
    size_t dash = item.find('-', 1);
    long first = 0, last = 0;
    if (dash == std::string::npos) {
      if (!parseNumber(item, &first)) return false;
      last = first;
    } else if (!parseNumber(item.substr(0, dash), &first) || !parseNumber(item.substr(dash + 1), &last)) {
      return false;
    }
    // Codes must be within 0..0xFFFF and ranges ascending, so "126-32" fails; duplicates pass and
    // are removed by the caller.
    if (first < 0 || last > 0xFFFF || first > last) return false;
    // Ranges are inclusive, so "32-126" adds 95 codes.
    for (long c = first; c <= last; ++c) codes->push_back(static_cast<uint32_t>(c));
  }
  return true;
}

// The glyph's coverage with an n-pixel halo: letters white, halo black.
void bakeGlyph(const FT_Bitmap& bitmap, int halo, BakedGlyph* g) {
  // The halo pads every side; e.g. a 10x12 bitmap with halo 2 becomes 14x16.
  g->width = bitmap.width + 2 * halo;
  g->height = bitmap.rows + 2 * halo;
  std::vector<uint8_t> coverage(size_t(g->width) * g->height, 0);
  // Rows are read with the bitmap's pitch, since a row in FreeType's buffer may be longer than
  // width.
  for (unsigned y = 0; y < bitmap.rows; ++y)
    for (unsigned x = 0; x < bitmap.width; ++x)
      coverage[(y + halo) * g->width + x + halo] = bitmap.buffer[y * bitmap.pitch + x];
  g->rgba.assign(size_t(g->width) * g->height * 4, 0);
  // Alpha is the highest coverage in the (2*halo+1) square around each pixel, a square dilation;
  // with halo 0 it is just the pixel's own coverage.
  for (int y = 0; y < g->height; ++y) {
    for (int x = 0; x < g->width; ++x) {
      int cover = coverage[y * g->width + x];
      int alpha = cover;
      for (int dy = -halo; dy <= halo; ++dy)
        for (int dx = -halo; dx <= halo; ++dx) {
          int sx = x + dx, sy = y + dy;
          if (sx >= 0 && sy >= 0 && sx < g->width && sy < g->height)
            alpha = std::max<int>(alpha, coverage[sy * g->width + sx]);
        }
      uint8_t* p = &g->rgba[(size_t(y) * g->width + x) * 4];
      // Over any background the letter adds white by its coverage, the rest of
      // the alpha darkens: colour = coverage / alpha.
      uint8_t value = alpha ? static_cast<uint8_t>(std::min(255, cover * 255 / alpha)) : 255;
      // E.g. cover 128 with alpha 255 gives grey 128; cover 0 inside the halo gives black; alpha 0
      // gives white, so filtering toward empty texels does not darken edges.
      p[0] = p[1] = p[2] = value;
      p[3] = static_cast<uint8_t>(alpha);
    }
  }
}

// Shelf packing into the narrowest power-of-two width that keeps the page
// no taller than wide; answers the page size.
void packGlyphs(std::vector<BakedGlyph>& glyphs, int* pageWidth, int* pageHeight) {
  std::vector<BakedGlyph*> order;
  for (BakedGlyph& g : glyphs) order.push_back(&g);
  // Tallest first keeps each shelf tight; the stable sort keeps glyphs of equal height in code
  // order.
  std::stable_sort(order.begin(), order.end(), [](const BakedGlyph* a, const BakedGlyph* b) { return a->height > b->height; });
  // Widths 64, 128, 256 and so on are tried until everything fits with height <= width; from 4096
  // up, any height is accepted.
  for (int width = 64;; width *= 2) {
    int x = GLYPH_GAP, y = GLYPH_GAP, shelf = 0;
    bool fits = true;
    for (BakedGlyph* g : order) {
      // A glyph wider than the page minus both margins cannot fit at this width, so the next width
      // is tried.
      if (g->width + 2 * GLYPH_GAP > width) {
        fits = false;
        break;
      }
      if (x + g->width + GLYPH_GAP > width) {
        x = GLYPH_GAP;
        y += shelf + GLYPH_GAP;
        shelf = 0;
      }
      g->x = x;
      g->y = y;
      x += g->width + GLYPH_GAP;
      shelf = std::max(shelf, g->height);
    }
    // The height is rounded up to a multiple of 4; e.g. 130 becomes 132.
    int height = (y + shelf + GLYPH_GAP + 3) / 4 * 4;
    if (fits && (height <= width || width >= 4096)) {
      *pageWidth = width;
      *pageHeight = height;
      return;
    }
  }
}

int runFont(const ToolArgs& args) {
  int outline = 0;
  std::string chars = DEFAULT_CHARS, faceName;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool hasValue = i + 1 < args.size();
    if (arg == "--outline" && hasValue) {
      long value;
      if (!parseNumber(args[++i], &value) || value < 0 || value > 8) return tool_fail("font: --outline takes 0 to 8");
      outline = static_cast<int>(value);
    } else if (arg == "--chars" && hasValue) {
      chars = args[++i];
    } else if (arg == "--face-name" && hasValue) {
      faceName = args[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return tool_fail("font: unknown or incomplete option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 3) return tool_fail("font takes FACE.ttf PIXEL_SIZE OUT (see --help)");
  long pixelSize;
  if (!parseNumber(positional[1], &pixelSize) || pixelSize < 4 || pixelSize > 512)
    return tool_fail("font: PIXEL_SIZE must be 4 to 512");
  // Space and "?" are seeded first so they are always baked; sort and unique then remove repeats
  // such as a second 32 from the list.
  std::vector<uint32_t> codes = {' ', '?'};
  if (!parseChars(chars, &codes)) return tool_fail("font: bad --chars list " + chars);
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());

  FT_Library library;
  if (FT_Init_FreeType(&library)) return tool_fail("font: FreeType does not start");
  FT_Face face;
  if (FT_New_Face(library, positional[0].c_str(), 0, &face)) {
    FT_Done_FreeType(library);
    return tool_fail("font: cannot open the face " + positional[0]);
  }
  // Width 0 tells FreeType to use the same value as the height.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
  // The face name is the family, plus the style unless the style is "Book"; e.g. family "Serif"
  // with style "Bold" gives "Serif Bold".
  if (faceName.empty())
    faceName = std::string(face->family_name ? face->family_name : "") +
               (face->style_name && std::string(face->style_name) != "Book" ? std::string(" ") + face->style_name : "");
  // Metrics are 26.6 fixed point; the ascender is rounded up and the negative descender down, so
  // the line covers both, e.g. 1000/64 = 15.625 gives 16.
  int ascender = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
  int descender = static_cast<int>(std::floor(face->size->metrics.descender / 64.0));
  // The halo adds outline pixels above the baseline and outline more below the line.
  int base = ascender + outline;
  int lineHeight = ascender - descender + 2 * outline;

  std::vector<BakedGlyph> glyphs;
  std::map<uint32_t, FT_UInt> indices;
  for (uint32_t code : codes) {
    FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 is the face's missing glyph; codes the face lacks are skipped, except space and "?",
    // which are baked from it anyway.
    if (index == 0 && code != ' ' && code != '?') continue;  // the face lacks it: "?" stands in
    // A glyph that fails to load or render drops its code silently.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) continue;
    FT_GlyphSlot slot = face->glyph;
    BakedGlyph g;
    g.code = code;
    bakeGlyph(slot->bitmap, outline, &g);
    g.xoffset = slot->bitmap_left - outline;
    // The distance from the line top to the bitmap top, moved up by the halo.
    g.yoffset = base - slot->bitmap_top - outline;
    // The advance is rounded from 26.6 fixed point; the halo does not change it.
    g.xadvance = static_cast<int>(std::lround(slot->advance.x / 64.0));
    glyphs.push_back(std::move(g));
    // Only baked codes get indices, so kerning pairs never name a glyph that is not in the font.
    indices[code] = index;
  }

  std::vector<std::pair<std::pair<uint32_t, uint32_t>, int>> kernings;
  // Every ordered pair of baked glyphs is queried, n*n calls; e.g. 200 glyphs give 40000.
  if (FT_HAS_KERNING(face)) {
    for (const auto& [first, firstIndex] : indices)
      for (const auto& [second, secondIndex] : indices) {
        FT_Vector delta;
        if (FT_Get_Kerning(face, firstIndex, secondIndex, FT_KERNING_DEFAULT, &delta)) continue;
        // 26.6 values divided by 64 truncate toward zero; e.g. -96 (-1.5 px) becomes -1.
        int amount = static_cast<int>(delta.x / 64);
        if (amount != 0) kernings.push_back({{first, second}, amount});
      }
  }
  // Everything needed from the face is already copied into glyphs and kernings, so it can be freed
  // before packing.
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  int pageWidth = 0, pageHeight = 0;
  packGlyphs(glyphs, &pageWidth, &pageHeight);
  std::vector<uint8_t> page(size_t(pageWidth) * pageHeight * 4, 0);
  // Empty texels are white with alpha 0, matching the colour of glyph edges under filtering.
  for (size_t i = 0; i < page.size(); i += 4) page[i] = page[i + 1] = page[i + 2] = 255;
  // Glyph rows are copied one at a time, since each row has its own place in the page.
  for (const BakedGlyph& g : glyphs)
    for (int y = 0; y < g.height; ++y)
      std::copy_n(&g.rgba[size_t(y) * g.width * 4], g.width * 4, &page[(size_t(g.y + y) * pageWidth + g.x) * 4]);

  std::string out = positional[2];
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  TiXmlElement* font = new TiXmlElement("font");
  document.LinkEndChild(font);
  // Creates an element, sets its integer attributes in the order given, and links it under parent,
  // which then owns it.
  auto child = [](TiXmlElement* parent, const char* name, std::initializer_list<std::pair<const char*, int>> values) {
    TiXmlElement* element = new TiXmlElement(name);
    for (const auto& [key, value] : values) element->SetAttribute(key, value);
    parent->LinkEndChild(element);
    return element;
  };
  TiXmlElement* info = child(font, "info", {});
  // The face is set separately because the helper takes only integer values.
  info->SetAttribute("face", faceName);
  info->SetAttribute("size", static_cast<int>(pixelSize));
  info->SetAttribute("outline", outline);
  child(font, "common", {{"lineHeight", lineHeight}, {"base", base}, {"scaleW", pageWidth}, {"scaleH", pageHeight},
                         {"pages", 1}, {"packed", 0}});
  // The chars are written in ascending code order.
  std::sort(glyphs.begin(), glyphs.end(), [](const BakedGlyph& a, const BakedGlyph& b) { return a.code < b.code; });
  TiXmlElement* list = child(font, "chars", {{"count", static_cast<int>(glyphs.size())}});
  for (const BakedGlyph& g : glyphs)
    child(list, "char", {{"id", static_cast<int>(g.code)}, {"x", g.x}, {"y", g.y}, {"width", g.width},
                         {"height", g.height}, {"xoffset", g.xoffset}, {"yoffset", g.yoffset}, {"xadvance", g.xadvance}});
  TiXmlElement* pairs = child(font, "kernings", {{"count", static_cast<int>(kernings.size())}});
  for (const auto& [pair, amount] : kernings)
    child(pairs, "kerning", {{"first", static_cast<int>(pair.first)}, {"second", static_cast<int>(pair.second)},
                             {"amount", amount}});
  // The XML is written before the page, so a failure to write the page leaves the XML already on
  // disk.
  if (!document.SaveFile(out + ".xml")) return tool_fail("font: cannot write " + out + ".xml");
  if (!tool_write_rtex(out + "_0.tex", pageWidth, pageHeight, 4, page.data()))
    return tool_fail("font: cannot write " + out + "_0.tex");
  return 0;
}

}  // namespace

KZ8DATA_COMMAND(font, "font", "bake a bitmap font from a TrueType face", USAGE, runFont);
