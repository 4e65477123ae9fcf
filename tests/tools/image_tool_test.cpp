// kz8-data image's smooth light: a radial gradient that fades to nothing at
// its ellipse, and the dither that rounds a picture to 8 bits without the
// bands a gentle gradient otherwise shows (the archive's lamplight).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tool_io.h"

namespace {

using kz8test::runTool;
using kz8test::TempDir;
using kz8test::writeFile;

// The red channel along the middle row of a 600 x 40 dark picture lit by a
// faint radial light centred on its left edge, reaching its right edge: about
// fifty levels over the row.
std::vector<int> lightRow(const TempDir& dir, const std::string& name, bool dither) {
  std::string recipe = "size 600 40\nfill 202020FF\nradial 0 20 600 600 FFC87040\n";
  if (dither) recipe += "dither 5\n";
  writeFile(dir.file(name + ".recipe"), recipe);
  const auto result = runTool({"image", dir.file(name + ".recipe"), dir.file(name + ".png")});
  EXPECT_EQ(result.status, 0) << result.output;
  ToolImage image;
  std::string error;
  EXPECT_TRUE(tool_read_png(dir.file(name + ".png"), &image, &error)) << error;
  std::vector<int> row;
  for (int x = 0; x < image.width; ++x) row.push_back(image.pixels[(20 * image.width + x) * image.channels]);
  return row;
}

// The band edges along the row: places where eight pixels of one level meet
// eight of another, a step the eye sees as a ring.
int bandEdges(const std::vector<int>& row) {
  int edges = 0;
  for (size_t i = 8; i + 8 <= row.size(); ++i) {
    bool clean = row[i] != row[i - 1];
    for (size_t k = 1; k < 8 && clean; ++k) clean = row[i - 1 - k] == row[i - 1] && row[i + k] == row[i];
    edges += clean;
  }
  return edges;
}

double mean(const std::vector<int>& row, size_t from, size_t count) {
  double sum = 0.0;
  for (size_t i = from; i < from + count; ++i) sum += row[i];
  return sum / static_cast<double>(count);
}

TEST(ImageToolLight, ARadialLightFadesSmoothlyAndItsDitherLeavesNoBands) {
  TempDir dir;
  const std::vector<int> plain = lightRow(dir, "plain", false);
  const std::vector<int> dithered = lightRow(dir, "dithered", true);
  ASSERT_EQ(plain.size(), 600u);
  ASSERT_EQ(dithered.size(), 600u);

  // Full at the centre (0x20 + a quarter of the way to 0xFF), nothing at the
  // rim.
  EXPECT_NEAR(plain.front(), 0x20 + 0.25 * (0xFF - 0x20), 1.0);
  EXPECT_NEAR(plain.back(), 0x20, 1.0);
  // Falling all the way, with no ring: every step down is at most one level.
  for (size_t x = 1; x < plain.size(); ++x) {
    EXPECT_LE(plain[x], plain[x - 1]) << x;
    EXPECT_GE(plain[x], plain[x - 1] - 1) << x;
  }

  // Rounded plainly, the light falls in bands of one level with a clean step
  // between them; dithered, the levels mix at every step, and the light is as
  // bright.
  EXPECT_GE(bandEdges(plain), 10);
  EXPECT_LE(bandEdges(dithered), 1);
  for (size_t x = 0; x + 50 <= dithered.size(); x += 50)
    EXPECT_NEAR(mean(dithered, x, 50), mean(plain, x, 50), 0.6) << x;
}

TEST(ImageToolLight, RefusesARadialLightWithoutSize) {
  TempDir dir;
  writeFile(dir.file("flat.recipe"), "size 10 10\nradial 5 5 0 4 FFFFFFFF\n");
  const auto result = runTool({"image", dir.file("flat.recipe"), dir.file("flat.png")});
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.output.find("radii"), std::string::npos) << result.output;
}

}  // namespace
