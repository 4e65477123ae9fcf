// "RTEX" files: the reader on files written by `kz8-data texture` and on
// hand-made bytes, damaged files ending in the fatal error, and a tool-made
// texture loaded from an archive and drawn for real.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/data_manager.h"
#include "core/folders.h"
#include "gl_fixture.h"
#include "support/test_support.h"
#include "system/texture.h"
#include "system/texture_file.h"

using namespace kz8test;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v as four bytes, least significant first, so 48 becomes 48, 0, 0, 0, the byte order of
// every header field below.
void put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Sizes the buffer for compress's worst case, then trims it to the length compress reports, so the
// result is exactly one zlib stream with its header and checksum.
Bytes zlibPack(const Bytes& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes packed(size);
  compress(packed.data(), &size, data.data(), static_cast<uLong>(data.size()));
  packed.resize(size);
  return packed;
}

// An RTEX file with every header field given, around already packed data.
Bytes rtex(uint32_t bpp, uint32_t width, uint32_t height, uint32_t unpacked, const Bytes& packed,
           int32_t packedSizeDelta = 0) {
  // The header is the four magic letters and then five 32-bit fields (bytes per pixel, width,
  // height, unpacked size, packed size), 24 bytes in all before the packed data.
  Bytes out = {'R', 'T', 'E', 'X'};
  put32(out, bpp);
  put32(out, width);
  put32(out, height);
  put32(out, unpacked);
  // The sum is taken in 64 bits so that a negative delta cannot wrap before the cast; a delta of 1
  // declares one byte more than the file holds.
  put32(out, static_cast<uint32_t>(static_cast<int64_t>(packed.size()) + packedSizeDelta));
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

// A well-formed file of the given image.
Bytes rtexOf(uint32_t bpp, uint32_t width, uint32_t height, const Bytes& pixels) {
  return rtex(bpp, width, height, static_cast<uint32_t>(pixels.size()), zlibPack(pixels));
}

Bytes rgbPixels(int width, int height) {
  Bytes pixels;
  // i * 37 keeps only its low byte, so neighbouring bytes differ and a shifted or swapped channel
  // shows; a 3 x 2 image gives 18 bytes.
  for (int i = 0; i < width * height * 3; ++i) pixels.push_back(static_cast<uint8_t>(i * 37));
  return pixels;
}

}  // namespace

TEST(TextureFile, ReadsHandMadeFiles) {
  const Bytes pixels = rgbPixels(3, 2);
  // Three bytes per pixel, 3 x 2 pixels, so the header declares 18 unpacked bytes.
  Bytes file = rtexOf(3, 3, 2, pixels);
  TextureImage image = kz8_read_texture_file(file.data(), file.size(), "hand.tex");
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.bytesPerPixel, 3);
  EXPECT_EQ(Bytes(image.pixels.begin(), image.pixels.end()), pixels);

  // The zlib checksum is not verified (raw inflate), and bytes after the packed data are ignored.
  file[file.size() - 1] ^= 0xFF;
  file.push_back(0xAB);
  const PixelBytes again = kz8_read_texture_file(file.data(), file.size(), "hand.tex").pixels;
  EXPECT_EQ(Bytes(again.begin(), again.end()), pixels);
}

TEST(TextureFile, DataToolWritesWhatTheReaderReads) {
  TempDir dir;
  struct Case {
    int channels;
  };
  for (int channels : {3, 4}) {
    Bytes pixels;
    // 255 - i * 3 falls without wrapping: with 4 channels the last of 80 bytes is 18.
    for (int i = 0; i < 5 * 4 * channels; ++i) pixels.push_back(static_cast<uint8_t>(255 - i * 3));
    writeFile(dir.file("in.png"), makePng(5, 4, channels, pixels));
    // The tool's status must be 0; its output is printed when it is not.
    CommandResult result = runTool({"texture", dir.file("in.png"), dir.file("out.tex")});
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string file = readFile(dir.file("out.tex"));
    TextureImage image = kz8_read_texture_file(file.data(), file.size(), "out.tex");
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.bytesPerPixel, channels);
    EXPECT_EQ(Bytes(image.pixels.begin(), image.pixels.end()), pixels) << channels << " channels";
  }
}

TEST(TextureFile, DataToolRefusesBadArguments) {
  TempDir dir;
  // Help succeeds, a missing output argument fails, and input that is not a PNG fails without
  // leaving an output file behind.
  EXPECT_EQ(runTool({"texture", "--help"}).status, 0);
  EXPECT_NE(runTool({"texture", dir.file("in.png")}).status, 0);
  writeFile(dir.file("not.png"), std::string("not a png"));
  CommandResult result = runTool({"texture", dir.file("not.png"), dir.file("out.tex")});
  EXPECT_NE(result.status, 0);
  EXPECT_FALSE(fileExists(dir.file("out.tex")));
}

TEST(TextureFile, DamagedFilesAreFatalNeverACrash) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Every case's header declares 4 x 4 x 3 = 48 unpacked bytes unless it says otherwise.
  const Bytes pixels = rgbPixels(4, 4);  // 48 bytes
  const Bytes packed = zlibPack(pixels);
  // A valid stream of only 40 bytes, under a header that promises 48.
  Bytes shortStream = zlibPack(Bytes(pixels.begin(), pixels.begin() + 40));
  Bytes cut(packed.begin(), packed.begin() + packed.size() / 2);
  Bytes garbage = packed;
  // The first two bytes, the zlib header, are kept, so the stream starts well and breaks inside
  // its data.
  for (size_t i = 2; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(0xFF - i);

  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes wrongMagic = rtexOf(3, 4, 4, pixels);
  // Index 3 is the X of the magic.
  wrongMagic[3] = 'Y';
  // The huge case's unpacked size is 40000 x 40000 x 4 = 6,400,000,000 reduced to 32 bits,
  // 2,105,032,704, and 65536 x 65536 x 4 wraps to exactly 0, so a product checked only in 32 bits
  // would match each header.
  const Case cases[] = {
      {"empty file", {}},
      {"header cut short", Bytes{'R', 'T', 'E', 'X', 3, 0, 0, 0}},
      {"wrong magic", wrongMagic},
      {"2 bytes per pixel", rtex(2, 4, 4, 32, zlibPack(Bytes(32, 1)))},
      {"1 byte per pixel", rtex(1, 4, 4, 16, zlibPack(Bytes(16, 1)))},
      {"unpacked size below width x height x 3", rtex(3, 4, 4, 40, packed)},
      {"unpacked size above width x height x 3", rtex(3, 4, 4, 60, packed)},
      {"packed size beyond the file", rtex(3, 4, 4, 48, packed, 1)},
      {"stream inflates short", rtex(3, 4, 4, 48, shortStream)},
      {"stream inflates long", rtex(3, 4, 3, 36, packed)},
      {"stream cut short", rtex(3, 4, 4, 48, cut)},
      {"stream damaged", rtex(3, 4, 4, 48, garbage)},
      {"huge size from a few bytes", rtex(4, 40000, 40000, 2105032704u, packed)},
      {"size overflowing 32 bits", rtex(4, 65536, 65536, 0, packed)},
  };
  // Each case must exit with status 1 and name the file; the parentheses are escaped because the
  // expected message is a regular expression.
  for (const Case& c : cases)
    EXPECT_EXIT(kz8_read_texture_file(c.file.data(), c.file.size(), "damaged.tex"),
                ::testing::ExitedWithCode(1), "ERROR: INVALID TEXTURE! \\(damaged.tex\\)")
        << c.what;
}

// --- Drawn for real ----------------------------------------------------------

namespace {
// DataManager::shutdown runs before the GL teardown, since each test mounts its own archive.
class TextureFileDrawn : public GLTest {
 protected:
  void TearDown() override {
    DataManager::shutdown();
    GLTest::TearDown();
  }
};
}  // namespace

TEST_F(TextureFileDrawn, ToolMadeTextureAppearsAtTheExpectedPixels) {
  TempDir data;
  // 3 x 2: red, green, blue / white, black, grey; the RGB file has the same colours.
  const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                      255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255};
  Bytes rgb;
  // Every fourth byte is alpha; dropping it gives the same colours as RGB.
  for (size_t i = 0; i < rgba.size(); ++i)
    if (i % 4 != 3) rgb.push_back(rgba[i]);
  writeFile(data.file("src/rgba.png"), makePng(3, 2, 4, rgba));
  writeFile(data.file("src/rgb.png"), makePng(3, 2, 3, rgb));
  std::filesystem::create_directories(data.file("pack/tex"));
  for (const char* name : {"rgba", "rgb"}) {
    CommandResult result = runTool({"texture", data.file(std::string("src/") + name + ".png"),
                                    data.file(std::string("pack/tex/") + name + ".tex")});
    ASSERT_EQ(result.status, 0) << result.output;
  }
  // The archive has to exist before DataManager::init mounts the data folder; its tex/ folder
  // gives the paths loaded below.
  packArchive(data.file("general.kz8a"), data.file("pack"));
  setDataFolder(data.path());
  DataManager::init();

  // A path absent from the archive yields null rather than the fatal error.
  EXPECT_EQ(m_system->loadTexture("tex/missing.tex"), nullptr);
  // Without blending, each texel's colour replaces the cleared colour.
  m_system->setBlendMode(BLEND_NONE);
  for (const char* path : {"tex/rgba.tex", "tex/rgb.tex"}) {
    std::unique_ptr<Texture2D> texture(m_system->loadTexture(path));
    ASSERT_NE(texture, nullptr) << path;
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    m_system->clear(Colour{0, 0, 0, 0});
    // The 3 x 2 texture is stretched to 30 x 20, so each texel covers a 10 x 10 block starting at
    // (40, 30).
    SpriteParams p;
    p.x = 40;
    p.y = 30;
    p.w = 30;
    p.h = 20;
    texture->draw(p);
    const Pixel want[6] = {{255, 0, 0, 0},     {0, 255, 0, 0}, {0, 0, 255, 0},
                           {255, 255, 255, 0}, {0, 0, 0, 0},   {128, 128, 128, 0}};
    // Texel i sits in column i % 3 and row i / 3; i = 4 is sampled at (55, 45) and must be black.
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(pixel(40 + (i % 3) * 10 + 5, 30 + (i / 3) * 10 + 5), want[i]) << path << " pixel " << i;
    // x = 75 lies past the sprite's right edge at 70, so the clear colour is still there.
    EXPECT_EQ(pixel(75, 35), (Pixel{0, 0, 0, 0}));
  }
}
