// kz8-data image / bmp: pictures for the demo game, drawn from small text recipes
// (no painted or binary art lives in the repository), and the window icon.
//
// A recipe is one command per line; '#' starts a comment. Colours are hex
// RRGGBB or RRGGBBAA. Shapes are anti-aliased (4 x 4 samples per pixel) and
// composited over what is there.
//   size W H                      the canvas, transparent (must come first)
//   fill COLOUR                   the whole canvas
//   vgradient X Y W H TOP BOTTOM  hgradient X Y W H LEFT RIGHT
//   rect X Y W H COLOUR           roundrect X Y W H RADIUS COLOUR
//   ellipse CX CY RX RY COLOUR    ring CX CY RX RY WIDTH COLOUR
//   line X1 Y1 X2 Y2 WIDTH COLOUR polygon COLOUR X1 Y1 X2 Y2 X3 Y3 ...
//   text X Y SIZE COLOUR "TEXT" [bold]      X, Y: left end of the baseline
//   ctext CX Y SIZE COLOUR "TEXT" [bold]    centred on CX
//   noise SEED AMOUNT             brightens/darkens by value noise, alpha kept
//   radial CX CY RX RY COLOUR     the colour's alpha at the centre, smoothly
//                                 down to nothing at the ellipse
//   dither SEED                   the picture (alpha too) is rounded to 8 bits
//                                 with a seeded offset of up to half a step per
//                                 pixel, so a gentle gradient shows no bands
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "tool.h"
#include "tool_io.h"

namespace {

// Each pixel tests a 4 x 4 grid of samples, so a shape's coverage of one pixel moves in steps of
// 1/16.
constexpr int SUPERSAMPLE = 4;
// Caps the canvas so its float pixels (16 bytes each) stay bounded: 8192 x 8192 pixels already
// take 1 GiB.
constexpr int MAX_CANVAS = 8192;  // pixels on a side
// Fixed font paths: a text or ctext line fails with "cannot open" when the file is absent.
const char* const FONT_REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Channels stay floats until Canvas::toImage, so repeated blending rounds only once, at the end.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;  // 0..1, straight alpha
};

// A pixel's own offset in [-0.5, 0.5) for the dither: a well-mixed hash, so
// that neighbours' offsets do not follow each other.
float ditherOffset(uint32_t seed, int x, int y) {
  uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // The top 24 bits of the hash divided by 2^24 lie in [0, 1); subtracting 0.5 centres the offset
  // on zero.
  return float(h >> 8) / float(1u << 24) - 0.5f;
}

bool parseColour(const std::string& text, Rgba* out) {
  // Only 6 or 8 characters pass; the digits are then read in base 16.
  if (text.size() != 6 && text.size() != 8) return false;
  unsigned long value = 0;
  try {
    value = std::stoul(text, nullptr, 16);
  } catch (...) {
    return false;
  }
  // Six digits mean opaque: FF8000 becomes FF8000FF, which gives r 1, g 128/255, b 0 and a 1.
  if (text.size() == 6) value = (value << 8) | 0xFF;
  out->r = ((value >> 24) & 0xFF) / 255.0f;
  out->g = ((value >> 16) & 0xFF) / 255.0f;
  out->b = ((value >> 8) & 0xFF) / 255.0f;
  out->a = (value & 0xFF) / 255.0f;
  return true;
}

// Straight-alpha float pixels stored row by row at y * width + x. Shapes and text draw through
// blend, the noise command edits pixels in place through at, and toImage converts everything to 8
// bits once, applying the dither if one was set.
class Canvas {
 public:
  Canvas(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height) {}
  int width() const { return m_width; }
  int height() const { return m_height; }

  // Composites colour over pixel (x, y) with the given coverage 0..1.
  void blend(int x, int y, const Rgba& colour, float coverage) {
    // Samples off the canvas are dropped, so shapes and text may overhang its edges.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0) return;
    Rgba& dst = m_pixels[size_t(y) * m_width + x];
    // Coverage above 1 is clamped, so a caller can pass 1 for a plain composite.
    float a = colour.a * std::min(coverage, 1.0f);
    // The "over" rule in straight alpha: a colour of alpha 0.5 over an opaque pixel gives 0.5 + 1
    // * 0.5 = 1.
    float outA = a + dst.a * (1 - a);
    // outA is zero only when both sides are fully transparent; returning here avoids dividing by
    // zero.
    if (outA <= 0) return;
    // Each side's colour is weighted by its share of the result and divided by outA to get back to
    // straight alpha: half-covered opaque white over opaque black gives r = 0.5 / 1 = 0.5.
    dst.r = (colour.r * a + dst.r * dst.a * (1 - a)) / outA;
    dst.g = (colour.g * a + dst.g * dst.a * (1 - a)) / outA;
    dst.b = (colour.b * a + dst.b * dst.a * (1 - a)) / outA;
    dst.a = outA;
  }

  // Fills every pixel of the box whose samples pass inside(x, y), in canvas units.
  void shape(float x0, float y0, float x1, float y1, const Rgba& colour,
             const std::function<bool(float, float)>& inside) {
    // The box grows to whole pixels and is clipped to the canvas; ceil on the far edge keeps the
    // pixel that x1 and y1 fall in.
    int px0 = std::max(0, int(std::floor(x0))), py0 = std::max(0, int(std::floor(y0)));
    int px1 = std::min(m_width - 1, int(std::ceil(x1))), py1 = std::min(m_height - 1, int(std::ceil(y1)));
    for (int y = py0; y <= py1; ++y)
      for (int x = px0; x <= px1; ++x) {
        // Samples sit at 0.125, 0.375, 0.625 and 0.875 of a pixel on each axis, never on its edge.
        int hits = 0;
        for (int sy = 0; sy < SUPERSAMPLE; ++sy)
          for (int sx = 0; sx < SUPERSAMPLE; ++sx)
            if (inside(x + (sx + 0.5f) / SUPERSAMPLE, y + (sy + 0.5f) / SUPERSAMPLE)) ++hits;
        // Coverage is hits out of 16: 12 hits blend the colour at 0.75. Pixels with no hits are
        // skipped inside blend.
        blend(x, y, colour, float(hits) / (SUPERSAMPLE * SUPERSAMPLE));
      }
  }

  // Unchecked access; the noise loop stays within width and height.
  Rgba& at(int x, int y) { return m_pixels[size_t(y) * m_width + x]; }

  // Only records the seed. The dither happens in toImage, so it affects the finished picture
  // wherever the command stands in the recipe.
  void setDither(uint32_t seed) {
    m_dither = true;
    m_ditherSeed = seed;
  }

  ToolImage toImage() const {
    ToolImage image;
    image.width = m_width;
    image.height = m_height;
    image.channels = 4;
    image.pixels.resize(size_t(m_width) * m_height * 4);
    for (size_t i = 0; i < m_pixels.size(); ++i) {
      const Rgba& p = m_pixels[i];
      // Dithered, every pixel rounds from its own point within half a step.
      const float offset = m_dither ? ditherOffset(m_ditherSeed, int(i % m_width), int(i / m_width)) : 0.0f;
      const auto level = [offset](float v) {
        // With v = 0.5, 0.5 * 255 = 127.5 rounds to 128 undithered; an offset of -0.3 gives 127.2,
        // which rounds to 127.
        return uint8_t(std::clamp(std::lround(std::clamp(v, 0.0f, 1.0f) * 255 + offset), 0L, 255L));
      };
      image.pixels[i * 4 + 0] = level(p.r);
      image.pixels[i * 4 + 1] = level(p.g);
      image.pixels[i * 4 + 2] = level(p.b);
      image.pixels[i * 4 + 3] = level(p.a);
    }
    return image;
  }

 private:
  int m_width;
  int m_height;
  std::vector<Rgba> m_pixels;
  bool m_dither = false;
  uint32_t m_ditherSeed = 0;
};

// --- shapes ------------------------------------------------------------------

bool insidePolygon(const std::vector<float>& xy, float x, float y) {
  // Even-odd rule: a horizontal ray from (x, y) crosses the outline an odd number of times only
  // from inside.
  bool inside = false;
  size_t n = xy.size() / 2;
  // j starts at the last vertex, so the closing edge from the last point back to the first is
  // tested as well.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    // The first test needs the edge to straddle y, which also keeps yj - yi nonzero; the second
    // finds where the edge meets that row and counts a crossing when it lies right of x.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

float segmentDistance(float px, float py, float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  float length2 = dx * dx + dy * dy;
  // t is the projection of the point onto the segment, clamped to 0..1 so the ends are round; a
  // zero-length segment measures from its single point.
  float t = length2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / length2, 0.0f, 1.0f) : 0.0f;
  float cx = x1 + t * dx - px, cy = y1 + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}

// Value noise on a lattice of 16 pixels, smoothly interpolated.
float latticeValue(uint32_t seed, int x, int y) {
  // Hashes one integer lattice point; its low 16 bits divided by 65535 give a value in 0..1.
  uint32_t h = seed ^ (uint32_t(x) * 374761393u) ^ (uint32_t(y) * 668265263u);
  h = (h ^ (h >> 13)) * 1274126177u;
  return float(h & 0xFFFF) / 65535.0f;
}

float valueNoise(uint32_t seed, float x, float y) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - x0, fy = y - y0;
  // Smoothstep (3f^2 - 2f^3) flattens the blend at lattice points, so no creases show along the
  // grid lines.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = latticeValue(seed, x0, y0), b = latticeValue(seed, x0 + 1, y0);
  float c = latticeValue(seed, x0, y0 + 1), d = latticeValue(seed, x0 + 1, y0 + 1);
  // Bilinear mix of the four corner values, by the smoothed fractions.
  return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

// --- text --------------------------------------------------------------------

class TextRenderer {
 public:
  // Faces are freed before the library that created them.
  ~TextRenderer() {
    if (m_regular) FT_Done_Face(m_regular);
    if (m_bold) FT_Done_Face(m_bold);
    if (m_library) FT_Done_FreeType(m_library);
  }

  // Each byte of text is one character code, with the pen starting at x on baseline y. There is no
  // kerning, and a character whose glyph fails to load is skipped without moving the pen.
  bool draw(Canvas& canvas, float x, float y, int size, const Rgba& colour, const std::string& text, bool bold,
            bool centred, std::string* error) {
    FT_Face face = this->face(bold, error);
    if (!face) return false;
    // size is the pixel height requested from FreeType; the width follows from the font.
    FT_Set_Pixel_Sizes(face, 0, size);
    // ctext shifts left by half the summed advances that measure reports for the same face and
    // size.
    if (centred) x -= measure(face, text) / 2.0f;
    float penX = x;
    for (unsigned char c : text) {
      if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
      FT_GlyphSlot glyph = face->glyph;
      // bitmap_left and bitmap_top place the glyph relative to the pen and the baseline;
      // bitmap_top counts upward, so it is subtracted from y.
      int left = int(std::lround(penX)) + glyph->bitmap_left;
      int top = int(std::lround(y)) - glyph->bitmap_top;
      for (unsigned row = 0; row < glyph->bitmap.rows; ++row)
        for (unsigned col = 0; col < glyph->bitmap.width; ++col)
          canvas.blend(left + int(col), top + int(row), colour,
                       glyph->bitmap.buffer[row * glyph->bitmap.pitch + col] / 255.0f);
      // Advances are in 26.6 fixed point: 64 units make one pixel.
      penX += glyph->advance.x / 64.0f;
    }
    return true;
  }

 private:
  // Starts FreeType once and opens each face once, caching it in the member through the reference.
  // On failure it sets *error and yields nullptr through the comma expression.
  FT_Face face(bool bold, std::string* error) {
    if (!m_library && FT_Init_FreeType(&m_library)) return *error = "FreeType failed to start", nullptr;
    FT_Face& face = bold ? m_bold : m_regular;
    if (!face && FT_New_Face(m_library, bold ? FONT_BOLD : FONT_REGULAR, 0, &face))
      return *error = std::string("cannot open ") + (bold ? FONT_BOLD : FONT_REGULAR), nullptr;
    return face;
  }

  // Sums the same advances that draw uses, loading glyphs without rendering them.
  static float measure(FT_Face face, const std::string& text) {
    float width = 0;
    for (unsigned char c : text)
      if (!FT_Load_Char(face, c, FT_LOAD_DEFAULT)) width += face->glyph->advance.x / 64.0f;
    return width;
  }

  FT_Library m_library = nullptr;
  FT_Face m_regular = nullptr;
  FT_Face m_bold = nullptr;
};

// --- recipes -----------------------------------------------------------------

// Splits a line into words; "quoted text" is one word (without the quotes).
std::vector<std::string> splitWords(const std::string& line) {
  // A word ends at white space; a quoted word may be empty and may contain spaces and '#'.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
    } else if (line[i] == '"') {
      // An unclosed quote takes the rest of the line as the word.
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) end = line.size();
      words.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (line[i] == '#') {
      break;
    } else {
      size_t end = i;
      while (end < line.size() && !isspace(static_cast<unsigned char>(line[end]))) ++end;
      words.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

struct RecipeError {
  std::string message;
};

// Runs one recipe line at a time against the canvas made by size. run points m_words at the line,
// so expect, num, integer and col read from it, and any problem throws RecipeError, which runImage
// reports with the line number.
class Recipe {
 public:
  void run(const std::vector<std::string>& w) {
    m_words = &w;
    const std::string& op = w[0];
    if (op == "size") {
      expect(3);
      int width = integer(1), height = integer(2);
      if (width < 1 || height < 1 || width > MAX_CANVAS || height > MAX_CANVAS)
        throw RecipeError{"size must lie in 1.." + std::to_string(MAX_CANVAS)};
      // A later size replaces the canvas, which drops everything drawn so far and any dither
      // setting.
      m_canvas = std::make_unique<Canvas>(width, height);
      return;
    }
    if (!m_canvas) throw RecipeError{"'size' must come first"};
    Canvas& c = *m_canvas;
    if (op == "fill") {
      expect(2);
      Rgba colour = col(1);
      // Every pixel gets full coverage but is still composited, so a translucent fill tints what
      // lies under it.
      c.shape(0, 0, float(c.width()), float(c.height()), colour, [](float, float) { return true; });
    } else if (op == "vgradient" || op == "hgradient") {
      expect(7);
      float x = num(1), y = num(2), wd = num(3), ht = num(4);
      Rgba from = col(5), to = col(6);
      bool vertical = op == "vgradient";
      // The box is truncated to whole pixels and has no anti-aliased edges.
      for (int py = std::max(0, int(y)); py < std::min(c.height(), int(y + ht)); ++py)
        for (int px = std::max(0, int(x)); px < std::min(c.width(), int(x + wd)); ++px) {
          // t is taken at pixel centres: with y 0 and height 10, row 0 gets t 0.05 and row 9 gets
          // t 0.95, so neither end colour is reached exactly.
          float t = vertical ? (py + 0.5f - y) / ht : (px + 0.5f - x) / wd;
          Rgba mix{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                   from.a + (to.a - from.a) * t};
          c.blend(px, py, mix, 1.0f);
        }
    } else if (op == "rect") {
      expect(6);
      float x = num(1), y = num(2), wd = num(3), ht = num(4);
      c.shape(x, y, x + wd, y + ht, col(5), [=](float px, float py) {
        // Half-open bounds, so rectangles placed edge to edge do not both cover their shared line.
        return px >= x && px < x + wd && py >= y && py < y + ht;
      });
    } else if (op == "roundrect") {
      expect(7);
      float x = num(1), y = num(2), wd = num(3), ht = num(4), r = num(5);
      c.shape(x, y, x + wd, y + ht, col(6), [=](float px, float py) {
        if (px < x || px >= x + wd || py < y || py >= y + ht) return false;
        // The sample is clamped into the rectangle shrunk by r on every side; it is inside when
        // within r of that point, which rounds only the corners.
        float cx = std::clamp(px, x + r, x + wd - r), cy = std::clamp(py, y + r, y + ht - r);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
      });
    } else if (op == "ellipse" || op == "ring") {
      bool ring = op == "ring";
      expect(ring ? 7 : 6);
      float cx = num(1), cy = num(2), rx = num(3), ry = num(4);
      float width = ring ? num(5) : 0;
      Rgba colour = col(ring ? 6 : 5);
      // The box is padded by the ring width, so the outer half of the band is sampled too.
      c.shape(cx - rx - width, cy - ry - width, cx + rx + width, cy + ry + width, colour, [=](float px, float py) {
        float dx = (px - cx) / rx, dy = (py - cy) / ry;
        float d = std::sqrt(dx * dx + dy * dy);
        if (!ring) return d <= 1.0f;
        float scale = std::min(rx, ry);
        // The distance from the rim is measured with the shorter radius: for a circle of radius 10
        // and width 2, d runs 0.9..1.1, a band from radius 9 to 11.
        return std::fabs(d - 1.0f) * scale <= width / 2;
      });
    } else if (op == "line") {
      expect(7);
      float x1 = num(1), y1 = num(2), x2 = num(3), y2 = num(4), width = num(5);
      // A full width of padding covers the half-width reach of the stroke on every side.
      float pad = width;
      c.shape(std::min(x1, x2) - pad, std::min(y1, y2) - pad, std::max(x1, x2) + pad, std::max(y1, y2) + pad,
              col(6), [=](float px, float py) { return segmentDistance(px, py, x1, y1, x2, y2) <= width / 2; });
    } else if (op == "polygon") {
      // The command word, the colour and an even count of at least 6 numbers: polygon FF0000 0 0
      // 10 0 5 8 has 8 words.
      if (w.size() < 8 || (w.size() - 2) % 2) throw RecipeError{"polygon takes a colour and 3 or more points"};
      std::vector<float> xy;
      for (size_t i = 2; i < w.size(); ++i) xy.push_back(num(i));
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (size_t i = 0; i < xy.size(); i += 2) {
        x0 = std::min(x0, xy[i]), x1 = std::max(x1, xy[i]);
        y0 = std::min(y0, xy[i + 1]), y1 = std::max(y1, xy[i + 1]);
      }
      // Capturing xy by reference is sound because shape calls the test only before it returns.
      c.shape(x0, y0, x1, y1, col(1), [&xy](float px, float py) { return insidePolygon(xy, px, py); });
    } else if (op == "text" || op == "ctext") {
      if (w.size() != 6 && w.size() != 7) throw RecipeError{op + " takes X Y SIZE COLOUR \"TEXT\" [bold]"};
      // A seventh word other than "bold" is accepted and draws regular text.
      bool bold = w.size() == 7 && w[6] == "bold";
      std::string error;
      if (!m_text.draw(c, num(1), num(2), integer(3), col(4), w[5], bold, op == "ctext", &error))
        throw RecipeError{error};
    } else if (op == "radial") {
      expect(6);
      float cx = num(1), cy = num(2), rx = num(3), ry = num(4);
      // Radii are divisors below, so zero or negative ones are refused.
      if (rx <= 0 || ry <= 0) throw RecipeError{"radial needs radii above 0"};
      Rgba colour = col(5);
      for (int py = std::max(0, int(cy - ry)); py <= std::min(c.height() - 1, int(cy + ry)); ++py)
        for (int px = std::max(0, int(cx - rx)); px <= std::min(c.width() - 1, int(cx + rx)); ++px) {
          float dx = (px + 0.5f - cx) / rx, dy = (py + 0.5f - cy) / ry;
          float d2 = dx * dx + dy * dy;
          if (d2 >= 1.0f) continue;
          // (1 - d^2)^2: full at the centre, flat at the rim, no ring anywhere.
          Rgba faded = colour;
          // At half the radius d^2 is 0.25, so the alpha is scaled by 0.75^2 = 0.5625.
          faded.a *= (1.0f - d2) * (1.0f - d2);
          c.blend(px, py, faded, 1.0f);
        }
    } else if (op == "dither") {
      expect(2);
      // The seed goes through integer, so 3.6 becomes 4.
      c.setDither(uint32_t(integer(1)));
    } else if (op == "noise") {
      expect(3);
      uint32_t seed = uint32_t(integer(1));
      float amount = num(2);
      for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
          // Two layers of value noise, coarse at 16 pixels (weight 0.7) and fine at 4 pixels
          // (weight 0.3), keep n within 0..1.
          float n = valueNoise(seed, x / 16.0f, y / 16.0f) * 0.7f + valueNoise(seed + 1, x / 4.0f, y / 4.0f) * 0.3f;
          // k runs from 1 - amount to 1 + amount: with amount 0.2 and n 0.75 the pixel brightens
          // by 10 percent.
          float k = 1.0f + (n - 0.5f) * 2.0f * amount;
          // The colour is scaled in place, not blended, and alpha stays as it was.
          Rgba& p = c.at(x, y);
          p.r = std::clamp(p.r * k, 0.0f, 1.0f);
          p.g = std::clamp(p.g * k, 0.0f, 1.0f);
          p.b = std::clamp(p.b * k, 0.0f, 1.0f);
        }
    } else {
      throw RecipeError{"unknown command '" + op + "'"};
    }
  }

  Canvas* canvas() { return m_canvas.get(); }

 private:
  // count includes the command word, so expect(3) for size means two values.
  void expect(size_t count) const {
    if (m_words->size() != count)
      throw RecipeError{(*m_words)[0] + " takes " + std::to_string(count - 1) + " values"};
  }
  // Any failure of stof, including an empty word, is reported as not a number.
  float num(size_t i) const {
    try {
      return std::stof((*m_words)[i]);
    } catch (...) {
      throw RecipeError{"'" + (*m_words)[i] + "' is not a number"};
    }
  }
  // Rounds to the nearest integer: "2.6" gives 3.
  int integer(size_t i) const { return int(std::lround(num(i))); }
  Rgba col(size_t i) const {
    Rgba colour;
    if (!parseColour((*m_words)[i], &colour)) throw RecipeError{"'" + (*m_words)[i] + "' is not a colour"};
    return colour;
  }

  const std::vector<std::string>* m_words = nullptr;
  std::unique_ptr<Canvas> m_canvas;
  TextRenderer m_text;
};

// Stops at the first failing line and writes nothing; line numbers count blank and comment lines
// too.
int runImage(const ToolArgs& args) {
  if (args.size() != 2) return tool_fail("image takes RECIPE and OUT.png (see --help)");
  std::ifstream in(args[0]);
  if (!in) return tool_fail("image: cannot read " + args[0]);
  Recipe recipe;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::vector<std::string> words = splitWords(line);
    if (words.empty()) continue;
    try {
      recipe.run(words);
    } catch (const RecipeError& e) {
      return tool_fail("image: " + args[0] + ":" + std::to_string(lineNumber) + ": " + e.message);
    }
  }
  if (!recipe.canvas()) return tool_fail("image: " + args[0] + " has no 'size'");
  if (!tool_write_png(args[1], recipe.canvas()->toImage())) return tool_fail("image: cannot write " + args[1]);
  return 0;
}

// A 24-bit BMP, rows bottom first, as SDL_LoadBMP reads it.
int runBmp(const ToolArgs& args) {
  if (args.size() != 2) return tool_fail("bmp takes IN.png and OUT.bmp (see --help)");
  ToolImage image;
  std::string error;
  if (!tool_read_png(args[0], &image, &error)) return tool_fail("bmp: " + args[0] + ": " + error);
  // Each BMP row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, padded to 16.
  uint32_t rowBytes = (uint32_t(image.width) * 3 + 3) & ~3u;
  uint32_t pixelBytes = rowBytes * uint32_t(image.height);
  Bytes out;
  put_bytes(out, "BM", 2);
  // File size: a 14-byte file header and a 40-byte info header come before the pixels, so they
  // start at 54.
  put_u32(out, 54 + pixelBytes);
  put_u32(out, 0);
  put_u32(out, 54);
  put_u32(out, 40);
  put_u32(out, uint32_t(image.width));
  // A positive height marks rows stored bottom first, which the loop below follows.
  put_u32(out, uint32_t(image.height));
  put_u16(out, 1);
  put_u16(out, 24);
  put_u32(out, 0);
  put_u32(out, pixelBytes);
  // Horizontal and vertical resolution, in pixels per metre.
  put_u32(out, 2835);
  put_u32(out, 2835);
  put_u32(out, 0);
  put_u32(out, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < image.width; ++x) {
      // channels serves as the stride, and only the first three bytes of each pixel are used, so
      // alpha is dropped.
      const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * image.channels];
      // BMP stores each pixel as blue, green, red.
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
    }
    while (out.size() - start < rowBytes) out.push_back(0);
  }
  if (!tool_write_file(args[1], out)) return tool_fail("bmp: cannot write " + args[1]);
  return 0;
}

}  // namespace

// The usage text repeats the recipe grammar from the head comment of the file; a new command
// belongs in both.
KZ8DATA_COMMAND(image, "image", "draw a PNG from a text recipe",
                "usage: kz8-data image RECIPE OUT.png\n"
                "Draws a picture from a recipe: one command per line, '#' comments,\n"
                "colours as hex RRGGBB or RRGGBBAA, anti-aliased shapes composited in order.\n"
                "  size W H                       the canvas, transparent (first)\n"
                "  fill COLOUR\n"
                "  vgradient X Y W H TOP BOTTOM   hgradient X Y W H LEFT RIGHT\n"
                "  rect X Y W H COLOUR            roundrect X Y W H RADIUS COLOUR\n"
                "  ellipse CX CY RX RY COLOUR     ring CX CY RX RY WIDTH COLOUR\n"
                "  line X1 Y1 X2 Y2 WIDTH COLOUR  polygon COLOUR X1 Y1 X2 Y2 X3 Y3 ...\n"
                "  text X Y SIZE COLOUR \"TEXT\" [bold]    (X, Y: left end of the baseline)\n"
                "  ctext CX Y SIZE COLOUR \"TEXT\" [bold]  (centred on CX)\n"
                "  noise SEED AMOUNT              value-noise shading, alpha kept\n"
                "  radial CX CY RX RY COLOUR      the colour's alpha at the centre, fading\n"
                "                                 smoothly to nothing at the ellipse\n"
                "  dither SEED                    rounds the picture (alpha too) to 8 bits with\n"
                "                                 a seeded offset of up to half a step per pixel\n",
                runImage);

KZ8DATA_COMMAND(bmp, "bmp", "convert a PNG into a 24-bit BMP (the window icon)",
                "usage: kz8-data bmp IN.png OUT.bmp\n"
                "Writes a 24-bit uncompressed BMP, as the window icon \"icon.bmp\" is read.\n",
                runBmp);
