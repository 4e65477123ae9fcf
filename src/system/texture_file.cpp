// The "RTEX" reader (see texture_file.h). The header is trusted for nothing: the
// upload that follows reads width x height x bytes per pixel from the result, so
// every size is checked against the others and against the inflated data.
#include "system/texture_file.h"

#include <zlib.h>

#include <cstring>

#include "core/log.h"
#include "core/util.h"

namespace {

// Deflate cannot shrink data by more than about 1032:1, so a header claiming
// more unpacked bytes than that is damaged; checking first avoids allocating
// gigabytes for a few damaged bytes.
constexpr uint64_t MAX_DEFLATE_RATIO = 1032;

uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

[[noreturn]] void invalidTexture(const char* name) {
  kz8_fatal(kz8_format("INVALID TEXTURE! (%s)", name ? name : "<memory>"));
}

}  // namespace

TextureImage kz8_read_texture_file(const void* data, size_t size, const char* name) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || size < TEXTURE_FILE_HEADER_SIZE ||
      memcmp(bytes, TEXTURE_FILE_MAGIC, sizeof(TEXTURE_FILE_MAGIC)) != 0)
    invalidTexture(name);

  const uint32_t bytesPerPixel = readU32(bytes + 4);
  const uint32_t width = readU32(bytes + 8);
  const uint32_t height = readU32(bytes + 12);
  const uint32_t unpackedSize = readU32(bytes + 16);
  const uint32_t packedSize = readU32(bytes + 20);

  if (bytesPerPixel != 3 && bytesPerPixel != 4) invalidTexture(name);
  const uint64_t expected = static_cast<uint64_t>(width) * height * bytesPerPixel;
  if (expected != unpackedSize || packedSize > size - TEXTURE_FILE_HEADER_SIZE ||
      expected > (static_cast<uint64_t>(packedSize) + 1) * MAX_DEFLATE_RATIO || width > INT32_MAX ||
      height > INT32_MAX)
    invalidTexture(name);

  TextureImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.bytesPerPixel = static_cast<int>(bytesPerPixel);
  image.pixels.resize(unpackedSize);
  uint32_t produced = unpackedSize;
  // An empty image still needs a valid destination pointer for zlib.
  uint8_t empty = 0;
  int result = kz8_uncompress(unpackedSize ? image.pixels.data() : &empty, &produced,
                              bytes + TEXTURE_FILE_HEADER_SIZE, packedSize);
  if (result != Z_OK || produced != unpackedSize) invalidTexture(name);
  return image;
}
