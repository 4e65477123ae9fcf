// The main menu drawn for real at 1280 x 720 (a window under Xvfb, Mesa's
// software renderer) and read back: the column, the logo, the panel, the labels
// and the Back button where they belong on page 0 and on each settings page.
// Skipped without an X display. With KZ8_MENU_SCREENSHOTS set to a folder, every
// picture is also written there as "main_menu_<page>.png" for a look.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/config_manager.h"
#include "menus/main_menu.h"
#include "menus/menu_fixture.h"
#include "menus/menu_manager.h"
#include "menus/screen_rgb.h"
#include "system/system_sdl_gl.h"

namespace kz8test {
namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

// A colour with alpha over another, as the blending of the renderer does it.
Rgb over(Colour top, Rgb below) {
  float a = top.a / 255.0f;
  return {int(top.r * a + below.r * (1 - a) + 0.5f), int(top.g * a + below.g * (1 - a) + 0.5f),
          int(top.b * a + below.b * (1 - a) + 0.5f)};
}

const Rgb BLACK = {0, 0, 0};
const Rgb WHITE = {255, 255, 255};
const Rgb BACKGROUND = {BACKGROUND_COLOUR.r, BACKGROUND_COLOUR.g, BACKGROUND_COLOUR.b};
const Rgb GOLD = {224, 179, 60};
const Rgb BUTTON_ON_BACKGROUND = over(MenuButtonTextual::NORMAL_COLOUR, BACKGROUND);
const Rgb BUTTON_ON_BLACK = over(MenuButtonTextual::NORMAL_COLOUR, BLACK);  // below the 600-line background
const Rgb SELECTED = {200, 0, 0};
const Rgb SLIDER_ON_BACKGROUND = over(MenuSlider::BACK_COLOUR, BACKGROUND);
const Rgb FILLED_TRACK = {243, 200, 0};

void writePng(const std::string& path, const uint8_t* rgba, int width, int height) {
  // Opaque: the frame's alpha channel is scratch space, not coverage.
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');
    for (int x = 0; x < width; ++x) {
      raw.append(reinterpret_cast<const char*>(rgba + (size_t(y) * width + x) * 4), 3);
      raw.push_back(char(0xFF));
    }
  }
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  auto chunk = [](const std::string& type, const std::string& data) {
    std::string out;
    for (int s = 24; s >= 0; s -= 8) out.push_back(char((data.size() >> s) & 0xFF));
    std::string body = type + data;
    uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
    out += body;
    for (int s = 24; s >= 0; s -= 8) out.push_back(char((crc >> s) & 0xFF));
    return out;
  };
  std::string header;
  for (uint32_t v : {uint32_t(width), uint32_t(height)})
    for (int s = 24; s >= 0; s -= 8) header.push_back(char((v >> s) & 0xFF));
  header += std::string("\x08\x06\x00\x00\x00", 5);
  kz8test::writeFile(path, std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
                               chunk("IEND", ""));
}

class MainMenuScreenshotTest : public ::testing::Test {
 protected:
  // The data the menu is drawn from: the tests' own fixture by default.
  virtual std::string dataFolder() const { return menuDataFolder(); }

  void SetUp() override {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    std::string data = dataFolder();
    if (data.empty()) GTEST_SKIP() << "the demo data has not been built";
    // SDL's video stays up for the whole program, so windows come and go
    // without SDL starting over each time.
    static const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ASSERT_TRUE(started) << SDL_GetError();
    m_system = std::make_unique<System_SDL_GL>();
    g_system = m_system.get();
    DisplayConfig request;  // 1280 x 720 everywhere, windowed
    m_system->setFullscreen(false);
    m_system->initDisplay(&request);
    startMenuServices(m_user.path(), data);
    m_started = true;
  }

  void TearDown() override {
    if (m_started) stopMenuServices();
    g_system = nullptr;
    m_system.reset();
  }

  // Opens the main menu on the page, draws one frame and reads it back.
  void shoot(int page, const char* prefix = "main_menu_") {
    g_menuManager->closeAll();
    setMainMenuPage(page);
    MenuManager::runMenu(MENU_TYPE_MAIN);
    m_system->beginFrame();
    m_system->clear(Colour{0, 0, 0, 0});
    g_menuManager->render(0.0f);
    m_pixels.reset(m_system->screenshot());
    ASSERT_NE(m_pixels, nullptr);
    if (const char* folder = getenv("KZ8_MENU_SCREENSHOTS"))
      writePng(std::string(folder) + "/" + prefix + std::to_string(page) + ".png", m_pixels.get(), WIDTH, HEIGHT);
    m_system->swapBuffers();
  }

  Rgb at(int x, int y) const {
    const uint8_t* p = m_pixels.get() + (size_t(y) * WIDTH + x) * 4;
    return {p[0], p[1], p[2]};
  }

  ::testing::AssertionResult is(int x, int y, Rgb want, int tolerance = 3) const {
    Rgb got = at(x, y);
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") got (" << got.r << ", " << got.g << ", "
                                         << got.b << "), want (" << want.r << ", " << want.g << ", " << want.b
                                         << ")";
  }

  // A text button's box at (x, y) with a left-aligned label: the box colour in
  // its corner and beside the label, the first glyph where the label belongs
  // (half transparent on a disabled button).
  void expectButton(int x, int y, Rgb box, bool enabled = true) const {
    SCOPED_TRACE(testing::Message() << "button at " << x << ", " << y);
    EXPECT_TRUE(is(x + 2, y + 2, box));
    EXPECT_TRUE(is(x + 8, y + 20, box));
    // The label: 12 in from the left, its line centred in the 40-line box.
    Rgb label = enabled ? WHITE : over(Colour{255, 255, 255, 128}, box);
    EXPECT_TRUE(is(x + 12 + GLYPH_WIDTH / 2, y + 8 + GLYPH_Y_OFFSET + GLYPH_HEIGHT / 2, label));
    EXPECT_TRUE(is(x + 12 + GLYPH_WIDTH + 2, y + 8 + GLYPH_Y_OFFSET + GLYPH_HEIGHT / 2, box));
  }

  // The column, the logo and (away from page 0) the Back button.
  void expectFrame(int page) const {
    // The column takes clicks on the first page only; Restore needs a saved game.
    bool first = page == PAGE_NONE;
    Rgb options = page >= PAGE_GAME_SETTINGS && page <= PAGE_OPTIONS ? SELECTED : BUTTON_ON_BACKGROUND;
    expectButton(60, 640, BUTTON_ON_BLACK, first);  // Quit
    // Options straddles the background's lower edge (line 600).
    EXPECT_TRUE(is(62, 582, options));
    EXPECT_TRUE(is(62, 618, page >= PAGE_GAME_SETTINGS && page <= PAGE_OPTIONS ? SELECTED : BUTTON_ON_BLACK));
    expectButton(60, 520, BUTTON_ON_BACKGROUND, false);  // Restore
    expectButton(60, 460, BUTTON_ON_BACKGROUND, first);  // New game
    EXPECT_TRUE(is(59, 470, BACKGROUND));
    EXPECT_TRUE(is(300, 470, BACKGROUND));
    // The logo over the column, 32 lines down.
    EXPECT_TRUE(is(25, 40, GOLD));
    EXPECT_TRUE(is(335, 165, GOLD));
    EXPECT_TRUE(is(19, 100, BACKGROUND));
    EXPECT_TRUE(is(100, 30, BACKGROUND));
    if (page != PAGE_NONE) expectButton(360, 660, BUTTON_ON_BLACK);  // Back
  }

  kz8test::TempDir m_user;
  std::unique_ptr<System_SDL_GL> m_system;
  struct FreeDeleter {
    void operator()(uint8_t* p) const { free(p); }
  };
  std::unique_ptr<uint8_t, FreeDeleter> m_pixels;
  bool m_started = false;
};

TEST_F(MainMenuScreenshotTest, FirstPageShowsTheColumnAndTheLogoOverTheBackground) {
  shoot(PAGE_NONE);
  expectFrame(PAGE_NONE);
  // No panel and no Back button.
  EXPECT_TRUE(is(400, 100, BACKGROUND));
  EXPECT_TRUE(is(365, 665, BLACK));
}

TEST_F(MainMenuScreenshotTest, SettingsPagesShowTheirPanelRightOfTheColumn) {
  struct Case {
    int page;
    int buttons;  // wide buttons from the panel's top, 60 apart
  } cases[] = {
      {PAGE_OPTIONS, 3},          // audio, visual and game settings, then the language texts
      {PAGE_VISUAL_SETTINGS, 5},  // the five toggles
      {PAGE_GAME_SETTINGS, 1},    // hints, then the profile text
      {PAGE_MORE, 2},             // credits and the web page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page);
    shoot(c.page);
    expectFrame(c.page);
    for (int i = 0; i < c.buttons; ++i) {
      int y = 80 + 60 * i;
      expectButton(360, y, BUTTON_ON_BACKGROUND);
      EXPECT_TRUE(is(360 + 378, y + 38, BUTTON_ON_BACKGROUND));  // 380 wide
      EXPECT_TRUE(is(360 + 382, y + 20, BACKGROUND));
    }
    EXPECT_TRUE(is(358, 100, BACKGROUND));  // the gap between column and panel
  }
}

TEST_F(MainMenuScreenshotTest, GameSettingsPageMarksTheCurrentProfile) {
  shoot(PAGE_GAME_SETTINGS);
  // Hints at 80, the small text at 140 (20 high), the profiles from 170, 60 apart.
  EXPECT_TRUE(is(360 + GLYPH_WIDTH / 2, 140 + GLYPH_Y_OFFSET + GLYPH_HEIGHT / 2, WHITE));
  for (int p = 0; p < 4; ++p) expectButton(360, 170 + 60 * p, BUTTON_ON_BACKGROUND);
  // "menu_selected" beside profile 1: 10 right of the button, 10 down.
  EXPECT_TRUE(is(750 + GLYPH_WIDTH / 2, 180 + GLYPH_Y_OFFSET + GLYPH_HEIGHT / 2, WHITE));
  EXPECT_TRUE(is(750 + GLYPH_WIDTH / 2, 240 + GLYPH_Y_OFFSET + GLYPH_HEIGHT / 2, BACKGROUND));
}

TEST_F(MainMenuScreenshotTest, AudioPageShowsThreeLabelledSliders) {
  shoot(PAGE_AUDIO_SETTINGS);
  expectFrame(PAGE_AUDIO_SETTINGS);
  // Text (20 high), a 500 x 80 slider 30 below its top, the next text 120 below that.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    int top = 80 + 150 * i;
    EXPECT_TRUE(is(360 + GLYPH_WIDTH / 2, top + GLYPH_Y_OFFSET + GLYPH_HEIGHT / 2, WHITE));
    EXPECT_TRUE(is(362, top + 32, SLIDER_ON_BACKGROUND));
    EXPECT_TRUE(is(858, top + 108, SLIDER_ON_BACKGROUND));
    EXPECT_TRUE(is(862, top + 70, BACKGROUND));
    // The track's start is filled, 62 in from the left, centred vertically.
    EXPECT_TRUE(is(360 + 64, top + 30 + 40, FILLED_TRACK));
  }
}

TEST_F(MainMenuScreenshotTest, MorePageShowsTheVersionInTheBottomRightCorner) {
  shoot(PAGE_MORE);
  // "v0.99": five glyphs ending at the right edge, on the last text line.
  int x = WIDTH - 5 * TEXT_ADVANCE, y = HEIGHT - TEXT_LINE_HEIGHT;
  EXPECT_TRUE(is(x + GLYPH_WIDTH / 2, y + GLYPH_Y_OFFSET + GLYPH_HEIGHT / 2, WHITE));
  EXPECT_TRUE(is(x + 4 * TEXT_ADVANCE + GLYPH_WIDTH / 2, y + GLYPH_Y_OFFSET + GLYPH_HEIGHT / 2, WHITE));
  EXPECT_TRUE(is(x - 4, y + GLYPH_Y_OFFSET + GLYPH_HEIGHT / 2, BLACK));
}

// The demo game's own menu: its background and logo, its fonts.
class DemoMainMenuScreenshotTest : public MainMenuScreenshotTest {
 protected:
  std::string dataFolder() const override { return demoDataFolder(); }

  // Whether a row of pixels holds something brighter than the button box: a
  // label (a disabled button's label is half transparent).
  bool brightBetween(int x1, int x2, int y, int threshold = 180) const {
    for (int x = x1; x < x2; ++x) {
      Rgb p = at(x, y);
      if (p.r > threshold && p.g > threshold && p.b > threshold) return true;
    }
    return false;
  }
};

TEST_F(DemoMainMenuScreenshotTest, LabelsAreDrawnInTheirButtons) {
  for (int page : {int(PAGE_NONE), int(PAGE_GAME_SETTINGS), int(PAGE_VISUAL_SETTINGS), int(PAGE_AUDIO_SETTINGS),
                   int(PAGE_MORE), int(PAGE_OPTIONS), int(PAGE_NEW_GAME)}) {
    SCOPED_TRACE(testing::Message() << "page " << page);
    shoot(page, "demo_menu_");
    // Quit and New game carry their labels within the left half of the box.
    EXPECT_TRUE(brightBetween(72, 180, 660, 120));
    EXPECT_TRUE(brightBetween(72, 180, 480, 120));
    // Nothing is written past a button's right edge in the column.
    EXPECT_FALSE(brightBetween(301, 340, 660));
    if (page != PAGE_NONE) {
      EXPECT_TRUE(brightBetween(372, 480, 680));  // Back
    }
  }
}

}  // namespace
}  // namespace kz8test
