// kz8-data movie's recipe input (see movie_layers.h). A recipe is a list of
// lines of words KEY=VALUE, "#" starting a comment:
//
//   movie size=1280x720 fps=15 length=24      the frame and the running time
//   sound file=intro.synth                    the sound bed (beside the recipe)
//   fill      colour=RRGGBB
//   gradient  top=RRGGBB bottom=RRGGBB [x= y= w= h=]
//   rect      x= y= w= h= colour=RRGGBB
//   disc      x= y= r= colour=RRGGBB [soft=PIXELS]
//   wedge     x= y= r= from=DEG to=DEG spread=DEG colour=RRGGBB  (a beam; the
//             angle turns from FROM to TO over the layer's life, 0 = right, 90 = down)
//   stars     count= seed= [x= y= w= h=] colour=RRGGBB [size=PIXELS]
//   text      x= y= font=NAME colour=RRGGBB [scale=N] [align=left|centre] "TEXT"
//
// Every layer also takes at=SECONDS dur=SECONDS (default: the whole movie),
// in=SECONDS and out=SECONDS (opacity ramps: fades and, with a layer under it,
// dissolves), opacity=0..1, and move=DX,DY (a steady pan over its life or
// from moveat=SECONDS for movedur=SECONDS, counted from the layer's start).
// Stars twinkle on their own clocks, which keeps a still scene moving.
#include "movie_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "core/xml.h"
#include "system/texture_file.h"
#include "tool_io.h"

// A baked bitmap font: glyph rectangles read from an XML description, keyed by character code,
// plus one RGBA texture page. drawText copies each glyph's pixels out of this page.
struct MovieFont {
  struct Glyph {
    // x, y, width and height locate the glyph on the page. xoffset and yoffset shift it from the
    // pen, and xadvance moves the pen on afterwards. Attributes missing from the XML stay 0.
    int x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0;
  };
  std::string name;
  TextureImage page;
  std::map<int, Glyph> glyphs;
};

enum class MovieLayerKind { FILL, GRADIENT, RECT, DISC, WEDGE, STARS, TEXT };

// Components run 0..1; parseColour divides each hex byte by 255.
struct LayerColour {
  float r = 0, g = 0, b = 0;
};

// Positions are in frame pixels, fixed when the recipe is read. brightness is 0.35..1, rate is in
// radians per second and phase is 0..2π; drawLayer uses them for the twinkle.
struct LayerStar {
  float x, y, brightness, rate, phase;
};

// One recipe line. Every kind carries every field, and takeCommon accepts every key for every
// kind, so a kind simply ignores the fields it does not draw with.
struct MovieLayer {
  MovieLayerKind kind = MovieLayerKind::FILL;
  // dur's 1 is replaced in readLayer unless the line gives dur=.
  double at = 0, dur = 1, fadeIn = 0, fadeOut = 0, opacity = 1;
  double moveX = 0, moveY = 0, moveAt = 0, moveDur = -1;  // moveDur -1: to the end of its life
  // w and h are overwritten with the frame size before the keys are read. scale is truncated to an
  // int when drawn, so scale=2.5 draws at 2.
  double x = 0, y = 0, w = 0, h = 0, r = 0, soft = 0, from = 0, to = 0, spread = 10, size = 2, scale = 1;
  // colour2 is read only by gradients, from bottom=. colour= and top= both write colour; top is
  // taken second, so it wins when both appear.
  LayerColour colour, colour2;
  bool centre = false;
  std::string text;
  const MovieFont* font = nullptr;
  std::vector<LayerStar> stars;
};

namespace {

constexpr int MAX_RECIPE_SIZE = 4096;
constexpr int MAX_STARS = 5000;
constexpr double MAX_RECIPE_SECONDS = 600.0;

using Words = std::map<std::string, std::string>;

// Needs exactly six hex digits. For example, "FF8000" gives r = 1, g = 128/255 ≈ 0.502 and b = 0.
bool parseColour(const std::string& text, LayerColour* out) {
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  long v = strtol(text.c_str(), nullptr, 16);
  out->r = ((v >> 16) & 255) / 255.0f;
  out->g = ((v >> 8) & 255) / 255.0f;
  out->b = (v & 255) / 255.0f;
  return true;
}

// The whole word must be a number: "12px" fails at the leftover "p". Infinities and NaN are
// refused, so later range checks see finite values.
bool parseNumber(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  *out = strtod(text.c_str(), &end);
  return *end == 0 && std::isfinite(*out);
}

// Splits a line into its command, KEY=VALUE words and one quoted text.
bool splitLine(const std::string& line, std::string* command, Words* words, std::string* text, std::string* error) {
  // Only the first quoted span is text. Cutting it out of head keeps its spaces from splitting
  // into words: `text x=10 font=f "Hi there"` leaves the text "Hi there" and the words x and font.
  size_t quote = line.find('"');
  std::string head = line;
  if (quote != std::string::npos) {
    size_t close = line.find('"', quote + 1);
    if (close == std::string::npos) return (*error = "unclosed text"), false;
    *text = line.substr(quote + 1, close - quote - 1);
    head = line.substr(0, quote) + " " + line.substr(close + 1);
  }
  std::istringstream in(head);
  in >> *command;
  std::string word;
  while (in >> word) {
    size_t eq = word.find('=');
    // "x=" passes here with an empty value, which parseNumber later refuses. A repeated key keeps
    // its last value.
    if (eq == std::string::npos || eq == 0) return (*error = "expected KEY=VALUE, not " + word), false;
    (*words)[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return true;
}

// Takes the numbers and colours a layer may have; anything left over is a mistake.
bool takeCommon(Words& words, MovieLayer* layer, std::string* error) {
  // Each key that is found is parsed and then erased, so readLayer can report whatever remains as
  // unknown.
  struct Number {
    const char* key;
    double* value;
  } numbers[] = {{"at", &layer->at},
                 {"dur", &layer->dur},
                 {"in", &layer->fadeIn},
                 {"out", &layer->fadeOut},
                 {"opacity", &layer->opacity},
                 {"x", &layer->x},
                 {"y", &layer->y},
                 {"w", &layer->w},
                 {"h", &layer->h},
                 {"r", &layer->r},
                 {"soft", &layer->soft},
                 {"from", &layer->from},
                 {"to", &layer->to},
                 {"spread", &layer->spread},
                 {"size", &layer->size},
                 {"scale", &layer->scale},
                 {"moveat", &layer->moveAt},
                 {"movedur", &layer->moveDur}};
  for (const Number& n : numbers) {
    auto it = words.find(n.key);
    if (it == words.end()) continue;
    if (!parseNumber(it->second, n.value)) return (*error = std::string("bad ") + n.key + "=" + it->second), false;
    words.erase(it);
  }
  struct Hue {
    const char* key;
    LayerColour* value;
  } colours[] = {{"colour", &layer->colour}, {"top", &layer->colour}, {"bottom", &layer->colour2}};
  for (const Hue& c : colours) {
    auto it = words.find(c.key);
    if (it == words.end()) continue;
    if (!parseColour(it->second, c.value)) return (*error = std::string("bad ") + c.key + "=" + it->second), false;
    words.erase(it);
  }
  if (auto it = words.find("move"); it != words.end()) {
    size_t comma = it->second.find(',');
    if (comma == std::string::npos || !parseNumber(it->second.substr(0, comma), &layer->moveX) ||
        !parseNumber(it->second.substr(comma + 1), &layer->moveY))
      return (*error = "bad move=" + it->second), false;
    words.erase(it);
  }
  // A layer must have a positive life, a start and fades that are not negative, opacity in 0..1
  // and scale in 1..16.
  if (layer->dur <= 0 || layer->at < 0 || layer->fadeIn < 0 || layer->fadeOut < 0 || layer->opacity < 0 ||
      layer->opacity > 1 || layer->scale < 1 || layer->scale > 16)
    return (*error = "a time, fade, opacity or scale out of range"), false;
  return true;
}

// Fonts are cached by name in recipe->fonts, so text layers naming the same font share one copy. A
// font is added only after its glyphs pass the page-bounds check.
bool loadFont(const std::string& dir, const std::string& name, MovieRecipe* recipe, const MovieFont** out,
              std::string* error) {
  for (const auto& font : recipe->fonts)
    if (font->name == name) return (*out = font.get()), true;
  auto font = std::make_shared<MovieFont>();
  font->name = name;
  // An empty dir means the current folder.
  std::string base = (dir.empty() ? std::string(".") : dir) + "/" + name;
  TiXmlDocument document;
  if (!document.LoadFile((base + ".xml").c_str())) return (*error = "cannot read the font " + base + ".xml"), false;
  // A file with no root or no chars element yields a font without glyphs; its text draws nothing.
  TiXmlElement* chars = document.RootElement() ? document.RootElement()->FirstChildElement("chars") : nullptr;
  for (TiXmlElement* c = chars ? chars->FirstChildElement("char") : nullptr; c; c = c->NextSiblingElement("char")) {
    MovieFont::Glyph g;
    int id = 0;
    c->QueryIntAttribute("id", &id);
    c->QueryIntAttribute("x", &g.x);
    c->QueryIntAttribute("y", &g.y);
    c->QueryIntAttribute("width", &g.width);
    c->QueryIntAttribute("height", &g.height);
    c->QueryIntAttribute("xoffset", &g.xoffset);
    c->QueryIntAttribute("yoffset", &g.yoffset);
    c->QueryIntAttribute("xadvance", &g.xadvance);
    font->glyphs[id] = g;
  }
  Bytes page;
  if (!tool_read_file(base + "_0.tex", &page)) return (*error = "cannot read the font page " + base + "_0.tex"), false;
  font->page = kz8_read_texture_file(page.data(), page.size(), (base + "_0.tex").c_str());
  // A glyph outside its page would be read past the pixels.
  for (const auto& [id, g] : font->glyphs)
    if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || g.x + g.width > font->page.width ||
        g.y + g.height > font->page.height || font->page.bytesPerPixel != 4)
      return (*error = "the font " + base + " has a glyph outside its page"), false;
  recipe->fonts.push_back(font);
  *out = font.get();
  return true;
}

// The stars come from a linear congruential generator seeded from seed, so the same seed always
// scatters the same sky. Each star is placed inside the layer's box, which defaults to the whole
// frame.
void scatterStars(MovieLayer* layer, int count, unsigned seed) {
  unsigned state = seed * 2654435761u + 1;
  auto next = [&]() {
    state = state * 1664525u + 1013904223u;
    // This keeps the top 24 bits of the state, scaled into [0, 1).
    return (state >> 8) / 16777216.0f;
  };
  for (int i = 0; i < count; i++) {
    LayerStar s;
    s.x = static_cast<float>(layer->x + next() * layer->w);
    s.y = static_cast<float>(layer->y + next() * layer->h);
    // The product of two uniform draws leans towards dim stars; each star stays within 0.35..1.
    s.brightness = 0.35f + 0.65f * next() * next();
    s.rate = 1.5f + 4.0f * next();
    s.phase = 6.2832f * next();
    layer->stars.push_back(s);
  }
}

// Keys that only some kinds use (font, align, count, seed) are pulled out first. takeCommon then
// takes the shared keys, and anything left over is an error.
bool readLayer(const std::string& command, Words& words, const std::string& text, const std::string& fontDir,
               MovieRecipe* recipe, std::string* error) {
  static const std::map<std::string, MovieLayerKind> kinds = {{"fill", MovieLayerKind::FILL},   {"gradient", MovieLayerKind::GRADIENT},
                                                         {"rect", MovieLayerKind::RECT},   {"disc", MovieLayerKind::DISC},
                                                         {"wedge", MovieLayerKind::WEDGE}, {"stars", MovieLayerKind::STARS},
                                                         {"text", MovieLayerKind::TEXT}};
  auto kind = kinds.find(command);
  if (kind == kinds.end()) return (*error = "unknown layer " + command), false;
  auto layer = std::make_shared<MovieLayer>();
  layer->kind = kind->second;
  // The frame size is set before takeCommon, so explicit w= and h= override it.
  layer->w = recipe->width;
  layer->h = recipe->height;
  std::string fontName = words.count("font") ? words["font"] : "";
  std::string align = words.count("align") ? words["align"] : "left";
  // count and seed are read as numbers and truncated, so count=10.7 gives 10 stars.
  double count = 0, seed = 1;
  if (words.count("count") && !parseNumber(words["count"], &count)) return (*error = "bad count"), false;
  if (words.count("seed") && !parseNumber(words["seed"], &seed)) return (*error = "bad seed"), false;
  // This must be checked before takeCommon erases dur.
  const bool lifeGiven = words.count("dur") != 0;
  for (const char* key : {"font", "align", "count", "seed"}) words.erase(key);
  if (!takeCommon(words, layer.get(), error)) return false;
  // For example, with length=24 and at=20 the layer lasts 4 s. The 1 ms floor keeps a layer
  // starting at or past the end valid, though it is never seen.
  if (!lifeGiven) layer->dur = std::max(1e-3, recipe->seconds - layer->at);  // to the end of the movie
  if (!words.empty()) return (*error = "unknown key " + words.begin()->first + " for " + command), false;
  if (align != "left" && align != "centre") return (*error = "align is left or centre"), false;
  layer->centre = align == "centre";
  if (layer->kind == MovieLayerKind::STARS) {
    if (count < 1 || count > MAX_STARS) return (*error = "stars take count=1 to 5000"), false;
    scatterStars(layer.get(), static_cast<int>(count), static_cast<unsigned>(seed));
  }
  if (layer->kind == MovieLayerKind::TEXT) {
    if (text.empty() || fontName.empty()) return (*error = "text needs font= and a \"TEXT\""), false;
    if (!loadFont(fontDir, fontName, recipe, &layer->font, error)) return false;
    layer->text = text;
  }
  recipe->layers.push_back(layer);
  return true;
}

// Words on the movie line other than size, fps and length are not checked.
bool readHeader(Words& words, MovieRecipe* recipe, std::string* error) {
  double fps = 15, length = 0;
  std::string size = words["size"];
  size_t x = size.find('x');
  double w = 0, h = 0;
  // Each side must be a multiple of 16 within 16..4096; size=1280x720 passes because 720 = 45 ×
  // 16.
  if (x == std::string::npos || !parseNumber(size.substr(0, x), &w) || !parseNumber(size.substr(x + 1), &h) || w < 16 ||
      h < 16 || w > MAX_RECIPE_SIZE || h > MAX_RECIPE_SIZE || fmod(w, 16) != 0 || fmod(h, 16) != 0)
    return (*error = "movie needs size=WxH in multiples of 16, 16 to 4096"), false;
  // fps must be a whole number in 1..60, so 12.5 is refused. It defaults to 15 when absent.
  if ((words.count("fps") && !parseNumber(words["fps"], &fps)) || fps < 1 || fps > 60 || fps != std::floor(fps))
    return (*error = "movie takes fps=1 to 60"), false;
  if (!parseNumber(words["length"], &length) || length <= 0 || length > MAX_RECIPE_SECONDS)
    return (*error = "movie needs length=SECONDS, at most 600"), false;
  recipe->width = static_cast<int>(w);
  recipe->height = static_cast<int>(h);
  recipe->fps = static_cast<int>(fps);
  recipe->seconds = length;
  return true;
}

// A pixel bound of a shape kept inside 0..limit, so a huge shape costs no more than the frame.
int clampTo(double v, int limit) { return static_cast<int>(std::min<double>(limit, std::max(0.0, std::floor(v)))); }

float clamp01(double v) { return static_cast<float>(std::min(1.0, std::max(0.0, v))); }

// The layer's opacity at time t (0 outside its life) and its life's progress.
float layerOpacity(const MovieLayer& l, double t, double* progress) {
  double local = t - l.at;
  if (local < 0 || local >= l.dur) return 0.0f;
  *progress = local / l.dur;
  double o = l.opacity;
  if (l.fadeIn > 0) o *= std::min(1.0, local / l.fadeIn);
  if (l.fadeOut > 0) o *= std::min(1.0, (l.dur - local) / l.fadeOut);
  return clamp01(o);
}

// The canvas holds RGB floats, row-major, three per pixel, starting black. blend moves a pixel
// towards c by a. Points outside the frame are dropped, so shapes may overshoot the edges.
struct Canvas {
  int width, height;
  std::vector<float> rgb;
  void blend(int x, int y, const LayerColour& c, float a) {
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
    float* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] += (c.r - p[0]) * a;
    p[1] += (c.g - p[1]) * a;
    p[2] += (c.b - p[2]) * a;
  }
};

// A first pass measures the advance width so centred text can start at half of it; characters
// missing from the font are skipped in both passes. The text is looked up byte by byte. Scaling is
// nearest-neighbour (gx / scale). The page's RGB tints the colour, and its alpha scales a.
void drawText(Canvas& canvas, const MovieLayer& l, double ox, double oy, float a) {
  const MovieFont& f = *l.font;
  int scale = static_cast<int>(l.scale);
  int width = 0;
  for (unsigned char ch : l.text)
    if (auto g = f.glyphs.find(ch); g != f.glyphs.end()) width += g->second.xadvance * scale;
  // For example, advances of 10 and 12 at scale 2 give a width of 44, so x=100 with align=centre
  // starts the pen at 78.
  int penX = static_cast<int>(std::lround(ox)) - (l.centre ? width / 2 : 0);
  int penY = static_cast<int>(std::lround(oy));
  for (unsigned char ch : l.text) {
    auto it = f.glyphs.find(ch);
    if (it == f.glyphs.end()) continue;
    const MovieFont::Glyph& g = it->second;
    for (int gy = 0; gy < g.height * scale; gy++)
      for (int gx = 0; gx < g.width * scale; gx++) {
        const uint8_t* p =
            &f.page.pixels[(static_cast<size_t>(g.y + gy / scale) * f.page.width + g.x + gx / scale) * 4];
        LayerColour c{l.colour.r * p[0] / 255.0f, l.colour.g * p[1] / 255.0f, l.colour.b * p[2] / 255.0f};
        canvas.blend(penX + (g.xoffset * scale) + gx, penY + g.yoffset * scale + gy, c, a * p[3] / 255.0f);
      }
    penX += g.xadvance * scale;
  }
}

// The loop box reaches r + soft + 1 around the centre, clamped to the frame.
void drawDisc(Canvas& canvas, double cx, double cy, double r, double soft, const LayerColour& c, float a) {
  double reach = r + soft + 1;
  const int x0 = clampTo(cx - reach, canvas.width), x1 = clampTo(cx + reach + 1, canvas.width);
  const int y0 = clampTo(cy - reach, canvas.height), y1 = clampTo(cy + reach + 1, canvas.height);
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // With soft, the disc is full inside r and falls linearly to nothing at r + soft: r=10,
      // soft=4 and d=12 give 0.5. Without soft, the edge is one pixel wide, fading from 1 at r −
      // 0.5 to 0 at r + 0.5.
      double edge = soft > 0 ? 1.0 - (d - r) / soft : r + 0.5 - d;
      canvas.blend(x, y, c, a * clamp01(edge));
    }
}

// The beam's angle moves from from to to as progress goes from 0 to 1. Because y grows downwards,
// 90 degrees points down.
void drawWedge(Canvas& canvas, const MovieLayer& l, double cx, double cy, double progress, float a) {
  const double angle = (l.from + (l.to - l.from) * progress) * M_PI / 180.0;
  // This is half the spread converted to radians: degrees × π/180, halved.
  const double half = l.spread * M_PI / 360.0;
  const int x0 = clampTo(cx - l.r, canvas.width), x1 = clampTo(cx + l.r + 1, canvas.width);
  const int y0 = clampTo(cy - l.r, canvas.height), y1 = clampTo(cy + l.r + 1, canvas.height);
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::hypot(dx, dy);
      if (d > l.r) continue;
      // remainder folds the angular difference into −π..π, so a beam near 0 degrees still catches
      // pixels just below 360.
      double off = std::fabs(std::remainder(std::atan2(dy, dx) - angle, 2 * M_PI));
      if (off > half) continue;
      // Brightest on its axis and near its source, soft at the sides.
      canvas.blend(x, y, l.colour, a * static_cast<float>((1.0 - off / half) * (1.0 - 0.7 * d / l.r)));
    }
}

// moveDur ≤ 0 (the −1 default) means the pan lasts from moveat to the end of the layer's life. If
// that time is gone, moved jumps to 1.
void drawLayer(Canvas& canvas, const MovieLayer& l, double t) {
  double progress = 0;
  float a = layerOpacity(l, t, &progress);
  if (a <= 0) return;
  double moveDur = l.moveDur > 0 ? l.moveDur : l.dur - l.moveAt;
  double moved = moveDur > 0 ? clamp01((t - l.at - l.moveAt) / moveDur) : 1.0;
  // Linear: an eased start would move less than a pixel between the first
  // frames and leave them equal.
  double ox = l.x + l.moveX * moved, oy = l.y + l.moveY * moved;
  switch (l.kind) {
    // Fill ignores position and covers the whole frame.
    case MovieLayerKind::FILL:
      for (int y = 0; y < canvas.height; y++)
        for (int x = 0; x < canvas.width; x++) canvas.blend(x, y, l.colour, a);
      break;
    case MovieLayerKind::GRADIENT:
    case MovieLayerKind::RECT:
      for (int y = clampTo(oy, canvas.height); y < clampTo(oy + l.h, canvas.height); y++) {
        // A gradient runs from colour on row oy to colour2 on row oy + h − 1. A rect keeps f at 0,
        // so it uses colour alone.
        float f = l.kind == MovieLayerKind::GRADIENT ? clamp01((y - oy) / std::max(1.0, l.h - 1)) : 0.0f;
        LayerColour c{l.colour.r + (l.colour2.r - l.colour.r) * f, l.colour.g + (l.colour2.g - l.colour.g) * f,
                 l.colour.b + (l.colour2.b - l.colour.b) * f};
        for (int x = clampTo(ox, canvas.width); x < clampTo(ox + l.w, canvas.width); x++) canvas.blend(x, y, c, a);
      }
      break;
    case MovieLayerKind::DISC:
      drawDisc(canvas, ox, oy, l.r, l.soft, l.colour, a);
      break;
    case MovieLayerKind::WEDGE:
      drawWedge(canvas, l, ox, oy, progress, a);
      break;
    case MovieLayerKind::STARS:
      // Star positions already include the layer's x and y, so only the pan offset ox − x is
      // added. The twinkle swings between 0.2 and 1. For example, size 2 and brightness 1 give a
      // radius of 1.
      for (const LayerStar& s : l.stars) {
        float twinkle = 0.6f + 0.4f * static_cast<float>(std::sin(t * s.rate + s.phase));
        drawDisc(canvas, s.x + ox - l.x, s.y + oy - l.y, l.size * 0.5 * s.brightness, 0, l.colour,
                 a * s.brightness * twinkle);
      }
      break;
    case MovieLayerKind::TEXT:
      drawText(canvas, l, ox, oy, a);
      break;
  }
}

// Maps 0..1 onto lo .. lo + range, rounded and clamped to a byte: luma covers 16..235, and chroma
// covers 128 ± 112.
uint8_t studio(double v, double lo, double range) {
  return static_cast<uint8_t>(std::lround(std::min(255.0, std::max(0.0, lo + v * range))));
}

}  // namespace

// For example, 24 s at 15 fps gives 360 frames, and 10.03 s gives 150.45, rounded to 150.
int MovieRecipe::frameCount() const { return static_cast<int>(std::lround(seconds * fps)); }

// The first line that is not blank or a comment must be the movie line. Layers are appended in
// file order. On failure, out keeps whatever was read before the bad line.
bool movie_recipe_read(const std::string& path, const std::string& fontDir, MovieRecipe* out, std::string* error) {
  Bytes bytes;
  if (!tool_read_file(path, &bytes)) return (*error = "cannot read " + path), false;
  // For example, "a/b/r.txt" gives the folder "a/b", and a bare name gives ".".
  std::string dir = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  int number = 0;
  bool header = false;
  while (std::getline(in, line)) {
    number++;
    std::string command, text, why;
    Words words;
    // Lines holding only spaces, tabs or a carriage return are skipped, as are lines whose first
    // non-blank character is "#".
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    bool ok = splitLine(line, &command, &words, &text, &why);
    if (ok && command == "movie") {
      // readHeader always explains its own failures, so an empty why here means the line was
      // refused because a header was already read.
      ok = !header && readHeader(words, out, &why);
      if (ok)
        header = true;
      else if (why.empty())
        why = "a second movie line";
    } else if (ok && !header) {
      ok = false, why = "the first line must be movie size=WxH fps=N length=SECONDS";
    } else if (ok && command == "sound") {
      // sound must have file= as its only word.
      ok = words.size() == 1 && words.count("file");
      if (ok)
        out->sound = dir + "/" + words["file"];
      else
        why = "sound takes file=NAME";
    } else if (ok) {
      ok = readLayer(command, words, text, fontDir.empty() ? dir : fontDir, out, &why);
    }
    if (!ok) return (*error = path + ":" + std::to_string(number) + ": " + why), false;
  }
  if (!header) return (*error = path + ": no movie line"), false;
  return true;
}

// planes points to three buffers the caller has already sized: Y needs width × height bytes, and
// Cb and Cr need (width/2) × (height/2) each. Layers are composited in order over black before
// conversion.
void movie_recipe_frame(const MovieRecipe& recipe, int index, std::vector<uint8_t>* planes) {
  Canvas canvas{recipe.width, recipe.height, std::vector<float>(static_cast<size_t>(recipe.width) * recipe.height * 3)};
  // For example, frame 30 at 15 fps is drawn at 2.0 s.
  const double t = static_cast<double>(index) / recipe.fps;
  for (const auto& layer : recipe.layers) drawLayer(canvas, *layer, t);
  // BT.601 studio range; chroma is the mean of each 2 x 2 block.
  const int w = recipe.width, cw = w / 2;
  for (int y = 0; y < recipe.height; y++)
    for (int x = 0; x < w; x++) {
      const float* p = &canvas.rgb[(static_cast<size_t>(y) * w + x) * 3];
      planes[0][static_cast<size_t>(y) * w + x] = studio(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2], 16, 219);
    }
  // Sizes are multiples of 16, so every 2 × 2 block lies inside the frame.
  for (int y = 0; y < recipe.height / 2; y++)
    for (int x = 0; x < cw; x++) {
      double r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; k++) {
        const float* p = &canvas.rgb[(static_cast<size_t>(y * 2 + k / 2) * w + x * 2 + k % 2) * 3];
        r += p[0] / 4, g += p[1] / 4, b += p[2] / 4;
      }
      planes[1][static_cast<size_t>(y) * cw + x] = studio(-0.168736 * r - 0.331264 * g + 0.5 * b, 128, 224);
      planes[2][static_cast<size_t>(y) * cw + x] = studio(0.5 * r - 0.418688 * g - 0.081312 * b, 128, 224);
    }
}
