// Speech boxes on a real window (Xvfb and Mesa), drawn by the location's
// speech pass: the tailed box ends with its tail at the speaker, the monologue
// box sits at the bottom centre, the jagged box beside a phone speaker and the
// out-of-view box against the left edge, each with black text on its light
// fill. The box images' tails are red (speech_fixtures.h).
#include <gtest/gtest.h>

#include <string>

#include "graphics/font.h"
#include "graphics/size_picker.h"
#include "location_fixtures.h"
#include "speech_fixtures.h"
#include "world/location.h"
#include "world/speech_box.h"
#include "world/speech_lines.h"

namespace kz8test {
namespace {

constexpr int SPEAKER_X = 160;
constexpr int SPEAKER_Y = 110;

struct Area {
  int left = 10000, top = 10000, right = -1, bottom = -1;  // inclusive
  int count = 0;
  void add(int x, int y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    ++count;
  }
  int centreX() const { return (left + right + 1) / 2; }
  int centreY() const { return (top + bottom + 1) / 2; }
};

// What a frame shows: the light box (fill and white tiles), the red tails and
// the dark text inside the box.
struct ShownAreas {
  Area light, red, text;
};

class SpeechPixels : public LocationDrawTest {
 protected:
  void SetUp() override {
    LocationDrawTest::SetUp();
    if (IsSkipped()) return;
    addGlobals();
    addGlobalsScript(NOOP);
    for (const auto& [path, bytes] : speechBoxFiles(m_graphics)) addFile(path, bytes);
    addPicture("location/room/back", GL_TEST_WIDTH, GL_TEST_HEIGHT, Colour{0, 0, 64, 255});
    addObject("room", "speaker",
              "<speech-box x=\"" + std::to_string(SPEAKER_X) + "\" y=\"" + std::to_string(SPEAKER_Y) + "\"/>");
    addLocation("room", "<background>back</background><object>speaker</object>", NOOP);
    mount();
    FontManager::init();
    SizePicker::initForLogicalSize(GL_TEST_WIDTH, GL_TEST_HEIGHT);
    startGame();
    enter("room");
    // The game draws the lines in boxes: no interface asks for plain text.
  }
  void TearDown() override {
    FontManager::unloadAll();  // while the context exists
    LocationDrawTest::TearDown();
  }

  // border: the width of the box's border around its text area.
  ShownAreas show(int kind, int bias, int border, float outOfViewY = 0.0f) {
    GameObject* speaker = g_location->findObject("speaker");
    speaker->m_speaking = true;
    speaker->m_speechText = "Hi";
    speaker->m_speechKind = kind;
    speaker->m_speechTail = SPEECH_TAIL_CENTRE;
    speaker->m_speechBiasSide = bias;
    speaker->m_outOfViewBox = WorldPoint{0.0f, outOfViewY};
    drawFrame();
    std::vector<uint8_t> pixels = frame();
    ShownAreas seen;
    for (int y = 0; y < GL_TEST_HEIGHT; ++y) {
      for (int x = 0; x < GL_TEST_WIDTH; ++x) {
        const uint8_t* p = &pixels[(static_cast<size_t>(GL_TEST_HEIGHT - 1 - y) * GL_TEST_WIDTH + x) * 4];
        if (p[0] > 150 && p[1] > 150) seen.light.add(x, y);
        if (p[0] > 150 && p[1] < 60) seen.red.add(x, y);
      }
    }
    // Text: dark pixels in the text area, inside the border.
    for (int y = seen.light.top + border; y <= seen.light.bottom - border; ++y) {
      for (int x = seen.light.left + border; x <= seen.light.right - border; ++x) {
        const uint8_t* p = &pixels[(static_cast<size_t>(GL_TEST_HEIGHT - 1 - y) * GL_TEST_WIDTH + x) * 4];
        if (p[0] < 60 && p[1] < 60 && p[2] < 60) seen.text.add(x, y);
      }
    }
    return seen;
  }
};

TEST_F(SpeechPixels, ATailedBoxEndsWithItsTailAtTheSpeaker) {
  ShownAreas seen = show(SPEECH_SPEAK, SPEECH_BIAS_NONE, BOX_TILE);
  ASSERT_GT(seen.light.count, 0);
  EXPECT_NEAR(seen.light.bottom, SPEAKER_Y - BOX_TILE - 1, 1) << "the border ends a tile above the speaker";
  ASSERT_GT(seen.red.count, 0) << "a tail";
  EXPECT_LE(seen.red.left, SPEAKER_X);
  EXPECT_GE(seen.red.right, SPEAKER_X - 1);
  EXPECT_NEAR(seen.red.bottom, SPEAKER_Y - 1, 1) << "and the tail reaches down to it";
  EXPECT_GT(seen.text.count, 10) << "black text in the box";
}

TEST_F(SpeechPixels, AVoiceoverShowsTheMonologueBoxAtTheBottomCentre) {
  ShownAreas seen = show(SPEECH_VOICEOVER, SPEECH_BIAS_NONE, BOX_TILE);
  ASSERT_GT(seen.light.count, 0);
  EXPECT_NEAR(seen.light.centreX(), GL_TEST_WIDTH / 2, 9);
  EXPECT_GT(seen.light.centreY(), GL_TEST_HEIGHT / 2) << "in the lower half";
  EXPECT_EQ(seen.light.bottom, GL_TEST_HEIGHT - 2 * BOX_TILE - 1) << "against the bottom margin";
  EXPECT_EQ(seen.red.count, 0) << "no tail";
  EXPECT_GT(seen.text.count, 10);
}

TEST_F(SpeechPixels, APhoneLineShowsTheJaggedBoxBesideItsSpeaker) {
  ShownAreas seen = show(SPEECH_PHONE, SPEECH_BIAS_NONE, 20);
  ASSERT_GT(seen.light.count, 0);
  EXPECT_NEAR(seen.light.centreX(), SPEAKER_X + 50, 6) << "shifted right of the speaker";
  EXPECT_NEAR(seen.light.centreY(), SPEAKER_Y, 6) << "centred on the point";
  EXPECT_EQ(seen.red.count, 0);
  EXPECT_GT(seen.text.count, 10);
}

TEST_F(SpeechPixels, AnOutOfViewLineStandsAgainstTheLeftEdgeWithItsSideTail) {
  ShownAreas seen = show(SPEECH_OUT_OF_VIEW, SPEECH_BIAS_LEFT, BOX_TILE, 90.0f);
  ASSERT_GT(seen.light.count, 0);
  EXPECT_EQ(seen.light.left, BOX_TILE) << "the border one tile in from the edge";
  ASSERT_GT(seen.red.count, 0);
  EXPECT_EQ(seen.red.left, BOX_TILE) << "the side tail on the left";
  EXPECT_LT(seen.red.right, 2 * BOX_TILE);
  EXPECT_NEAR(seen.light.centreY(), 90, 9);
  EXPECT_GT(seen.text.count, 10);
}

}  // namespace
}  // namespace kz8test
