// The demo's speech boxes on a real window (Xvfb, Mesa), read back. The edges
// of a box are the same tile again and again: over a plain background each
// row of the top edge of a tailed box is one colour from corner to corner, and
// the dashed edges of the monologue box repeat tile by tile, wherever the box
// stands (a fraction of a pixel further on) and whether the window shows the
// logical screen at its own size or enlarged (full screen at 1920 x 1080). And
// the hall's opening never shows two lines whose boxes overlap.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "menus/main_menu.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/ui.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/speech_box.h"
#include "world/speech_lines.h"

namespace kz8test {
namespace {

const char* const LINE = "Four thousand years old, and still no one can read you.";
constexpr Colour BACKGROUND = {40, 40, 90, 255};
constexpr int TILE = 16;  // the demo's box tiles, logical pixels

// The back buffer as RGBA rows from the top.
class BackBuffer {
 public:
  BackBuffer() : m_width(g_system->displayWidth()), m_height(g_system->displayHeight()) {
    uint8_t* p = g_system->screenshot();
    if (p) m_pixels.assign(p, p + static_cast<size_t>(m_width) * m_height * 4);
    free(p);
  }
  int width() const { return m_width; }
  int height() const { return m_height; }
  bool valid() const { return !m_pixels.empty(); }
  const uint8_t* at(int x, int y) const { return &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4]; }
  bool same(int x1, int y1, int x2, int y2) const {
    const uint8_t* a = at(x1, y1);
    const uint8_t* b = at(x2, y2);
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  }

 private:
  int m_width, m_height;
  std::vector<uint8_t> m_pixels;
};

struct Rect {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < left; }
  void add(int x, int y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  bool overlaps(const Rect& o) const {
    return !empty() && !o.empty() && left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
  }
};

// The box alone on the plain background.
BackBuffer drawBox(float x, float y, int style) {
  g_system->beginFrame();
  g_system->clear(BACKGROUND);
  drawSpeechBox(x, y, LINE, style, SPEECH_TAIL_CENTRE, SPEECH_BIAS_NONE);
  return BackBuffer();
}

Rect boxArea(const BackBuffer& frame) {
  Rect area;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const uint8_t* p = frame.at(x, y);
      if (p[0] != BACKGROUND.r || p[1] != BACKGROUND.g || p[2] != BACKGROUND.b) area.add(x, y);
    }
  }
  return area;
}

// The columns of an edge between its corner tiles, and the rows of the edge at
// the top or the bottom of the box, in window pixels. The outermost row of a
// tile is clear, so the box's first row lies a little inside its tiles: the
// rows are kept clear of the text area.
struct Edge {
  int from, to;       // columns, inclusive
  int rowFrom, rowTo;  // rows, inclusive
};

int tilePixels() { return TILE * g_system->displayWidth() / g_system->logicalWidth(); }

Edge topEdge(const Rect& box) {
  const int tile = tilePixels();
  return Edge{box.left + tile + 1, box.right - tile - 1, box.top, box.top + tile - 4};
}

Edge bottomEdge(const Rect& box) {
  const int tile = tilePixels();
  return Edge{box.left + tile + 1, box.right - tile - 1, box.bottom - tile + 4, box.bottom};
}

// The first pixel of the edge that differs from the one `step` columns to its
// left ("" when none does).
std::string firstBreak(const BackBuffer& frame, const Edge& edge, int step) {
  for (int y = edge.rowFrom; y <= edge.rowTo; ++y)
    for (int x = edge.from + step; x <= edge.to; ++x)
      if (!frame.same(x, y, x - step, y)) return std::to_string(x) + "," + std::to_string(y);
  return "";
}

class SpeechBoxEdges : public DemoWindowTest {
 protected:
  void startAt(bool fullscreen) {
    writeFile(m_user.file(CONFIG_FILE_NAME), std::string("fullscreen=") + (fullscreen ? "1" : "0") + "\n");
    start();
  }

  // Boxes a sixth of a logical pixel apart over two pixels, across and down.
  void checkEdges() {
    for (int i = 0; i < 12; ++i) {
      const float x = 600.0f + static_cast<float>(i) / 6.0f;
      const float y = 300.0f + static_cast<float>(i) / 6.0f;
      SCOPED_TRACE("box at " + std::to_string(x) + ", " + std::to_string(y));
      BackBuffer tailed = drawBox(x, y, SPEECH_SPEAK);
      ASSERT_TRUE(tailed.valid());
      const Rect box = boxArea(tailed);
      ASSERT_GT(box.right - box.left, 8 * tilePixels()) << "a box a few tiles wide";
      EXPECT_EQ(firstBreak(tailed, topEdge(box), 1), "") << "each row of the top edge is one colour";

      BackBuffer monologue = drawBox(x, y, SPEECH_VOICEOVER);
      const Rect dashed = boxArea(monologue);
      ASSERT_GT(dashed.right - dashed.left, 8 * tilePixels());
      EXPECT_EQ(firstBreak(monologue, topEdge(dashed), tilePixels()), "") << "the top edge repeats tile by tile";
      EXPECT_EQ(firstBreak(monologue, bottomEdge(dashed), tilePixels()), "") << "and so does the bottom edge";
    }
  }
};

TEST_F(SpeechBoxEdges, RunWithoutSeamsInTheWindow) {
  startAt(false);
  ASSERT_EQ(g_system->displayWidth(), g_system->logicalWidth());
  checkEdges();
}

TEST_F(SpeechBoxEdges, RunWithoutSeamsOnTheEnlargedFullScreen) {
  startAt(true);
  if (g_system->displayWidth() * 2 != g_system->logicalWidth() * 3)
    GTEST_SKIP() << "the screen is not one and a half times the logical size";
  checkEdges();
}

// ---------------------------------------------------------------------------
// The opening's lines
// ---------------------------------------------------------------------------

BackBuffer drawGameBuffer() {
  g_system->beginFrame();
  g_system->clear(Colour{0, 0, 0, 0});
  g_game->render(0.0f);
  return BackBuffer();
}

// The pixels the speaker's line adds to the frame.
Rect lineArea(GameObject* speaker, const BackBuffer& with) {
  speaker->m_speaking = false;
  BackBuffer without = drawGameBuffer();
  speaker->m_speaking = true;
  Rect area;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      const uint8_t* a = with.at(x, y);
      const uint8_t* b = without.at(x, y);
      if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) >= 30) area.add(x, y);
    }
  }
  return area;
}

class DemoOpeningLines : public DemoWindowTest {};

TEST_F(DemoOpeningLines, NoTwoBoxesOverlap) {
  start();
  newGame(HALL, 0);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  std::set<std::string> lines;
  std::string overlap;
  const bool ended = onscreen::runUntil(
      [&] {
        if (g_modeStack->topMode() != MODE_GAME || !g_location || !g_game) return false;
        std::vector<GameObject*> speakers;
        for (uint32_t i = 0; i < g_location->m_objectCount; ++i) {
          GameObject& object = g_location->m_objects[i];
          if (object.m_live && object.m_speaking) speakers.push_back(&object);
        }
        for (GameObject* speaker : speakers) lines.insert(speaker->m_speechKey);
        if (speakers.size() > 1 && overlap.empty()) {
          const BackBuffer with = drawGameBuffer();
          std::vector<Rect> areas;
          for (GameObject* speaker : speakers) areas.push_back(lineArea(speaker, with));
          for (size_t a = 0; a < areas.size(); ++a)
            for (size_t b = a + 1; b < areas.size(); ++b)
              if (areas[a].overlaps(areas[b])) overlap = speakers[a]->m_speechKey + " and " + speakers[b]->m_speechKey;
        }
        return lines.count("gal_tam_intro_3") && g_sceneManager->runnerCount() == 0 && g_ui && g_ui->m_inputOn;
      },
      90);
  EXPECT_TRUE(ended) << "the opening ends";
  EXPECT_EQ(overlap, "") << "the boxes of two lines overlap";
  EXPECT_EQ(lines.size(), 5u) << "the opening's five lines showed";
}

}  // namespace
}  // namespace kz8test
