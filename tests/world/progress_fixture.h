// The world the achievement and notice tests run in: the world fixture's data
// folder with a text table, "globals/achievements.xml", achievement icons and
// "missing_icon", the label font (every glyph LABEL_ADVANCE wide) and the
// banner's sound; the services the banners reach (text table, fonts, size
// picker, an audio manager on a driver that records what it plays, g_notices);
// and the reports made to the platform. Headless (ProgressTest) or on a real
// window (ProgressDrawTest).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "location_fixtures.h"
#include "world_fixtures.h"

namespace kz8test {

constexpr int LABEL_ADVANCE = 10;
constexpr int LABEL_LINE_HEIGHT = 24;
constexpr int ICON_WIDTH = 60;  // ach_a and ach_p
constexpr int ICON_HEIGHT = 40;
constexpr int MISSING_ICON_WIDTH = 30;
constexpr int MISSING_ICON_HEIGHT = 50;
constexpr Colour ICON_COLOUR = {200, 30, 30, 255};
constexpr Colour MISSING_ICON_COLOUR = {30, 200, 30, 255};

// Adds the data above through a world fixture's addFile (before its mount).
// achievementsXml replaces the standard table when not empty.
using AddFile = std::function<void(const std::string& path, const std::string& bytes)>;
void addProgressData(const AddFile& addFile, const std::string& achievementsXml = std::string());
// After the mount: text table, fonts, size picker, audio on the driver, g_notices.
void startProgressServices(RecordingDriver* driver);
void stopProgressServices();

// The platform's achievement reports, in order.
std::vector<std::pair<std::string, int>>& reportedAchievements();

class ProgressTest : public WorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Banner sounds played since the test began.
  int bannerSounds() const;
  RecordingDriver* m_driver = nullptr;
};

}  // namespace kz8test
