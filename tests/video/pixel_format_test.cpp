// The 21 output pixel formats: the integer BT.601 conversion on hand-made planes,
// and every mode on pictures decoded from clips made by `kz8-data movie`.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "video/theora_pixel_transform.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_frame.h"
#include "video/theora_video_manager.h"
#include "video/video_test_support.h"

using namespace kz8test;

namespace {

using PixelBytes = std::vector<int>;  // bytes of one pixel; -1 = never written (0xFF stays)

// A flat 4 × 2 picture of (y, cb, cr); with alpha, a mask of luma a to its right.
struct Planes {
  std::vector<unsigned char> y, u, v, out;
  TheoraYCbCrPlanes planes;
  Planes(int luma, int cb, int cr, int mask, bool alpha, int bpp) {
    const int w = 4, h = 2, coded = alpha ? 2 * w : w;
    y.assign(static_cast<size_t>(coded * h), static_cast<unsigned char>(luma));
    for (int row = 0; row < h; row++)
      for (int x = w; x < coded; x++) y[static_cast<size_t>(row * coded + x)] = static_cast<unsigned char>(mask);
    u.assign(static_cast<size_t>(coded / 2), static_cast<unsigned char>(cb));
    v.assign(static_cast<size_t>(coded / 2), static_cast<unsigned char>(cr));
    out.assign(static_cast<size_t>(w * h * bpp), 0xFF);
    memset(&planes, 0, sizeof(planes));
    planes.y = y.data();
    planes.u = u.data();
    planes.v = v.data();
    planes.out = out.data();
    planes.w = w;
    planes.h = h;
    planes.yStride = coded;
    planes.uStride = planes.vStride = coded / 2;
  }
};

PixelBytes convertOne(int mode, int luma, int cb, int cr, int mask = 255) {
  theoraInitPixelTables();
  const int bpp = TH_BYTES_PER_PIXEL[mode];
  Planes p(luma, cb, cr, mask, theoraModeHasAlpha(mode), bpp);
  theoraConvertPicture(mode, p.planes);
  // Every pixel of the flat picture must be the same.
  for (size_t i = 0; i < p.out.size(); i++) EXPECT_EQ(p.out[i], p.out[i % bpp]) << "mode " << mode << " byte " << i;
  return PixelBytes(p.out.begin(), p.out.begin() + bpp);
}

TEST(PixelFormat, Bt601EdgeCases) {
  EXPECT_EQ(convertOne(TH_RGB, 16, 128, 128), (PixelBytes{0, 0, 0}));
  // 219 × 9535.988 = 2,088,381 is shifted, not rounded.
  EXPECT_EQ(convertOne(TH_RGB, 235, 128, 128), (PixelBytes{254, 254, 254}));
  EXPECT_EQ(convertOne(TH_RGB, 81, 90, 240), (PixelBytes{254, 0, 0}));
  // Sums of 256 × 8192 and more clamp to 255, negative sums to 0.
  EXPECT_EQ(convertOne(TH_RGB, 255, 255, 255), (PixelBytes{255, 125, 255}));
  EXPECT_EQ(convertOne(TH_RGB, 0, 0, 0), (PixelBytes{0, 135, 0}));
  EXPECT_EQ(convertOne(TH_GREY, 0, 90, 240), (PixelBytes{0}));  // raw luma, unscaled
}

TEST(PixelFormat, AlphaMaskThresholds) {
  struct Case {
    int mode, mask;
    PixelBytes expected;
  } cases[] = {
      // RGB family: below 32 the whole pixel is zero.
      {TH_RGBA, 31, {0, 0, 0, 0}},
      {TH_RGBA, 32, {254, 0, 0, 32}},
      {TH_RGBA, 224, {254, 0, 0, 224}},
      {TH_RGBA, 225, {254, 0, 0, 255}},
      {TH_ABGR, 31, {0, 0, 0, 0}},
      {TH_ARGB, 0, {0, 0, 0, 0}},
      // Grey and Y'CbCr families keep their colour; only alpha becomes 0.
      {TH_GREY3A, 31, {81, 81, 81, 0}},
      {TH_AGREY3, 31, {0, 81, 81, 81}},
      {TH_YUVA, 31, {81, 90, 240, 0}},
      {TH_AYUV, 225, {255, 81, 90, 240}},
  };
  for (const Case& c : cases) EXPECT_EQ(convertOne(c.mode, 81, 90, 240, c.mask), c.expected) << c.mode << "/" << c.mask;
}

// The byte layout of every mode, as the format table gives it.
const char* const LAYOUT[TH_NUM_OUTPUT_MODES] = {
    "",     "RGB",  "RGBA", "RGBX", "ARGB", "XRGB", "BGR",  "BGRA", "BGRX", "ABGR", "XBGR",
    "Y",    "YYY",  "YYYA", "YYYX", "AYYY", "XYYY", "YUV",  "YUVA", "YUVX", "AYUV", "XYUV",
};

struct ConvertedColour {
  int r, g, b;      // converted
  int y, cb, cr;    // raw
  int a;            // alpha after the thresholds
};

PixelBytes expectedPixel(int mode, const ConvertedColour& c) {
  PixelBytes p;
  for (const char* l = LAYOUT[mode]; *l; l++) {
    switch (*l) {
      case 'R': p.push_back(c.r); break;
      case 'G': p.push_back(c.g); break;
      case 'B': p.push_back(c.b); break;
      case 'A': p.push_back(c.a); break;
      case 'X': p.push_back(0xFF); break;  // never written
      case 'Y': p.push_back(c.y); break;
      case 'U': p.push_back(c.cb); break;
      case 'V': p.push_back(c.cr); break;
    }
  }
  return p;
}

const ConvertedColour CONVERTED_RED = {254, 0, 0, 81, 90, 240, 200};
const ConvertedColour CONVERTED_WHITE = {254, 254, 254, 235, 128, 128, 255};

TEST(PixelFormat, EveryModeOnHandMadePlanes) {
  for (int mode = 1; mode < TH_NUM_OUTPUT_MODES; mode++) {
    ASSERT_EQ(static_cast<int>(strlen(LAYOUT[mode])), TH_BYTES_PER_PIXEL[mode]) << mode;
    EXPECT_EQ(convertOne(mode, 81, 90, 240, 200), expectedPixel(mode, CONVERTED_RED)) << "mode " << mode;
    EXPECT_EQ(convertOne(mode, 235, 128, 128, 225), expectedPixel(mode, CONVERTED_WHITE)) << "mode " << mode;
  }
}

// Clips decoded by the workers, in every mode: frames alternate red (mask 200) and
// white (mask 225); 12 frames pass through a queue of 4, so frames are reused and
// their X bytes must still hold 0xFF.
TEST(PixelFormat, EveryModeOnDecodedClips) {
  TempDir dir;
  std::vector<std::string> flatArgs, alphaArgs;
  for (int i = 0; i < 12; i++) {
    flatArgs.insert(flatArgs.end(), {"--frame", i % 2 ? "235,128,128" : "81,90,240"});
    alphaArgs.insert(alphaArgs.end(), {"--frame", i % 2 ? "235,128,128/225" : "81,90,240/200"});
  }
  std::string flat = makeMovie(dir, "flat.ogv", flatArgs);
  std::string masked = makeMovie(dir, "alpha.ogv", alphaArgs);

  TheoraVideoManager manager(2);
  for (int mode = 1; mode < TH_NUM_OUTPUT_MODES; mode++) {
    SCOPED_TRACE(LAYOUT[mode]);
    const bool alpha = theoraModeHasAlpha(mode);
    TheoraVideoClip* clip = manager.createVideoClip(alpha ? masked : flat, static_cast<TheoraOutputMode>(mode), 4);
    EXPECT_EQ(clip->getWidth(), alpha ? 32 : 64);  // the mask takes the right half
    EXPECT_EQ(clip->getStride(), clip->getWidth());
    for (int shown = 0; shown < 12;) {
      ASSERT_TRUE(waitFor([&] { return clip->countReadyFrames() > 0; }));
      clip->updateToNextFrame();
      TheoraVideoFrame* frame = clip->getNextFrame();
      if (!frame) {
        clip->update(1e-4f);
        continue;
      }
      ASSERT_EQ(frame->getFrameNumber(), shown);
      const PixelBytes expected = expectedPixel(mode, shown % 2 ? CONVERTED_WHITE : CONVERTED_RED);
      const int bpp = TH_BYTES_PER_PIXEL[mode];
      const unsigned char* p = frame->getBuffer();
      int wrong = 0;
      for (int i = 0; i < clip->getWidth() * clip->getHeight() * bpp; i++)
        if (p[i] != expected[static_cast<size_t>(i % bpp)]) wrong++;
      EXPECT_EQ(wrong, 0) << "frame " << shown;
      clip->popFrame();
      shown++;
    }
    manager.destroyVideoClip(clip);
  }
}

// A clip switched between a mode with alpha and one without gets frames of the new
// size: the output width doubles, and so must the rows the frames hold.
TEST(PixelFormat, ChangingTheOutputModeRebuildsTheFrames) {
  TempDir dir;
  std::vector<std::string> args;
  for (int i = 0; i < 30; i++) args.insert(args.end(), {"--frame", i % 2 ? "235,128,128/225" : "81,90,240/200"});
  std::string path = makeMovie(dir, "switch.ogv", args);
  TheoraVideoManager manager(1);
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_YUVA, 4);
  ASSERT_EQ(clip->getWidth(), 32);
  for (int mode : {TH_RGB, TH_GREY, TH_ABGR, TH_XRGB}) {
    SCOPED_TRACE(LAYOUT[mode]);
    clip->setOutputMode(mode);
    EXPECT_EQ(clip->getOutputMode(), mode);
    EXPECT_EQ(clip->getWidth(), theoraModeHasAlpha(mode) ? 32 : 64);
    EXPECT_EQ(clip->getStride(), clip->getWidth());
    clip->seekToFrame(0);
    ASSERT_TRUE(waitFor([&] { return clip->countReadyFrames() > 0; }));
    TheoraVideoFrame* frame = nullptr;
    ASSERT_TRUE(waitFor([&] { return (frame = clip->getNextFrame()) != nullptr; }));
    EXPECT_EQ(frame->getFrameNumber(), 0);
    PixelBytes expected = expectedPixel(mode, CONVERTED_RED);
    const int bpp = TH_BYTES_PER_PIXEL[mode];
    const unsigned char* p = frame->getBuffer();
    // The last pixel: a frame of the old size would end short of it.
    const int last = (clip->getWidth() * clip->getHeight() - 1) * bpp;
    EXPECT_EQ(PixelBytes(p + last, p + last + bpp), theoraModeHasAlpha(mode) ? expected : expectedPixel(mode, {214, 214, 214, 200, 128, 128, 0}));
    clip->popFrame();
  }
}

}  // namespace
