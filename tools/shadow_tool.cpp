// kz8-data shadowmap: writes a ".sdw" shadow map (format in world/shadow_map.h)
// from a greyscale picture, and dumps a map's header and size. The dump reads
// the file on its own (with zlib's checked inflate), not through the engine's
// reader, so that the round-trip test compares two readings.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tool.h"
#include "tool_io.h"
#include "world/shadow_map.h"

namespace {

// Accepts only text that strtof consumes completely as a finite value: "1.5" passes, while "1.5x",
// "", "nan", "inf" and out-of-range values fail. *out is left unchanged on failure.
bool parseFloat(const std::string& text, float* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // errno is cleared first because strtof reports an out-of-range value only by setting it.
  errno = 0;
  float value = strtof(text.c_str(), &end);
  if (*end || errno || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

// "X,Y"
bool parsePair(const std::string& text, float* x, float* y) {
  // Splits at the first comma, so "3,4" gives 3 and 4. "3,4,5" fails because "4,5" is not one
  // number, and text without a comma fails.
  size_t comma = text.find(',');
  return comma != std::string::npos && parseFloat(text.substr(0, comma), x) && parseFloat(text.substr(comma + 1), y);
}

// Copies the float's bits into an integer with memcpy and stores them as a u32 field.
void putFloat(Bytes& out, float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof(bits));
  put_u32(out, bits);
}

// Reads four bytes as a little-endian unsigned 32-bit value; no bounds are checked, so at + 3 must
// lie inside the buffer.
uint32_t getU32(const Bytes& in, size_t at) {
  return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
         static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

// The reading side of putFloat: the u32 bits become a float by memcpy.
float getFloat(const Bytes& in, size_t at) {
  uint32_t bits = getU32(in, at);
  float value;
  memcpy(&value, &bits, sizeof(value));
  return value;
}

// The grey level of a pixel (the luminance, exact for grey pixels).
uint8_t greyOf(const uint8_t* pixel) {
  // The weights sum to 1000 and +500 rounds to the nearest level. A grey pixel (g,g,g) gives
  // (1000g+500)/1000 = g, e.g. 200 stays 200. Pure red 255 gives (76245+500)/1000 = 76.
  return static_cast<uint8_t>((299u * pixel[0] + 587u * pixel[1] + 114u * pixel[2] + 500u) / 1000u);
}

// ---------------------------------------------------------------------------
// --dump
// ---------------------------------------------------------------------------

int dumpShadowMap(const std::string& path) {
  // Checks the header before trusting it: length, magic, version, packed range and unpacked range,
  // then the inflate, then whether the dimensions fit. The header line prints before the version
  // check, so even a rejected file shows its fields.
  Bytes file;
  if (!tool_read_file(path, &file)) return tool_fail("shadowmap: cannot read " + path);
  if (file.size() < SHADOW_MAP_HEADER_BYTES) return tool_fail("shadowmap: " + path + ": shorter than the header");
  if (memcmp(file.data(), SHADOW_MAP_MAGIC, sizeof(SHADOW_MAP_MAGIC)) != 0)
    return tool_fail("shadowmap: " + path + ": not a shadow map (no \"sdw\" magic)");
  const int32_t version = static_cast<int32_t>(getU32(file, 4));
  // The sizes are read as signed 32-bit values and widened to 64 bits, so a stored value with the
  // top bit set comes out negative, and the sums against the file size are done in 64 bits.
  const int64_t packed = static_cast<int32_t>(getU32(file, 8));
  const int64_t unpacked = static_cast<int32_t>(getU32(file, 12));
  printf("version %d, packed %lld bytes, unpacked %lld bytes, file %zu bytes\n", version,
         static_cast<long long>(packed), static_cast<long long>(unpacked), file.size());
  if (version != SHADOW_MAP_VERSION) return tool_fail("shadowmap: " + path + ": the engine reads version 1 only");
  // The packed data must lie within the file after the header; trailing bytes past it are allowed.
  if (packed < 0 || static_cast<int64_t>(SHADOW_MAP_HEADER_BYTES) + packed > static_cast<int64_t>(file.size()))
    return tool_fail("shadowmap: " + path + ": the packed data runs past the end of the file");
  // The unpacked size must hold at least the data header and at most SHADOW_MAP_MAX_INFLATE_RATIO
  // times the packed size, which bounds the buffer allocated next.
  if (unpacked < static_cast<int64_t>(SHADOW_MAP_DATA_HEADER_BYTES) ||
      unpacked > packed * SHADOW_MAP_MAX_INFLATE_RATIO)
    return tool_fail("shadowmap: " + path + ": impossible unpacked size");

  Bytes data(static_cast<size_t>(unpacked));
  uLongf produced = static_cast<uLongf>(unpacked);
  // uncompress must succeed and produce exactly the stated size, so a stream that unpacks to fewer
  // bytes fails here too.
  if (uncompress(data.data(), &produced, file.data() + SHADOW_MAP_HEADER_BYTES, static_cast<uLong>(packed)) != Z_OK ||
      produced != static_cast<uLongf>(unpacked))
    return tool_fail("shadowmap: " + path + ": the packed data does not unpack to its stated size");

  // The data header holds offset X, offset Y, scale X and scale Y as floats at 0 to 12, then width
  // and height at 16 and 20, in the order runShadowMap writes them.
  const int64_t width = static_cast<int32_t>(getU32(data, 16));
  const int64_t height = static_cast<int32_t>(getU32(data, 20));
  printf("size %lld x %lld, offset %g %g, scale %g %g\n", static_cast<long long>(width),
         static_cast<long long>(height), getFloat(data, 0), getFloat(data, 4), getFloat(data, 8),
         getFloat(data, 12));
  // width × height is computed in 64 bits once both are known to be positive; extra bytes after
  // the texels are allowed.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(SHADOW_MAP_DATA_HEADER_BYTES) + width * height > unpacked)
    return tool_fail("shadowmap: " + path + ": width x height does not fit the unpacked data");
  const uint8_t* texels = data.data() + SHADOW_MAP_DATA_HEADER_BYTES;
  // count is at least 1 here, so min_element and max_element point at a real texel and the mean
  // divides by a nonzero count.
  const size_t count = static_cast<size_t>(width * height);
  uint64_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += texels[i];
  printf("darkness min %d max %d mean %.2f\n", *std::min_element(texels, texels + count),
         *std::max_element(texels, texels + count), static_cast<double>(sum) / static_cast<double>(count));
  return 0;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

int runShadowMap(const ToolArgs& args) {
  // Offsets default to 0,0. The scale default depends on the picture's size, so haveScale records
  // whether --scale set it.
  float offsetX = 0.0f, offsetY = 0.0f;
  float scaleX = 0.0f, scaleY = 0.0f;
  bool haveScale = false;
  bool invert = false;
  std::string dump;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--invert") {
      invert = true;
      continue;
    }
    // --offset, --scale and --dump each take the next argument. A single-dash argument such as
    // "-x" is not rejected and counts as a positional file name.
    const bool option = arg == "--offset" || arg == "--scale" || arg == "--dump";
    if (!option) {
      if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') return tool_fail("shadowmap: unknown option " + arg);
      positional.push_back(arg);
      continue;
    }
    if (i + 1 >= args.size()) return tool_fail("shadowmap: " + arg + " needs a value");
    const std::string& value = args[++i];
    if (arg == "--dump") {
      dump = value;
    } else if (!parsePair(value, arg == "--offset" ? &offsetX : &scaleX, arg == "--offset" ? &offsetY : &scaleY)) {
      return tool_fail("shadowmap: bad value '" + value + "' for " + arg + " (want X,Y)");
    } else if (arg == "--scale") {
      haveScale = true;
    }
  }
  // --dump ignores --offset, --scale and --invert, but it refuses positional arguments.
  if (!dump.empty()) {
    if (!positional.empty()) return tool_fail("shadowmap: --dump takes only the map (see --help)");
    return dumpShadowMap(dump);
  }
  if (positional.size() != 2) return tool_fail("shadowmap takes IN.png and OUT.sdw (see --help)");

  ToolImage image;
  std::string error;
  if (!tool_read_png(positional[0], &image, &error)) return tool_fail("shadowmap: " + positional[0] + ": " + error);
  // The product is taken in size_t so width × height does not overflow int. The check then
  // requires exactly channels bytes per pixel.
  const size_t count = static_cast<size_t>(image.width) * image.height;
  if (count == 0 || image.pixels.size() != count * image.channels)
    return tool_fail("shadowmap: " + positional[0] + ": pixel data does not match its size");
  // With no --scale, a 640x480 picture gets scale 640,480, so by the sampling in the usage text u
  // = 1 lands on texel 640, the map's far edge.
  if (!haveScale) {
    scaleX = static_cast<float>(image.width);
    scaleY = static_cast<float>(image.height);
  }

  // The data header is six 32-bit fields (24 bytes), followed by one darkness byte per pixel in
  // the picture's row order.
  Bytes unpacked;
  putFloat(unpacked, offsetX);
  putFloat(unpacked, offsetY);
  putFloat(unpacked, scaleX);
  putFloat(unpacked, scaleY);
  put_u32(unpacked, static_cast<uint32_t>(image.width));
  put_u32(unpacked, static_cast<uint32_t>(image.height));
  for (size_t i = 0; i < count; ++i) {
    uint8_t grey = greyOf(&image.pixels[i * image.channels]);
    // With --invert, white 255 becomes darkness 0 and black becomes 255.
    unpacked.push_back(invert ? static_cast<uint8_t>(255 - grey) : grey);
  }
  const Bytes packed = tool_zlib_compress(unpacked.data(), unpacked.size());

  // The file is the magic, version, packed size and unpacked size, then the zlib stream;
  // dumpShadowMap checks the inflate against the unpacked size.
  Bytes file;
  put_bytes(file, SHADOW_MAP_MAGIC, sizeof(SHADOW_MAP_MAGIC));
  put_u32(file, static_cast<uint32_t>(SHADOW_MAP_VERSION));
  put_u32(file, static_cast<uint32_t>(packed.size()));
  put_u32(file, static_cast<uint32_t>(unpacked.size()));
  put_bytes(file, packed.data(), packed.size());
  if (!tool_write_file(positional[1], file)) return tool_fail("shadowmap: cannot write " + positional[1]);
  return 0;
}

}  // namespace

// Registers the shadowmap command with its usage text and runShadowMap.
KZ8DATA_COMMAND(shadowmap, "shadowmap", "write a .sdw shadow map from a greyscale PNG, or dump one",
                "usage: kz8-data shadowmap [--offset X,Y] [--scale X,Y] [--invert] IN.png OUT.sdw\n"
                "       kz8-data shadowmap --dump MAP.sdw\n"
                "Writes the picture's grey levels (the luminance of colour pixels; alpha is\n"
                "ignored) as the map's darkness, one texel per pixel, rows top first:\n"
                "0 no shadow, 255 full shadow. --invert takes a picture painted as brightness\n"
                "instead (black = full shadow).\n"
                "The engine samples the map at texel position (u x scale - offset), u and v\n"
                "being fractions of the background's width and height, blending the four\n"
                "nearest texels; the default scale is the picture's width and height, so the\n"
                "map spans the background, and the default offset 0,0.\n"
                "--dump prints the header, the map's size, offset and scale, and its darkness\n"
                "range.\n",
                runShadowMap);
