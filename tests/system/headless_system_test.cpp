// The headless System that later subsystems test with: it must mirror the real
// one where callers can tell (sprite geometry, render-target projections, input
// frames, the clock) without a window.
#include "support/system/headless_system.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

#include "system/screen_scale.h"

using namespace kz8test;

namespace {

// Every test starts and ends with scale 1 and offset 0, because tests change these globals.
// install() makes g_system answer with this object.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    g_screenScaleX = g_screenScaleY = 1.0f;
    g_screenOffsetX = g_screenOffsetY = 0.0f;
    m_system.install();
  }
  void TearDown() override {
    g_screenScaleX = g_screenScaleY = 1.0f;
    g_screenOffsetX = g_screenOffsetY = 0.0f;
  }
  HeadlessSystem m_system;
};

}  // namespace

// Scale 0.5 and y offset 4 move (100, 50) to (50, 29). The 40 x 30 size is not scaled, so the
// corners reach (90, 59). Corner order is top-left, top-right, bottom-left, bottom-right.
TEST_F(Headless, SpritesAreRecordedThroughTheWorldToScreenTransform) {
  g_screenScaleX = g_screenScaleY = 0.5f;
  g_screenOffsetY = 4.0f;
  std::unique_ptr<Texture2D> texture(g_system->createTexture(300, 200, 3));
  SpriteParams p;
  p.x = 100;
  p.y = 50;
  p.w = 40;
  p.h = 30;
  p.uRight = 0.5f;
  texture->draw(p);
  ASSERT_EQ(m_system.draws().size(), 1u);
  const DrawCall& quad = m_system.draws()[0];
  EXPECT_EQ(quad.kind, DrawKind::Quad);
  EXPECT_EQ(quad.texture, texture.get());
  const float corners[8] = {50, 29, 90, 29, 50, 59, 90, 59};  // size unscaled
  const float coords[8] = {0, 0, 0.5f, 0, 0, 1, 0.5f, 1};
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(quad.positions[i], corners[i]) << i;
    EXPECT_FLOAT_EQ(quad.texCoords[i], coords[i]) << i;
  }
}

// The screen projection is 1280 x 720. Inside a 512 target, top becomes 512 (y upwards). Each
// recorded draw carries the target that was current, null for the screen, and end() restores the
// screen projection.
TEST_F(Headless, TargetsRecordTheirDrawsAndRestoreTheProjection) {
  const OrthoRect screen = g_system->ortho();
  EXPECT_EQ(screen.right, 1280.0f);
  EXPECT_EQ(screen.bottom, 720.0f);
  std::unique_ptr<Target> target(g_system->createTarget(512, 512, 0));
  target->begin();
  EXPECT_EQ(g_system->ortho().top, 512.0f);
  g_system->fillRect(0, 0, 10, 10, Colour{1, 2, 3, 4});
  target->end();
  g_system->fillRect(0, 0, 10, 10, Colour{1, 2, 3, 4});
  std::vector<DrawCall> rects = m_system.drawsOf(DrawKind::Rect);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].target, target.get());
  EXPECT_EQ(rects[1].target, nullptr);
  EXPECT_EQ(g_system->ortho().bottom, screen.bottom);
}

// Each pollEvents hands over one queued item, in queue order. Once the queue is empty, flags read
// 0 but the last mouse position stays. delay adds exactly its argument to the clock, with no real
// waiting: 250 + 5 = 255.
TEST_F(Headless, InputComesFrameByFrameAndTheClockOnlyMovesWhenTold) {
  m_system.queueMouseMove(10, 20);
  m_system.queueFlags(INPUT_LEFT_DOWN);
  g_system->pollEvents();
  EXPECT_EQ(g_system->input().flags, INPUT_MOUSE_MOVED);
  g_system->pollEvents();
  EXPECT_EQ(g_system->input().flags, INPUT_LEFT_DOWN);
  EXPECT_EQ(g_system->input().mouseX, 10);
  g_system->pollEvents();
  EXPECT_EQ(g_system->input().flags, 0u);
  EXPECT_EQ(g_system->input().mouseY, 20);

  EXPECT_EQ(g_system->ticks(), 0u);
  g_system->delay(250);
  m_system.advanceTicks(5);
  EXPECT_EQ(g_system->ticks(), 255u);
}

TEST_F(Headless, TextureFilesAreReadWithTheEngineReader) {
  const uint8_t pixels[4] = {1, 2, 3, 4};
  uLongf packedSize = 64;
  uint8_t packed[64];
  compress(packed, &packedSize, pixels, 4);
  // packedSize goes into the header's last four bytes with only the low byte set. This holds while
  // the compressed data stays under 256 bytes, as it does for 4 input bytes.
  std::vector<uint8_t> file = {'R', 'T', 'E', 'X', 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0,
                               static_cast<uint8_t>(packedSize), 0, 0, 0};
  file.insert(file.end(), packed, packed + packedSize);
  std::unique_ptr<Texture2D> texture(g_system->createTextureFromData(file.data(), file.size(), "one.tex"));
  auto* headless = static_cast<HeadlessTexture*>(texture.get());
  EXPECT_EQ(headless->pixels(), std::vector<uint8_t>(pixels, pixels + 4));
  // liveTextures counts textures not yet deleted, so releasing the only one brings it to 0.
  EXPECT_EQ(m_system.liveTextures(), 1);
  texture.reset();
  EXPECT_EQ(m_system.liveTextures(), 0);
  EXPECT_EQ(g_system->createTextureFromData(nullptr, 0, "none"), nullptr);
}
