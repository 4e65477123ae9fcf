// The shadow map: ".sdw" files built here byte by byte (damaged ones and
// other kinds leave the map empty), clamped
// bilinear samples and brightness against values worked out by hand, and
// `kz8-data shadowmap` writing maps the engine reads back texel for texel.
#include "world/shadow_map.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "system/gl_fixture.h"
#include "world_fixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the value as four little-endian bytes, low byte first; for example 0x01020304 becomes 04
// 03 02 01. Casting to uint32_t before shifting lets negative values such as -1 come out as their
// two's-complement bytes (FF FF FF FF) and keeps the right shift well defined.
void putInt32(Bytes& out, int32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
}

// memcpy moves the float's bit pattern into an int32 without converting the number, so the file
// holds the exact IEEE bits. For example, 1.0f goes out as 00 00 80 3F.
void putFloat(Bytes& out, float value) {
  int32_t bits;
  memcpy(&bits, &value, sizeof(bits));
  putInt32(out, bits);
}

// Overwrites four bytes in place, in the same order putInt32 writes them. It is used to damage
// header fields of a finished file: the version at 4, the packed size at 8 and the unpacked size
// at 12. bytes.at() throws rather than writing past the end if the offset is wrong.
void setInt32(Bytes& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Describes one map before it is packed. The texels are one darkness byte each, row by row.
struct MapSpec {
  int32_t width = 0;
  int32_t height = 0;
  Bytes texels;  // width x height unless a test says otherwise
  float offsetX = 0.0f, offsetY = 0.0f;
  float scaleX = 0.0f, scaleY = 0.0f;  // 0: the width and height
};

// The unpacked data of a map.
Bytes payload(const MapSpec& desc) {
  // Layout: offsetX, offsetY, scaleX and scaleY as floats, then width and height as int32, which
  // makes a 24-byte header, then the texels. fourByTwo therefore unpacks to 24 + 8 = 32 bytes, the
  // figure the size cases below are measured against.
  Bytes out;
  putFloat(out, desc.offsetX);
  putFloat(out, desc.offsetY);
  putFloat(out, desc.scaleX != 0.0f ? desc.scaleX : static_cast<float>(desc.width));
  putFloat(out, desc.scaleY != 0.0f ? desc.scaleY : static_cast<float>(desc.height));
  putInt32(out, desc.width);
  putInt32(out, desc.height);
  out.insert(out.end(), desc.texels.begin(), desc.texels.end());
  return out;
}

// A whole file around unpacked data, packed with zlib's own deflate.
Bytes sdwFile(const Bytes& unpacked) {
  // compressBound gives the worst-case output size. compress lowers packedSize to the real length,
  // and the resize trims the buffer to it. EXPECT rather than ASSERT is used because gtest's
  // ASSERT macros need a void function.
  uLongf packedSize = compressBound(static_cast<uLong>(unpacked.size()));
  Bytes packed(packedSize);
  EXPECT_EQ(compress(packed.data(), &packedSize, unpacked.data(), static_cast<uLong>(unpacked.size())), Z_OK);
  packed.resize(packedSize);
  // 16-byte file header: the magic "sdw\0", version 1, the packed size and the unpacked size,
  // followed by the zlib stream. This is why a 15-byte prefix counts as a short header and why the
  // garbage case starts overwriting at 18, past the stream's two-byte zlib header.
  Bytes out = {'s', 'd', 'w', '\0'};
  putInt32(out, 1);
  putInt32(out, static_cast<int32_t>(packed.size()));
  putInt32(out, static_cast<int32_t>(unpacked.size()));
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

Bytes sdwFile(const MapSpec& desc) { return sdwFile(payload(desc)); }

// 4 x 2 texels:   0 100 200 255
//                50 150 250  20
MapSpec fourByTwo() {
  MapSpec desc;
  desc.width = 4;
  desc.height = 2;
  desc.texels = {0, 100, 200, 255, 50, 150, 250, 20};
  return desc;
}

// Feeds an in-memory file to ShadowMap::read with full alpha and a fixed name unless the caller
// overrides them.
void readMap(ShadowMap& map, const Bytes& file, float alpha = 1.0f, const char* name = "maps/test.sdw") {
  map.read(file.data(), file.size(), name, alpha);
}

// ---------------------------------------------------------------------------
// Sampling and brightness
// ---------------------------------------------------------------------------

TEST(ShadowMap, SamplesBlendTheFourNearestTexelsAndRepeatTheEdges) {
  ShadowMap map;
  readMap(map, sdwFile(fourByTwo()));
  ASSERT_FALSE(map.empty());
  EXPECT_EQ(map.width(), 4);
  EXPECT_EQ(map.height(), 2);

  // Map position = (4u, 2v); darkness x 255 worked out from the texels above.
  struct Case {
    const char* what;
    float u, v;
    float darkness;
  };
  const Case cases[] = {
      {"top-left corner", 0.0f, 0.0f, 0.0f},
      {"on a texel", 0.25f, 0.0f, 100.0f},
      {"midway between two texels", 0.125f, 0.0f, 50.0f},
      {"between four texels", 0.125f, 0.25f, (0 + 100 + 50 + 150) / 4.0f},
      // (0.75 x 0.25) 0 + (0.25 x 0.25) 100 + (0.75 x 0.75) 50 + (0.25 x 0.75) 150
      {"a quarter and three quarters in", 0.0625f, 0.375f, 6.25f + 28.125f + 28.125f},
      {"right edge", 1.0f, 0.0f, 255.0f},
      {"last column between rows", 0.875f, 0.25f, (255 + 20) / 2.0f},
      {"beyond the bottom-right corner", 3.0f, 3.0f, 20.0f},
      {"far left repeats the first column", -1.0f, 0.25f, (0 + 50) / 2.0f},
      {"far above repeats the top row", 0.375f, -2.0f, (100 + 200) / 2.0f},
      {"far below repeats the bottom row", 0.375f, 5.0f, (150 + 250) / 2.0f},
  };
  // The expected darkness values are in bytes, so dividing by 255 puts them on sample's 0..1
  // scale.
  for (const Case& c : cases) EXPECT_NEAR(map.sample(c.u, c.v), c.darkness / 255.0f, 1e-6f) << c.what;
}

TEST(ShadowMap, OffsetAndScalePlaceTheMapOverTheBackground) {
  MapSpec desc = fourByTwo();
  desc.offsetX = 2.0f;
  desc.offsetY = 1.0f;
  desc.scaleX = 8.0f;
  desc.scaleY = 4.0f;
  ShadowMap map;
  readMap(map, sdwFile(desc));
  // Offset and scale are kept exactly as read. The samples below use them: map x = 8u - 2 and map
  // y = 4v - 1.
  EXPECT_EQ(map.offsetX(), 2.0f);
  EXPECT_EQ(map.scaleY(), 4.0f);
  EXPECT_NEAR(map.sample(0.5f, 0.5f), 250.0f / 255.0f, 1e-6f);  // (8 x 0.5 - 2, 4 x 0.5 - 1) = texel (2, 1)
  EXPECT_NEAR(map.sample(0.25f, 0.25f), 0.0f, 1e-6f);           // texel (0, 0)
  EXPECT_NEAR(map.sample(0.3125f, 0.25f), 50.0f / 255.0f, 1e-6f);  // (0.5, 0)
}

TEST(ShadowMap, BrightnessIsTheUndarkenedShareWithinAByte) {
  // 2 x 2 texels over a 256 x 128 background:  255   0
  //                                              0 255
  MapSpec desc;
  desc.width = 2;
  desc.height = 2;
  desc.texels = {255, 0, 0, 255};
  const Bytes file = sdwFile(desc);
  ShadowMap map;
  EXPECT_EQ(map.brightness(10.0f, 10.0f, 256.0f, 128.0f), 255) << "no map, no shadow";

  readMap(map, file, 1.0f);
  // Brightness turns a world point into u = x / 256 and v = y / 128. Here (0, 0) lands on the
  // texel of 255, which is full darkness, so the result is 0.
  EXPECT_EQ(map.brightness(0.0f, 0.0f, 256.0f, 128.0f), 0) << "full shadow";
  // x = 128 gives u = 0.5, which is map x 1.0 and lands on the top row's darkness-0 texel.
  EXPECT_EQ(map.brightness(128.0f, 0.0f, 256.0f, 128.0f), 255) << "no shadow";
  EXPECT_EQ(map.brightness(64.0f, 0.0f, 256.0f, 128.0f), 127) << "half way: trunc(127.5)";
  // Just left of the map the fraction is negative and the blend reaches past
  // the edge texel: 1.5 on the top row, -0.5 on the bottom one. The bytes stop
  // at 0 and 255 instead of wrapping.
  EXPECT_NEAR(map.sample(-0.25f, 0.0f), 1.5f, 1e-6f);
  // x = -64 gives u = -0.25, which is map x -0.5. The top row extrapolates to darkness 1.5, so
  // brightness stops at 0. At y = 64 (map y 1.0) the bottom row gives -0.5, so brightness stops at
  // 255.
  EXPECT_EQ(map.brightness(-64.0f, 0.0f, 256.0f, 128.0f), 0);
  EXPECT_EQ(map.brightness(-64.0f, 64.0f, 256.0f, 128.0f), 255);

  readMap(map, file, 0.5f);
  EXPECT_EQ(map.alpha(), 0.5f);
  // With every texel fully dark, halving alpha gives 127, the same truncated 127.5 as the half-way
  // sample.
  EXPECT_EQ(map.brightness(0.0f, 0.0f, 256.0f, 128.0f), 127) << "full shadow at alpha 0.5";
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

TEST(ShadowMap, AlphaZeroOrAnotherKindOfFileLeavesTheMapEmpty) {
  const Bytes good = sdwFile(fourByTwo());
  struct Case {
    const char* what;
    Bytes file;
    float alpha;
  };
  std::vector<Case> cases;
  // The file itself is intact here: alpha 0 alone must discard the map.
  cases.push_back({"alpha 0", good, 0.0f});
  Bytes magic = good;
  magic[2] = 'x';
  cases.push_back({"another magic", magic, 1.0f});
  Bytes version = good;
  setInt32(version, 4, 2);
  cases.push_back({"version 2", version, 1.0f});
  Bytes garbage = good;
  // Overwriting everything after the zlib header makes the stream fail to inflate while the file
  // header stays valid.
  for (size_t i = 18; i < garbage.size(); ++i) garbage[i] = 0xFF;
  cases.push_back({"packed data that does not inflate", garbage, 1.0f});
  Bytes longer = good;
  // 8 texels + 24 + 1 = 33, one byte more than the 32 the stream actually yields. The case below
  // states 31, one byte fewer.
  setInt32(longer, 12, 8 * 1 + 24 + 1);
  cases.push_back({"unpacks to less than stated", longer, 1.0f});
  Bytes shorter = good;
  setInt32(shorter, 12, 24 + 8 - 1);
  cases.push_back({"unpacks to more than stated", shorter, 1.0f});

  for (const Case& c : cases) {
    ShadowMap map;
    // Each case first loads a good map at alpha 0.75. This shows that a failed read clears an
    // earlier map and resets alpha to 0, not just that nothing was filled in.
    readMap(map, good, 0.75f);
    ASSERT_FALSE(map.empty());
    readMap(map, c.file, c.alpha);
    EXPECT_TRUE(map.empty()) << c.what;
    EXPECT_EQ(map.alpha(), 0.0f) << c.what;
    EXPECT_EQ(map.brightness(0.0f, 0.0f, 256.0f, 128.0f), 255) << c.what;
  }
}

TEST(ShadowMap, SizesThatDoNotFitTheFileLeaveTheMapEmpty) {
  const Bytes good = sdwFile(fourByTwo());
  // Copies the good file and patches one header integer.
  auto withInt = [&](size_t at, int32_t value) {
    Bytes file = good;
    setInt32(file, at, value);
    return file;
  };
  // Builds a file whose header and zlib stream agree, so only the stated width, height and texel
  // count are wrong. The scale is set to 1 so the payload does not fall back to width and height.
  auto withPayload = [](int32_t width, int32_t height, size_t texels) {
    MapSpec desc;
    desc.width = width;
    desc.height = height;
    desc.scaleX = desc.scaleY = 1.0f;
    desc.texels.assign(texels, 7);
    return sdwFile(payload(desc));
  };
  struct Case {
    const char* what;
    Bytes file;
    const char* message;
  };
  // The messages are only printed beside a failure; the check itself is that the map ends up
  // empty.
  const std::vector<Case> cases = {
      {"empty file", {}, "shorter than its header"},
      {"short header", Bytes(good.begin(), good.begin() + 15), "shorter than its header"},
      {"packed size past the file", withInt(8, 0x7FFFFFFF), "packed data runs past the end of the file"},
      {"file cut one byte short", Bytes(good.begin(), good.end() - 1), "packed data runs past the end of the file"},
      {"negative packed size", withInt(8, -1), "packed size too small"},
      {"packed size below a zlib stream", withInt(8, 5), "packed size too small"},
      {"unpacked size below the map header", withInt(12, 23), "unpacked size too small"},
      {"unpacked size no packed data can hold", withInt(12, 0x7FFFFFFF), "larger than the packed data can hold"},
      {"width 0", withPayload(0, 4, 8), "width and height must be above 0"},
      {"negative height", withPayload(4, -3, 8), "width and height must be above 0"},
      {"texels beyond the data", withPayload(4, 3, 11), "run past the unpacked data"},
      // 65536 x 65536 wraps to 0 in 32 bits.
      {"width x height overflowing", withPayload(65536, 65536, 8), "run past the unpacked data"},
  };
  for (const Case& c : cases) {
    ShadowMap map;
    readMap(map, good, 0.75f);
    ASSERT_FALSE(map.empty());
    readMap(map, c.file, 1.0f, "graphics/1280x720/location/hall/shadowmap.sdw");
    EXPECT_TRUE(map.empty()) << c.what << " (" << c.message << ")";
    EXPECT_EQ(map.brightness(0.0f, 0.0f, 256.0f, 128.0f), 255) << c.what;
  }
}

// The file is reached through mounted archive data rather than a byte buffer. sample(0.5, 0.5) is
// map (2, 1), the 250 texel.
TEST(ShadowMap, LoadsFromTheArchivesAndAMissingFileLeavesItEmpty) {
  kz8test::ArchiveData data;
  const Bytes file = sdwFile(fourByTwo());
  data.add("graphics/1280x720/location/hall/shadowmap.sdw", std::string(file.begin(), file.end()));
  data.mount();

  ShadowMap map;
  map.load("graphics/1280x720/location/hall/shadowmap.sdw", 0.75f);
  ASSERT_FALSE(map.empty());
  EXPECT_EQ(map.alpha(), 0.75f);
  EXPECT_NEAR(map.sample(0.5f, 0.5f), 250.0f / 255.0f, 1e-6f);

  // Loading a path that is not in the archives clears the map loaded above and resets alpha to 0.
  map.load("graphics/1280x720/location/hall/shadowmap_lit.sdw", 0.35f);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.alpha(), 0.0f);
}

// ---------------------------------------------------------------------------
// kz8-data shadowmap
// ---------------------------------------------------------------------------

// 4 x 3 grey levels, one RGB pixel each.
const uint8_t GREYS[12] = {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 255};

// Writes a 4 x 3 image with three equal bytes per pixel, so each pixel's grey is one of the GREYS
// values.
std::string writeGreyPng(const kz8test::TempDir& dir) {
  std::vector<uint8_t> rgb;
  for (uint8_t grey : GREYS) rgb.insert(rgb.end(), {grey, grey, grey});
  std::string path = dir.file("shade.png");
  kz8test::writeFile(path, kz8test::makePng(4, 3, 3, rgb));
  return path;
}

Bytes readBytes(const std::string& path) {
  std::string text = kz8test::readFile(path);
  return Bytes(text.begin(), text.end());
}

TEST(ShadowMapTool, WritesTheGreyLevelsTheEngineSamplesBack) {
  kz8test::TempDir dir;
  const std::string png = writeGreyPng(dir);

  kz8test::CommandResult result = kz8test::runTool({"shadowmap", png, dir.file("plain.sdw")});
  ASSERT_EQ(result.status, 0) << result.output;
  ShadowMap map;
  readMap(map, readBytes(dir.file("plain.sdw")));
  ASSERT_FALSE(map.empty());
  EXPECT_EQ(map.width(), 4);
  EXPECT_EQ(map.height(), 3);
  EXPECT_EQ(map.offsetX(), 0.0f);
  EXPECT_EQ(map.scaleX(), 4.0f) << "by default the map spans the background";
  EXPECT_EQ(map.scaleY(), 3.0f);
  // With scale equal to the size and no offset, u = i / 4 and v = j / 3 land exactly on texel (i,
  // j), so no blending happens.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(map.sample(i / 4.0f, j / 3.0f), GREYS[j * 4 + i] / 255.0f, 1e-5f) << i << "," << j;

  // With offset 1,0.5 and scale 8,6, u = (i + 1) / 8 gives 8u - 1 = i and v = (j + 0.5) / 6 gives
  // 6v - 0.5 = j, again landing on texel centres. --invert makes each expected darkness 255 minus
  // the grey.
  result = kz8test::runTool(
      {"shadowmap", "--offset", "1,0.5", "--scale", "8,6", "--invert", png, dir.file("placed.sdw")});
  ASSERT_EQ(result.status, 0) << result.output;
  readMap(map, readBytes(dir.file("placed.sdw")));
  EXPECT_EQ(map.offsetX(), 1.0f);
  EXPECT_EQ(map.offsetY(), 0.5f);
  EXPECT_EQ(map.scaleX(), 8.0f);
  EXPECT_EQ(map.scaleY(), 6.0f);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(map.sample((i + 1.0f) / 8.0f, (j + 0.5f) / 6.0f), (255 - GREYS[j * 4 + i]) / 255.0f, 1e-5f)
          << "inverted " << i << "," << j;

  result = kz8test::runTool({"shadowmap", "--dump", dir.file("placed.sdw")});
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("version 1, packed "), std::string::npos) << result.output;
  // 36 is the 24-byte map header plus 12 texels.
  EXPECT_NE(result.output.find("unpacked 36 bytes"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("size 4 x 3, offset 1 0.5, scale 8 6"), std::string::npos) << result.output;
  // GREYS holds both 0 and 255, so the inverted map still spans the full range.
  EXPECT_NE(result.output.find("darkness min 0 max 255"), std::string::npos) << result.output;
}

TEST(ShadowMapTool, RefusesBadArgumentsAndDamagedMaps) {
  kz8test::TempDir dir;
  const std::string png = writeGreyPng(dir);
  // One byte cut from a valid file, which --dump must refuse like the loader does.
  Bytes cut = sdwFile(fourByTwo());
  cut.resize(cut.size() - 1);
  kz8test::writeFile(dir.file("cut.sdw"), cut);
  const std::vector<std::vector<std::string>> bad = {
      {"shadowmap"},
      {"shadowmap", png},
      {"shadowmap", dir.file("missing.png"), dir.file("out.sdw")},
      {"shadowmap", "--offset", "1", png, dir.file("out.sdw")},
      {"shadowmap", "--scale", "x,2", png, dir.file("out.sdw")},
      {"shadowmap", "--scale"},
      {"shadowmap", "--blur", "2", png, dir.file("out.sdw")},
      {"shadowmap", "--dump", png},
      {"shadowmap", "--dump", dir.file("cut.sdw")},
      {"shadowmap", "--dump", dir.file("cut.sdw"), dir.file("other.sdw")},
  };
  // Each bad command line must exit with status 1 and print a message prefixed "kz8-data: ".
  for (const std::vector<std::string>& args : bad) {
    kz8test::CommandResult result = kz8test::runTool(args);
    EXPECT_EQ(result.status, 1) << args.size() << " args: " << result.output;
    EXPECT_NE(result.output.find("kz8-data: "), std::string::npos) << result.output;
  }
  // None of the refused runs may leave a partial output file behind.
  EXPECT_FALSE(kz8test::fileExists(dir.file("out.sdw")));
  EXPECT_EQ(kz8test::runTool({"shadowmap", "--help"}).status, 0);
}

}  // namespace
