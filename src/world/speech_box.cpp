// Speech boxes and speech text (see speech_box.h).
//
// A tiled box is laid out in tiles of its image's frame 0: the text area is a
// whole number of tiles wide and high, and the border runs one tile outside it.
// The box is then pushed inside the screen's margins (two tiles on the left and
// top, three on the right and bottom); the tail column moves the other way by
// the whole tiles the box moved, so the tail keeps pointing at the speaker.
// The fill and the tiles are drawn with their edges on the window's pixels.
#include "world/speech_box.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/data_manager.h"
#include "graphics/animation.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "graphics/size_picker.h"
#include "world/game_object.h"
#include "world/speech_lines.h"

namespace {

// --- Constants -------------------------------------------------------------------

constexpr int STYLE_SPEECH_BOX = 0;     // SizePicker::speechBoxStyles: the speech box
constexpr int STYLE_MONOLOGUE_BOX = 1;  // and the monologue box

// Border frames of the tiled boxes.
constexpr int FRAME_TOP_LEFT = 0;
constexpr int FRAME_TOP_RIGHT = 1;
constexpr int FRAME_BOTTOM_LEFT = 2;
constexpr int FRAME_BOTTOM_RIGHT = 3;
constexpr int FRAME_LEFT = 4;
constexpr int FRAME_RIGHT = 5;
constexpr int FRAME_TOP = 6;
constexpr int FRAME_BOTTOM = 7;
constexpr int FRAME_TAIL_DOWN = 8;
constexpr int FRAME_TAIL_UP = 9;
constexpr int FRAME_SIDE_TAIL_LEFT = 10;
constexpr int FRAME_SIDE_TAIL_RIGHT = 11;

// The jagged box's fixed geometry, logical pixels.
constexpr const char* JAGGED_BOX_IMAGE = "jaggedbox";
constexpr int JAGGED_STEP = 10;
constexpr int JAGGED_BORDER = 20;
constexpr int JAGGED_FAR_MARGIN = 30;

// Speech text: its width limit and margins as shares of the screen.
constexpr float TEXT_WIDTH_SHARE = 0.45f;
constexpr float TEXT_MARGIN_SHARE = 0.05f;

// --- Helpers ---------------------------------------------------------------------

struct Screen {
  int width;
  int height;
};

Screen screen() { return Screen{g_system->logicalWidth(), g_system->logicalHeight()}; }

int roundUp(int value, int step) { return step > 0 ? (value + step - 1) / step * step : value; }

Animation* boxImage(const std::string& name) {
  if (!g_resourceCaches) return nullptr;
  return g_resourceCaches->getAnimation(DataManager::uiPath(name.c_str()).c_str(), 0);
}

// --- Window pixels -----------------------------------------------------------------
//
// The window may show the logical screen enlarged (full screen at 1920 x 1080
// shows 1280 x 720 one and a half times), and a box may stand at a fraction of
// a pixel. A seam between two tiles that falls on a window pixel's centre
// leaves that pixel to both tiles or to neither, as each tile's edge happens to
// round, and the box's edge shows a light or dark tick there; a texel edge on a
// pixel's centre makes the nearest texel a toss-up, so a dash of a dashed edge
// is a pixel longer in one tile than in the next. So every edge of the fill and
// of the tiles is put on one grid of window pixels, neighbours sharing it, at
// the place in the pixel that keeps the texel edges furthest from the centres.

constexpr int PHASE_STEPS = 16;          // places tried within a window pixel
constexpr int TEXEL_EDGES_CHECKED = 33;  // the edges of a tile of up to 32 texels

struct AxisGrid {
  float perLogical = 1.0f;  // window pixels per logical pixel
  float phase = 0.0f;       // where in a window pixel the edges lie
  // The nearest point of the grid, in logical pixels.
  float snap(float v) const { return (std::floor(v * perLogical - phase + 0.5f) + phase) / perLogical; }
};

struct PixelGrid {
  AxisGrid x, y;
};

// A tile's texels are logical pixels: its texel edges lie at phase +
// perLogical x t window pixels from a pixel's edge.
AxisGrid axisGrid(int logicalSize, int windowSize) {
  AxisGrid grid;
  if (logicalSize <= 0 || windowSize <= 0) return grid;
  grid.perLogical = static_cast<float>(windowSize) / static_cast<float>(logicalSize);
  float clearest = -1.0f;
  for (int i = 0; i < PHASE_STEPS; ++i) {
    const float phase = static_cast<float>(i) / PHASE_STEPS;
    float nearest = 0.5f;  // the texel edge nearest to a pixel's centre
    for (int t = 0; t < TEXEL_EDGES_CHECKED; ++t) {
      const float at = phase + grid.perLogical * static_cast<float>(t);
      nearest = std::min(nearest, std::fabs(at - std::floor(at) - 0.5f));
    }
    if (nearest > clearest) {
      clearest = nearest;
      grid.phase = phase;
    }
  }
  return grid;
}

PixelGrid windowGrid() {
  return PixelGrid{axisGrid(g_system->logicalWidth(), g_system->displayWidth()),
                   axisGrid(g_system->logicalHeight(), g_system->displayHeight())};
}

// One border frame at a screen point, with the frame's own offset, its edges
// on the grid; frames the image lacks are left out.
void drawTile(Animation* image, const PixelGrid& grid, int frame, float x, float y) {
  if (frame >= image->frameCount()) return;
  const float xOffset = image->frameXOffset(frame), yOffset = image->frameYOffset(frame);
  const float left = grid.x.snap(x + xOffset), top = grid.y.snap(y + yOffset);
  image->setFrame(frame);
  image->sprite().w = grid.x.snap(x + xOffset + static_cast<float>(image->frameWidth(frame))) - left;
  image->sprite().h = grid.y.snap(y + yOffset + static_cast<float>(image->frameHeight(frame))) - top;
  // The drawing adds the frame's offset again.
  image->setPosition(kz8_screen_to_world_x(left - xOffset), kz8_screen_to_world_y(top - yOffset));
  image->setColour(SPEECH_BOX_COLOUR.r, SPEECH_BOX_COLOUR.g, SPEECH_BOX_COLOUR.b, SPEECH_BOX_COLOUR.a);
  image->draw();
}

// The layout of a tiled box: its text area and its tail.
struct TiledBox {
  int tw = 0, th = 0;   // tile size: frame 0 of the image
  int w = 0, H = 0;     // text area, whole tiles
  int textHeight = 0;   // lines x line height
  float x0 = 0.0f, y0 = 0.0f;
  int tailColumn = -1;  // -1: no tail
  bool tailUp = false;
  int cols() const { return tw > 0 ? w / tw : 0; }
  int rows() const { return th > 0 ? H / th : 0; }
};

// Steps 3 and 4: tiles, width limit, lines and the text area. False for an
// image whose frame 0 has no size (treated as a missing image).
bool measure(Animation* image, Font* font, float factor, const char* text, TiledBox* box) {
  box->tw = image->frameCount() > 0 ? image->frameWidth(0) : 0;
  box->th = image->frameCount() > 0 ? image->frameHeight(0) : 0;
  if (box->tw <= 0 || box->th <= 0) return false;
  const int limit = roundUp(static_cast<int>(factor * static_cast<float>(screen().width)), box->tw);
  const int lines = font->countLines(text, limit);
  box->w = lines > 1 ? limit : roundUp(font->textWidth(text), box->tw);
  box->textHeight = lines * font->lineHeight();
  box->H = roundUp(box->textHeight, box->th);
  return true;
}

int clampTail(int column, int cols) {
  if (column > cols - 2) column = cols - 2;
  if (column < 1) column = 1;
  return column;
}

// Step 6: inside the margins, or against the side the bias asks for.
void fitOnScreen(TiledBox* box, int bias) {
  const Screen s = screen();
  const float tw = static_cast<float>(box->tw), th = static_cast<float>(box->th);
  const float w = static_cast<float>(box->w), H = static_cast<float>(box->H);
  if (box->x0 < 2.0f * tw || bias == SPEECH_BIAS_LEFT) {
    const float moved = 2.0f * tw - box->x0;  // to the right
    box->x0 = 2.0f * tw;
    if (box->tailColumn >= 0) box->tailColumn = clampTail(box->tailColumn - static_cast<int>(moved / tw), box->cols());
  }
  if (box->x0 + w + 3.0f * tw > static_cast<float>(s.width) || bias == SPEECH_BIAS_RIGHT) {
    const float target = static_cast<float>(s.width) - w - 3.0f * tw;
    const float moved = box->x0 - target;  // to the left
    box->x0 = target;
    if (box->tailColumn >= 0) box->tailColumn = clampTail(box->tailColumn + static_cast<int>(moved / tw), box->cols());
  }
  if (box->y0 < 2.0f * th || bias == SPEECH_BIAS_TOP)
    box->y0 = 2.0f * th;
  else if (box->y0 + H + 3.0f * th > static_cast<float>(s.height) || bias == SPEECH_BIAS_BOTTOM)
    box->y0 = static_cast<float>(s.height) - H - 3.0f * th;
}

// Step 5: where the text area lies for the tail (or the monologue box).
void place(TiledBox* box, float x, float y, int tail, bool tailed) {
  const float w = static_cast<float>(box->w), H = static_cast<float>(box->H);
  const float tw = static_cast<float>(box->tw), th = static_cast<float>(box->th);
  const int cols = box->cols();
  const int oneAndHalf = static_cast<int>(1.5f * tw);
  box->tailColumn = -1;
  if (tailed && tail == SPEECH_TAIL_CENTRE) {
    box->x0 = x - w / 2.0f;
    if (cols % 2 == 0) box->x0 -= static_cast<float>(box->tw / 2);
    box->tailColumn = cols / 2;
  } else if (tailed && tail == SPEECH_TAIL_LEFT) {
    box->x0 = x - static_cast<float>(oneAndHalf);
    box->tailColumn = 1;
  } else if (tailed && tail == SPEECH_TAIL_RIGHT) {
    box->x0 = x - (w - static_cast<float>(oneAndHalf));
    box->tailColumn = cols - 2;
  } else {
    box->x0 = x - w / 2.0f;
  }
  const float ay = std::fabs(y);
  box->y0 = box->tailColumn >= 0 ? ay - H - 2.0f * th : ay - H / 2.0f;
  box->tailUp = y < 0.0f;
  if (box->tailUp) box->y0 += H + 4.0f * th;
}

void fill(const PixelGrid& grid, float x0, float y0, float w, float H) {
  g_system->fillRect(grid.x.snap(x0), grid.y.snap(y0), grid.x.snap(x0 + w), grid.y.snap(y0 + H), SPEECH_BOX_COLOUR);
}

// Step 8: the fill and the border, one tile outside the text area. sideRow and
// sideFrame replace one left or right edge tile with a side tail.
void drawTiledBorder(Animation* image, const TiledBox& box, int sideRow = -1, int sideFrame = -1) {
  const float tw = static_cast<float>(box.tw), th = static_cast<float>(box.th);
  const float left = box.x0 - tw, right = box.x0 + static_cast<float>(box.w);
  const float top = box.y0 - th, bottom = box.y0 + static_cast<float>(box.H);
  const PixelGrid grid = windowGrid();
  fill(grid, box.x0, box.y0, static_cast<float>(box.w), static_cast<float>(box.H));
  drawTile(image, grid, FRAME_TOP_LEFT, left, top);
  for (int c = 0; c < box.cols(); ++c) {
    const bool tail = box.tailUp && c == box.tailColumn;
    drawTile(image, grid, tail ? FRAME_TAIL_UP : FRAME_TOP, box.x0 + static_cast<float>(c) * tw, top);
  }
  drawTile(image, grid, FRAME_TOP_RIGHT, right, top);
  for (int r = 0; r < box.rows(); ++r) {
    const float y = box.y0 + static_cast<float>(r) * th;
    if (r == sideRow && sideFrame == FRAME_SIDE_TAIL_LEFT && sideFrame < image->frameCount())
      drawTile(image, grid, sideFrame, box.x0 - static_cast<float>(image->frameWidth(sideFrame)), y);
    else
      drawTile(image, grid, FRAME_LEFT, left, y);
    drawTile(image, grid, r == sideRow && sideFrame == FRAME_SIDE_TAIL_RIGHT ? sideFrame : FRAME_RIGHT, right, y);
  }
  drawTile(image, grid, FRAME_BOTTOM_LEFT, left, bottom);
  for (int c = 0; c < box.cols(); ++c) {
    const bool tail = box.tailColumn >= 0 && !box.tailUp && c == box.tailColumn;
    drawTile(image, grid, tail ? FRAME_TAIL_DOWN : FRAME_BOTTOM, box.x0 + static_cast<float>(c) * tw, bottom);
  }
  drawTile(image, grid, FRAME_BOTTOM_RIGHT, right, bottom);
}

void drawBoxText(Font* font, const char* text, float x0, float y0, int w) {
  font->drawWrappedText(text, x0, y0, w, SPEECH_BOX_TEXT_COLOUR, ALIGN_CENTRE);
}

// --- The three kinds of box --------------------------------------------------------

void drawTiledBox(float x, float y, const char* text, bool monologue, int tail, int bias) {
  const SpeechBoxStyle& style = SizePicker::speechBoxStyles()[monologue ? STYLE_MONOLOGUE_BOX : STYLE_SPEECH_BOX];
  Font* font = SizePicker::speechFont();
  Animation* image = boxImage(style.graphic);
  TiledBox box;
  if (!font || !image || !measure(image, font, style.factor, text, &box)) return;
  place(&box, x, y, tail, !monologue);
  fitOnScreen(&box, bias);
  drawTiledBorder(image, box);
  drawBoxText(font, text, box.x0, box.y0 + static_cast<float>((box.H - box.textHeight) / 2), box.w);
}

// Centred on the point and pushed against the side of the bias; the side tail
// on the middle row points off that side of the screen.
void drawOutOfViewBox(float x, float y, const char* text, int bias) {
  const SpeechBoxStyle& style = SizePicker::speechBoxStyles()[STYLE_SPEECH_BOX];
  Font* font = SizePicker::speechFont();
  Animation* image = boxImage(style.graphic);
  TiledBox box;
  if (!font || !image || !measure(image, font, style.factor, text, &box)) return;
  box.x0 = x - static_cast<float>(box.w) / 2.0f;
  box.y0 = std::fabs(y) - static_cast<float>(box.H) / 2.0f;
  fitOnScreen(&box, bias);
  int sideFrame = -1;
  if (bias == SPEECH_BIAS_LEFT) sideFrame = FRAME_SIDE_TAIL_LEFT;
  if (bias == SPEECH_BIAS_RIGHT) sideFrame = FRAME_SIDE_TAIL_RIGHT;
  drawTiledBorder(image, box, box.rows() / 2, sideFrame);
  drawBoxText(font, text, box.x0, box.y0 + static_cast<float>((box.H - box.textHeight) / 2), box.w);
}

void drawJaggedBox(float x, float y, const char* text, int bias) {
  const SpeechBoxStyle& style = SizePicker::speechBoxStyles()[STYLE_SPEECH_BOX];
  Font* font = SizePicker::speechFont();
  Animation* image = boxImage(JAGGED_BOX_IMAGE);
  if (!font || !image) return;
  const Screen s = screen();
  const int limit = roundUp(static_cast<int>(style.factor * static_cast<float>(s.width)), JAGGED_STEP);
  const int lines = font->countLines(text, limit);
  const int w = roundUp(lines > 1 ? limit : font->textWidth(text), JAGGED_STEP);
  const int textHeight = lines * font->lineHeight();
  const int H = roundUp(textHeight, JAGGED_STEP);
  const int spare = (H - textHeight) / 2;
  int x0 = static_cast<int>(x - static_cast<float>(w) / 2.0f);
  int y0 = static_cast<int>(std::fabs(y) - static_cast<float>(H) / 2.0f);
  if (x0 < JAGGED_BORDER || bias == SPEECH_BIAS_LEFT) x0 = JAGGED_BORDER;
  if (x0 + w + JAGGED_FAR_MARGIN > s.width || bias == SPEECH_BIAS_RIGHT) x0 = s.width - w - JAGGED_FAR_MARGIN;
  if (y0 < JAGGED_BORDER || bias == SPEECH_BIAS_TOP)
    y0 = JAGGED_BORDER;
  else if (y0 + H + JAGGED_FAR_MARGIN > s.height || bias == SPEECH_BIAS_BOTTOM)
    y0 = s.height - H - JAGGED_FAR_MARGIN;
  const float fx = static_cast<float>(x0), fy = static_cast<float>(y0);
  const float left = fx - JAGGED_BORDER, right = fx + static_cast<float>(w);
  const float top = fy - JAGGED_BORDER, bottom = fy + static_cast<float>(H);
  const PixelGrid grid = windowGrid();
  fill(grid, fx, fy, static_cast<float>(w), static_cast<float>(H));
  drawTile(image, grid, FRAME_TOP_LEFT, left, top);
  for (int i = 0; i < w / JAGGED_STEP; ++i)
    drawTile(image, grid, FRAME_TOP, fx + static_cast<float>(i * JAGGED_STEP), top);
  drawTile(image, grid, FRAME_TOP_RIGHT, right, top);
  for (int i = 0; i < H / JAGGED_STEP; ++i) {
    drawTile(image, grid, FRAME_LEFT, left, fy + static_cast<float>(i * JAGGED_STEP));
    drawTile(image, grid, FRAME_RIGHT, right, fy + static_cast<float>(i * JAGGED_STEP));
  }
  drawTile(image, grid, FRAME_BOTTOM_LEFT, left, bottom);
  for (int i = 0; i < w / JAGGED_STEP; ++i)
    drawTile(image, grid, FRAME_BOTTOM, fx + static_cast<float>(i * JAGGED_STEP), bottom);
  drawTile(image, grid, FRAME_BOTTOM_RIGHT, right, bottom);
  drawBoxText(font, text, fx, fy + static_cast<float>(spare), w);
}

}  // namespace

// ---------------------------------------------------------------------------
// Public
// ---------------------------------------------------------------------------

void drawSpeechBox(float x, float y, const char* text, int style, int tail, int bias) {
  if (!text || !g_system) return;
  switch (style) {
    case SPEECH_OUT_OF_VIEW:
      drawOutOfViewBox(x, y, text, bias);
      break;
    case SPEECH_PHONE:
    case SPEECH_SFX_ANNOUNCE:
      drawJaggedBox(x, y, text, bias);
      break;
    case SPEECH_VOICEOVER:
    case SPEECH_TUTORIAL_VOICEOVER:
      drawTiledBox(x, y, text, true, tail, bias);
      break;
    default:
      drawTiledBox(x, y, text, false, tail, bias);
      break;
  }
}

void drawSpeechText(float x, float y, const char* text, Colour colour, int placement) {
  Font* font = SizePicker::subtitleFont();
  if (!font || !text || !g_system) return;
  const Screen s = screen();
  const int limit = static_cast<int>(TEXT_WIDTH_SHARE * static_cast<float>(s.width));
  const int lines = font->countLines(text, limit);
  const int width = lines == 1 ? font->textWidth(text) : limit;
  const int mx = static_cast<int>(TEXT_MARGIN_SHARE * static_cast<float>(s.width));
  const int my = static_cast<int>(TEXT_MARGIN_SHARE * static_cast<float>(s.height));
  float left;
  if (placement == SPEECH_BIAS_LEFT) {
    left = static_cast<float>(mx);
  } else if (placement == SPEECH_BIAS_RIGHT) {
    left = static_cast<float>(s.width - width - mx);
  } else {
    left = x - static_cast<float>(width) / 2.0f;
    if (left > static_cast<float>(s.width - width - mx)) left = static_cast<float>(s.width - width - mx);
    if (left < static_cast<float>(mx)) left = static_cast<float>(mx);
  }
  const float lineHeight = static_cast<float>(font->lineHeight());
  const float block = static_cast<float>(lines) * lineHeight;
  const float t = y - (0.5f * lineHeight + block);
  float top;
  if (placement == SPEECH_BIAS_TOP || t < static_cast<float>(my))
    top = static_cast<float>(my);
  else if (placement == SPEECH_BIAS_BOTTOM || static_cast<float>(my) + block + t > static_cast<float>(s.height))
    top = static_cast<float>(s.height) - block - static_cast<float>(my);
  else
    top = t;
  font->drawWrappedText(text, left, top, width, colour, ALIGN_CENTRE);
}

void kz8_draw_speech_line(GameObject* speaker, float x, float y, bool plainText) {
  const char* text = speaker->m_speechText.c_str();
  if (!plainText) {
    drawSpeechBox(x, y, text, speaker->m_speechKind, speaker->m_speechTail, speaker->m_speechBiasSide);
  } else if (speaker->isSfxAnnouncing()) {
    drawSpeechText(x, y, ("( " + speaker->m_speechText + " )").c_str(), SPEECH_SFX_TEXT_COLOUR,
                   speaker->m_speechBiasSide);
  } else {
    drawSpeechText(x, y, text, speaker->m_speechColour, speaker->m_speechBiasSide);
  }
}
