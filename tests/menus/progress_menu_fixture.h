// The world of the hint, achievement and credits screen tests: a data folder
// of their own (text table, every font the screens use with fixed glyph
// advances and known line heights, the menu background and pointer, the
// script globals and a globals script for a Game, and a credits list chosen
// per test) and the menu services of menu_fixture.h started on it.
#pragma once

#include <memory>
#include <string>

#include "menu_fixture.h"
#include "support/services/process_services.h"

namespace kz8test {

constexpr int PROGRESS_ADVANCE = 10;  // every font but the italic one
// Line heights by FontID.
constexpr int LINE_HEIGHT_FONT_1 = 24;
constexpr int LINE_HEIGHT_FONT_4 = 32;
constexpr int LINE_HEIGHT_FONT_5 = 36;
constexpr int LINE_HEIGHT_CREDITS_NAME = 40;     // font 9
constexpr int LINE_HEIGHT_CREDITS_HEADING = 48;  // font 10

constexpr const char* FIXTURE_CREDITS =
    "<credits>\n"
    "  <heading>Team</heading>\n"
    "  <name>Ann Example</name>\n"
    "  <blank/>\n"
    "  <!-- a comment is no line -->\n"
    "  <logo>ends the list</logo>\n"
    "  <name>Never shown</name>\n"
    "</credits>\n";

// A data folder with this credits file (null: none) and, when creditFonts is
// false, without the two credits fonts; built once per variant and program.
const std::string& progressMenuData(const char* credits = FIXTURE_CREDITS, bool creditFonts = true);

// The headless System on a display larger than its logical size, as full
// screen on a large desktop is.
class LargeDisplaySystem : public HeadlessSystem {
 public:
  void setDisplaySize(int width, int height) {
    m_sized = displayConfig();
    m_sized.displayWidth = width;
    m_sized.displayHeight = height;
    m_displayConfig = &m_sized;
  }

 private:
  DisplayConfig m_sized;
};

class ProgressMenuTest : public MenuTest {
 protected:
  void SetUp() override {}  // each test starts the services on its data
  void TearDown() override;
  // The menu services on that folder, on a display of that size (the logical
  // size stays 1280 x 720; a larger display is LargeDisplaySystem's).
  void start(const std::string& data = progressMenuData(), int displayWidth = 1280, int displayHeight = 720);
  // g_globalVars, g_hints and a Game; the game owns the globals.
  void startGame();
  bool m_started = false;
  std::unique_ptr<ProcessServices> m_process;  // the rest of the process's services, from startGame on
  LargeDisplaySystem m_large;
};

}  // namespace kz8test
