/*
 * Packs raw pixels into an RTEX file: the magic, then bytes per pixel, width, height, raw size and
 * compressed size as 32-bit words, then the zlib-compressed pixels; tool_write_rtex writes those
 * bytes to a path.
 */
#include "image_rtex.h"

#include "system/texture_file.h"

Bytes tool_rtex_bytes(int width, int height, int bytesPerPixel, const uint8_t* pixels) {
  size_t size = size_t(width) * height * bytesPerPixel;
  Bytes packed = tool_zlib_compress(pixels, size);
  Bytes out;
  put_bytes(out, TEXTURE_FILE_MAGIC, 4);
  put_u32(out, bytesPerPixel);
  put_u32(out, width);
  put_u32(out, height);
  put_u32(out, static_cast<uint32_t>(size));
  put_u32(out, static_cast<uint32_t>(packed.size()));
  put_bytes(out, packed.data(), packed.size());
  return out;
}

bool tool_write_rtex(const std::string& path, int width, int height, int bytesPerPixel, const uint8_t* pixels) {
  return tool_write_file(path, tool_rtex_bytes(width, height, bytesPerPixel, pixels));
}
