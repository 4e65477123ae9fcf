// Speech boxes and speech text on a recording System: where the text area, the
// border tiles and the tail land for speakers anywhere on the screen, the
// pushes of the position biases, the out-of-view box's side tails, the jagged
// box's fixed margins and the plain text's placements.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/data_manager.h"
#include "graphics/animation.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"
#include "graphics/size_picker.h"
#include "speech_fixtures.h"
#include "world/mega.h"
#include "world/speech_box.h"
#include "world/speech_lines.h"
#include "world_fixtures.h"

namespace {

using kz8test::BOX_TILE;
using kz8test::DrawCall;
using kz8test::DrawKind;
using kz8test::JAGGED_TILE;
using kz8test::SpeechWorld;

constexpr int SCREEN_W = 1280;
constexpr int SCREEN_H = 720;
constexpr const char* TEXT = "Hello there, how are you today";

struct Tile {
  int frame;
  float x, y;
};

// What one box drew: its fill (the text area) and its border tiles.
struct Drawn {
  float x0 = 0, y0 = 0, w = 0, H = 0;
  bool filled = false;
  std::vector<Tile> tiles;
  int count(int frame) const {
    return static_cast<int>(std::count_if(tiles.begin(), tiles.end(), [&](const Tile& t) { return t.frame == frame; }));
  }
  const Tile* find(int frame) const {
    for (const Tile& t : tiles)
      if (t.frame == frame) return &t;
    return nullptr;
  }
  bool has(int frame, float x, float y) const {
    for (const Tile& t : tiles)
      if (t.frame == frame && t.x == x && t.y == y) return true;
    return false;
  }
};

class SpeechBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    speech.addBoxes();
    speech.start({});
  }

  Animation* image(const char* name) { return g_resourceCaches->getAnimation(DataManager::uiPath(name).c_str(), 0); }

  // The frame of an image a quad shows, by its texture coordinates; -1 none.
  static int frameOf(Animation* image, const DrawCall& quad) {
    for (int i = 0; i < image->frameCount(); ++i) {
      const AnimFrame* f = image->frame(i);
      if (quad.params.uLeft == f->uLeft && quad.params.vTop == f->vTop && quad.texture == image->pages().page(f->page))
        return i;
    }
    return -1;
  }

  Drawn draw(float x, float y, int style, int tail, int bias, const char* imageName) {
    speech.world.system().clearRecord();
    drawSpeechBox(x, y, TEXT, style, tail, bias);
    Animation* box = image(imageName);
    Drawn drawn;
    for (const DrawCall& call : speech.world.system().draws()) {
      if (call.kind == DrawKind::Rect && !drawn.filled) {
        drawn.filled = true;
        drawn.x0 = call.positions[0];
        drawn.y0 = call.positions[1];
        drawn.w = call.positions[2] - call.positions[0];
        drawn.H = call.positions[3] - call.positions[1];
        EXPECT_EQ(call.colour.a, 200);
      } else if (call.kind == DrawKind::Quad) {
        int frame = frameOf(box, call);
        if (frame >= 0) drawn.tiles.push_back({frame, call.params.x, call.params.y});
      }
    }
    return drawn;
  }

  // The text area's width for TEXT on one line, in whole tiles of `step`.
  static float oneLineWidth(int step) {
    int w = SizePicker::speechFont()->textWidth(TEXT);
    return static_cast<float>((w + step - 1) / step * step);
  }
  static float textHeight(int step) {
    int h = SizePicker::speechFont()->lineHeight();
    return static_cast<float>((h + step - 1) / step * step);
  }

  kz8test::ScopedScreenTransform m_transform{1.0f, 1.0f};
  SpeechWorld speech;
};

constexpr int TAIL_DOWN = 8;
constexpr int TAIL_UP = 9;

// Every row draws at y = 400 with no bias, so only the horizontal placement and the tail column
// change from row to row.
TEST_F(SpeechBoxTest, TheTailFollowsTheSpeakerAcrossTheScreen) {
  const float w = oneLineWidth(BOX_TILE), H = textHeight(BOX_TILE);
  const int cols = static_cast<int>(w) / BOX_TILE;
  // At least eight columns keep the tail columns 1, cols / 2 and cols - 2 apart from each other
  // and from the corners.
  ASSERT_GE(cols, 8);
  struct Row {
    const char* name;
    float x;
    int tail;
    float x0;    // expected left of the text area
    int column;  // expected tail column
  };
  // The box is centred on x = 640, and an even column count moves it half a tile further left. For
  // example, w = 320 with 16-pixel tiles gives 640 - 160 - 8 = 472.
  const float centredX0 = 640.0f - w / 2 - (cols % 2 == 0 ? BOX_TILE / 2 : 0);
  const Row rows[] = {
      {"centred on the speaker", 640, SPEECH_TAIL_CENTRE, centredX0, cols / 2},
      {"a left tail starts one and a half tiles left of the speaker", 640, SPEECH_TAIL_LEFT, 640.0f - 24, 1},
      {"a right tail ends there", 640, SPEECH_TAIL_RIGHT, 640.0f - (w - 24), cols - 2},
      {"near the left edge: two tiles in, the tail at the first column", 5, SPEECH_TAIL_CENTRE, 32, 1},
      {"near the right edge: three tiles in, the tail at the last", 1275, SPEECH_TAIL_CENTRE, SCREEN_W - w - 48,
       cols - 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Drawn d = draw(row.x, 400, SPEECH_SPEAK, row.tail, SPEECH_BIAS_NONE, "speechbox");
    ASSERT_TRUE(d.filled);
    EXPECT_EQ(d.w, w);
    EXPECT_EQ(d.H, H);
    EXPECT_FLOAT_EQ(d.x0, row.x0);
    // Below the text area come one tile row holding the tail and a second tile for the tail's
    // length, so the text area starts at 400 - H - 32.
    EXPECT_FLOAT_EQ(d.y0, 400 - H - 2 * BOX_TILE) << "the box and its tail end at the point";
    ASSERT_EQ(d.count(TAIL_DOWN), 1);
    EXPECT_EQ(d.count(TAIL_UP), 0);
    const Tile* tail = d.find(TAIL_DOWN);
    // The tail tile sits on the expected column, counted in whole tiles from the left of the text
    // area.
    EXPECT_FLOAT_EQ(tail->x, row.x0 + static_cast<float>(row.column * BOX_TILE));
    EXPECT_FLOAT_EQ(tail->y, d.y0 + H) << "in the bottom row";
    EXPECT_FLOAT_EQ(tail->y + 2 * BOX_TILE, 400) << "reaching down to the point";
    // The corners and the edges one tile outside the text area.
    EXPECT_TRUE(d.has(0, d.x0 - BOX_TILE, d.y0 - BOX_TILE));
    EXPECT_TRUE(d.has(1, d.x0 + w, d.y0 - BOX_TILE));
    EXPECT_TRUE(d.has(2, d.x0 - BOX_TILE, d.y0 + H));
    EXPECT_TRUE(d.has(3, d.x0 + w, d.y0 + H));
    // The top edge (frame 6) spans every column, but the bottom edge (frame 7) has one fewer,
    // because the tail takes a column of that row. The side edges (frames 4 and 5) have one tile
    // per text row.
    EXPECT_EQ(d.count(6), cols);
    EXPECT_EQ(d.count(7), cols - 1);
    EXPECT_EQ(d.count(4), static_cast<int>(H) / BOX_TILE);
    EXPECT_EQ(d.count(5), static_cast<int>(H) / BOX_TILE);
  }

  // A speaker a few tiles in: the box moves in by whole tiles and the tail
  // stays over the speaker.
  Drawn d = draw(100, 400, SPEECH_SPEAK, SPEECH_TAIL_CENTRE, SPEECH_BIAS_NONE, "speechbox");
  const Tile* tail = d.find(TAIL_DOWN);
  ASSERT_NE(tail, nullptr);
  EXPECT_FLOAT_EQ(d.x0, 32);
  // The box moves only in whole tiles, so the tail's centre can miss the speaker by up to one
  // tile.
  EXPECT_LE(std::abs(tail->x + BOX_TILE / 2 - 100), BOX_TILE) << "tail at " << tail->x;
}

// Left and right biases push the box to two tiles in from the left or three tiles in from the
// right. Top and bottom biases push it to y = 32 or to three tiles above the bottom. A negative y
// is read as the point -y with the box hanging below it.
TEST_F(SpeechBoxTest, BiasesPushTheBoxAgainstAnEdgeAndANegativeYPointsTheTailUp) {
  const float w = oneLineWidth(BOX_TILE), H = textHeight(BOX_TILE);
  struct Row {
    int bias;
    float y;
    float x0, y0;
  };
  // This is the same centred left edge as in the test above, with the even-column shift.
  const float centredX0 = static_cast<float>(
      640.0f - w / 2 - ((static_cast<int>(w) / BOX_TILE) % 2 == 0 ? BOX_TILE / 2 : 0));
  const Row rows[] = {
      {SPEECH_BIAS_LEFT, 400, 32, 400 - H - 32},
      {SPEECH_BIAS_RIGHT, 400, SCREEN_W - w - 48, 400 - H - 32},
      {SPEECH_BIAS_TOP, 400, centredX0, 32},
      {SPEECH_BIAS_BOTTOM, 400, centredX0, SCREEN_H - H - 48},
      {SPEECH_BIAS_NONE, -300, centredX0, 300 + 32},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bias);
    Drawn d = draw(640, row.y, SPEECH_SPEAK, SPEECH_TAIL_CENTRE, row.bias, "speechbox");
    EXPECT_FLOAT_EQ(d.x0, row.x0);
    EXPECT_FLOAT_EQ(d.y0, row.y0);
  }
  // At y = -300 the point is y = 300 and the text area starts at 332. The up tail's top then lies
  // 32 above it, at the point.
  Drawn up = draw(640, -300, SPEECH_SPEAK, SPEECH_TAIL_CENTRE, SPEECH_BIAS_NONE, "speechbox");
  ASSERT_EQ(up.count(TAIL_UP), 1);
  EXPECT_EQ(up.count(TAIL_DOWN), 0);
  EXPECT_FLOAT_EQ(up.find(TAIL_UP)->y, up.y0 - 2 * BOX_TILE) << "in the top row, reaching up to the point";
  EXPECT_FLOAT_EQ(up.find(TAIL_UP)->y, 300);
}

// Both voiceover styles draw the monologue box. They test for a missing tail through the full top
// and bottom edges.
TEST_F(SpeechBoxTest, VoiceoversUseTheMonologueBoxWithoutTail) {
  const float H = textHeight(BOX_TILE);
  for (int style : {SPEECH_VOICEOVER, SPEECH_TUTORIAL_VOICEOVER}) {
    Drawn d = draw(640, 612, style, SPEECH_TAIL_CENTRE, SPEECH_BIAS_NONE, "monologue_box");
    // This box is centred on x with no half-tile shift, and centred on y with no tail row.
    EXPECT_FLOAT_EQ(d.x0, 640 - oneLineWidth(BOX_TILE) / 2);
    EXPECT_FLOAT_EQ(d.y0, 612 - H / 2) << "centred on the point";
    EXPECT_EQ(d.count(6), static_cast<int>(d.w) / BOX_TILE) << "a plain top edge";
    EXPECT_EQ(d.count(7), static_cast<int>(d.w) / BOX_TILE) << "a plain bottom edge";
  }
}

// Out of view: against the left or right margin, the middle row's edge tile
// replaced by the side tail pointing off screen.
TEST_F(SpeechBoxTest, OutOfViewBoxesStandAgainstTheirSideWithASideTail) {
  const float w = oneLineWidth(BOX_TILE), H = textHeight(BOX_TILE);
  // The number of tile rows beside the text area, each holding one side-edge tile.
  const int rows = static_cast<int>(H) / BOX_TILE;
  // The row where the side tail is expected is rows / 2 tiles below the text top, taken from a
  // first drawing. With three rows, for example, that is y0 + 16.
  const float middle = [&] {
    Drawn d = draw(0, 300, SPEECH_OUT_OF_VIEW, SPEECH_TAIL_LEFT, SPEECH_BIAS_LEFT, "speechbox");
    return d.y0 + static_cast<float>(rows / 2 * BOX_TILE);
  }();

  // With a left bias the box stands two tiles in from the left and is centred on y. Frame 10
  // replaces the left edge tile on the middle row, and there is no right side tail and no down or
  // up tail.
  Drawn left = draw(0, 300, SPEECH_OUT_OF_VIEW, SPEECH_TAIL_LEFT, SPEECH_BIAS_LEFT, "speechbox");
  EXPECT_FLOAT_EQ(left.x0, 32);
  EXPECT_FLOAT_EQ(left.y0, 300 - H / 2);
  EXPECT_TRUE(left.has(10, left.x0 - BOX_TILE, middle));
  EXPECT_FALSE(left.has(4, left.x0 - BOX_TILE, middle));
  EXPECT_EQ(left.count(11), 0);
  EXPECT_EQ(left.count(TAIL_DOWN) + left.count(TAIL_UP), 0);

  // Even though x = 0, the right bias puts the box three tiles in from the right, where frame 11
  // takes the right edge tile on the middle row.
  Drawn right = draw(0, 300, SPEECH_OUT_OF_VIEW, SPEECH_TAIL_RIGHT, SPEECH_BIAS_RIGHT, "speechbox");
  EXPECT_FLOAT_EQ(right.x0, SCREEN_W - w - 48);
  EXPECT_TRUE(right.has(11, right.x0 + w, middle));
  EXPECT_FALSE(right.has(5, right.x0 + w, middle));
  EXPECT_EQ(right.count(10), 0);
}

// The jagged box keeps a margin of 20 at the left and top and 30 at the right and bottom, and its
// corners lie 20 outside the text area.
TEST_F(SpeechBoxTest, PhoneAndSoundLinesUseTheJaggedBoxWithItsFixedMargins) {
  const float w = oneLineWidth(JAGGED_TILE), H = textHeight(JAGGED_TILE);
  struct Row {
    int style;
    float x;
    float x0;
  };
  const Row rows[] = {
      {SPEECH_PHONE, 640, static_cast<float>(static_cast<int>(640 - w / 2))},
      {SPEECH_SFX_ANNOUNCE, 640, static_cast<float>(static_cast<int>(640 - w / 2))},
      {SPEECH_PHONE, 3, 20},
      {SPEECH_PHONE, 1279, SCREEN_W - w - 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    Drawn d = draw(row.x, 360, row.style, SPEECH_TAIL_CENTRE, SPEECH_BIAS_NONE, "jaggedbox");
    EXPECT_EQ(d.w, w);
    EXPECT_FLOAT_EQ(d.x0, row.x0);
    EXPECT_FLOAT_EQ(d.y0, static_cast<float>(static_cast<int>(360 - H / 2)));
    EXPECT_TRUE(d.has(0, d.x0 - 20, d.y0 - 20));
    EXPECT_TRUE(d.has(1, d.x0 + w, d.y0 - 20));
    EXPECT_TRUE(d.has(2, d.x0 - 20, d.y0 + H));
    EXPECT_TRUE(d.has(3, d.x0 + w, d.y0 + H));
    EXPECT_EQ(d.count(6), static_cast<int>(w) / JAGGED_TILE);
    EXPECT_EQ(d.count(4), static_cast<int>(H) / JAGGED_TILE);
  }
  // Points near the top or bottom clamp the text area to y = 20, or to 30 above the bottom.
  Drawn top = draw(640, 2, SPEECH_PHONE, SPEECH_TAIL_CENTRE, SPEECH_BIAS_NONE, "jaggedbox");
  EXPECT_FLOAT_EQ(top.y0, 20);
  Drawn bottom = draw(640, 719, SPEECH_PHONE, SPEECH_TAIL_CENTRE, SPEECH_BIAS_NONE, "jaggedbox");
  EXPECT_FLOAT_EQ(bottom.y0, SCREEN_H - H - 30);
}

// Glyph quads of plain text: the left of the first and the right of the last.
std::pair<float, float> textSpan(const std::vector<DrawCall>& draws) {
  // If there are no quads, left stays above right, which lets the caller's ASSERT_LT report an
  // empty drawing.
  float left = 1e9f, right = -1e9f;
  for (const DrawCall& call : draws) {
    if (call.kind != DrawKind::Quad) continue;
    left = std::min(left, call.params.x);
    right = std::max(right, call.params.x + call.params.w);
  }
  return {left, right};
}

TEST_F(SpeechBoxTest, PlainTextPlacedRightStandsAgainstTheRightMarginWhateverX) {
  // A 5% margin of 1280 gives 64, so right-placed text should end near x = 1216.
  const int margin = static_cast<int>(0.05f * SCREEN_W);
  for (float x : {100.0f, 640.0f, 1200.0f}) {
    SCOPED_TRACE(x);
    speech.world.system().clearRecord();
    drawSpeechText(x, 400, "Over here", Colour{255, 0, 0, 255}, SPEECH_BIAS_RIGHT);
    auto [left, right] = textSpan(speech.world.system().draws());
    ASSERT_LT(left, right);
    EXPECT_NEAR(right, SCREEN_W - margin, 4.0f);
  }
  // Unplaced text is centred over x and kept inside the margins.
  speech.world.system().clearRecord();
  // At x = 0, centred text would stick out to the left, so its left end is held at the 64-pixel
  // margin.
  drawSpeechText(0, 400, "Over here", Colour{255, 0, 0, 255}, SPEECH_BIAS_NONE);
  EXPECT_NEAR(textSpan(speech.world.system().draws()).first, margin, 4.0f);
}

// The location's drawing of a line: a box, or with classic speech plain text
// in the speaker's colour, a sound-effect announcement in brackets in yellow.
TEST_F(SpeechBoxTest, ClassicSpeechDrawsPlainTextAndBracketsSoundAnnouncements) {
  // The text "Ding" is four glyphs, and the brackets around a sound announcement add two more,
  // giving six.
  Mega speaker;
  speaker.m_speechText = "Ding";
  speaker.m_speechColour = Colour{10, 200, 30, 255};
  struct Row {
    const char* name;
    int kind;
    bool plain;
    const char* jagged;  // whether the jagged box shows
    Colour text;
    int glyphs;          // glyph quads at least
  };
  // The boxed sound is drawn in black. The plain sound is drawn in yellow with brackets, and the
  // plain line in the speaker's own colour.
  const Row rows[] = {
      {"a sound in a box", SPEECH_SFX_ANNOUNCE, false, "jaggedbox", {0, 0, 0, 255}, 4},
      {"a sound in plain text", SPEECH_SFX_ANNOUNCE, true, nullptr, {255, 255, 0, 255}, 6},
      {"a line in plain text", SPEECH_SPEAK, true, nullptr, {10, 200, 30, 255}, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    speaker.m_speechKind = row.kind;
    speech.world.system().clearRecord();
    kz8_draw_speech_line(&speaker, 640, 400, row.plain);
    // Quads that match a jaggedbox frame are counted as tiles, and every other quad is counted as
    // a glyph whose colour is checked.
    Animation* box = image("jaggedbox");
    int glyphs = 0, tiles = 0;
    for (const DrawCall& call : speech.world.system().draws()) {
      if (call.kind != DrawKind::Quad) continue;
      if (frameOf(box, call) >= 0) {
        ++tiles;
        continue;
      }
      ++glyphs;
      EXPECT_EQ(call.params.r, row.text.r);
      EXPECT_EQ(call.params.g, row.text.g);
      EXPECT_EQ(call.params.b, row.text.b);
    }
    EXPECT_EQ(tiles > 0, row.jagged != nullptr);
    EXPECT_GE(glyphs, row.glyphs) << "brackets around the sound's text";
    // Up to two quads beyond the expected glyph count are still accepted.
    EXPECT_LE(glyphs, row.glyphs + 2);
  }
}

// An image whose first frame has no size would make the tiles divide by zero:
// it counts as missing, and nothing is drawn.
TEST(SpeechBoxImage, AFrameWithoutSizeDrawsNothing) {
  // This test builds its own transform and world, because the flat speech box has to be chosen in
  // addBoxes before start, which the fixture's SetUp would already have called.
  kz8test::ScopedScreenTransform transform(1.0f, 1.0f);
  SpeechWorld speech;
  speech.addBoxes(true);
  speech.start({});
  // The speech and out-of-view styles both use the speech box, whose first frame now has width 0,
  // so neither style records any draw.
  drawSpeechBox(640, 400, TEXT, SPEECH_SPEAK, SPEECH_TAIL_CENTRE, SPEECH_BIAS_NONE);
  drawSpeechBox(640, 400, TEXT, SPEECH_OUT_OF_VIEW, SPEECH_TAIL_LEFT, SPEECH_BIAS_LEFT);
  EXPECT_TRUE(speech.world.system().draws().empty());
  drawSpeechBox(640, 400, TEXT, SPEECH_VOICEOVER, SPEECH_TAIL_CENTRE, SPEECH_BIAS_NONE);
  EXPECT_FALSE(speech.world.system().draws().empty()) << "the monologue box has its own image";
}

}  // namespace
