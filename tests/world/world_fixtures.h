// Fixtures shared by the walk-grid and polygon tests: the world-to-screen
// transform set for one test, resource archives built from a few text files, and
// routers drawn as ASCII pictures.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_driver_openal.h"
#include "support/test_support.h"
#include "world/router.h"

namespace kz8test {

// One sound an audio driver was asked to start.
struct PlayedSound {
  int channel;
  float gain;
  int byteCount;
};

// Notes every sound started, then lets OpenAL Soft play it.
class RecordingDriver : public AudioDriver_OpenAL {
 public:
  bool play(int channel, const int16_t* samples, int byteCount, int rate, int channels, int reserved, float gain,
            bool loop) override {
    played.push_back({channel, gain, byteCount});
    return AudioDriver_OpenAL::play(channel, samples, byteCount, rate, channels, reserved, gain, loop);
  }
  std::vector<PlayedSound> played;
};

// Sets g_screenScale* and g_screenOffset* for the scope, then restores 1, 1, 0, 0.
class ScopedScreenTransform {
 public:
  ScopedScreenTransform(float scaleX, float scaleY, float offsetX = 0.0f, float offsetY = 0.0f);
  ~ScopedScreenTransform();
};

// The data folder of one test: files written into a staging folder are packed
// into "general.kz8a" and mounted by mount(); the folders are put back after.
class ArchiveData {
 public:
  ArchiveData();
  ~ArchiveData();
  void add(const std::string& path, const std::string& text);
  void mount();

 private:
  kz8test::TempDir m_dir;
};

// The router's direction names, by direction number.
inline constexpr const char* DIRECTION_NAMES[8] = {"n", "ne", "e", "se", "s", "sw", "w", "nw"};

// A polygon's nodes.
using Points = std::vector<std::pair<int, int>>;

struct Cell {
  int column = 0;
  int row = 0;
  bool operator==(const Cell& other) const { return column == other.column && row == other.row; }
};
std::ostream& operator<<(std::ostream& out, const Cell& cell);

// A grid drawn row by row: '.' free, '#' blocked, 'S' start, 'G' goal (both
// free). The band starts at world y `top`; the transform is the identity.
struct GridPicture {
  std::unique_ptr<Router> router;
  Cell start;
  Cell goal;
};
GridPicture makeGrid(const std::vector<std::string>& rows, float top = 0.0f);

// The world point at a cell's centre.
std::pair<float, float> cellCentre(const Router& router, Cell cell);

// One merged route cell as a test compares it.
struct Step {
  Cell cell;
  const char* direction;  // "n" .. "nw"
  int run;
  bool operator==(const Step& other) const;
};
std::ostream& operator<<(std::ostream& out, const Step& step);
std::vector<Step> routeOf(const Router& router);

// The blocked cells of the router's grid as (column, row).
using CellSet = std::set<std::pair<int, int>>;
CellSet blockedCells(const Router& router);

// Checks that the merged route walks from start, run by run, only over free
// cells of the grid, and ends on the goal; returns the number of grid steps.
int walkRoute(const Router& router, Cell start, Cell goal);

}  // namespace kz8test
