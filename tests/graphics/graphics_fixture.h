// Helpers of the graphics tests: PNG frames written without the data tool's
// image code, a data folder whose "graphics" archive is built from a staging
// folder, and streams built with `kz8-data anim stream`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace kz8test {

struct Rgba {
  uint8_t r, g, b, a;
};

inline constexpr Rgba RED{255, 0, 0, 255};

// An RGBA image, rows top first.
struct TestImage {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;
  TestImage(int w, int h, Rgba fill = {0, 0, 0, 0}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Rgba& at(int x, int y) { return pixels[size_t(y) * width + x]; }
};

// Writes an 8-bit RGBA PNG (zlib from the engine's own dependencies).
void writePng(const std::string& path, const TestImage& image);

// A data folder with a "graphics" archive packed from stage() and mounted as the
// engine's data folder; remount() after adding files.
class GraphicsData {
 public:
  GraphicsData();
  ~GraphicsData();
  std::string stage() const { return m_dir.path() + "stage/"; }
  std::string work() const { return m_dir.path() + "work/"; }
  void remount();

 private:
  TempDir m_dir;
};

// Runs `kz8-data anim stream` on the description; fails the test on error.
void buildStream(const std::string& description, const std::string& out);

// The bytes of a file, for patching.
std::vector<uint8_t> readBytes(const std::string& path);

}  // namespace kz8test
