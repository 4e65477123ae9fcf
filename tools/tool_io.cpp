/*
 * Gives the data tool's writers whole-file reading and writing, little-endian appends into a Bytes
 * buffer, zlib packing, a sorted recursive file listing, and PNG reading and writing through
 * libpng's simplified API. The put_ helpers only append, while set_u32 overwrites four bytes
 * already in the buffer, so a writer can reserve a field with put_u32(out, 0) and fill it in once
 * its value is known.
 */
#include "tool_io.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

bool tool_read_file(const std::string& path, Bytes* out) {
  FILE* fp = fopen(path.c_str(), "rb");
  if (!fp) return false;
  out->clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), fp)) > 0) out->insert(out->end(), buffer, buffer + n);
  // fread returns 0 both at end of file and on a read error, so ferror tells which one ended the
  // loop.
  bool ok = !ferror(fp);
  fclose(fp);
  return ok;
}

bool tool_write_file(const std::string& path, const void* data, size_t size) {
  FILE* fp = fopen(path.c_str(), "wb");
  if (!fp) return false;
  bool ok = fwrite(data, 1, size, fp) == size;
  // fclose flushes buffered data, so its failure also means the file may be incomplete.
  ok = (fclose(fp) == 0) && ok;
  return ok;
}

void put_bytes(Bytes& out, const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  out.reserve(out.size() + size);
  for (size_t i = 0; i < size; ++i) out.push_back(bytes[i]);
}

void put_u16(Bytes& out, uint16_t value) {
  out.push_back(value & 0xFF);
  out.push_back(value >> 8);
}

void put_u32(Bytes& out, uint32_t value) {
  // Little-endian: 0x11223344 is appended as 44 33 22 11.
  for (int i = 0; i < 4; ++i) out.push_back((value >> (8 * i)) & 0xFF);
}

// Bytes at..at+3 must already exist in out; nothing here grows the buffer.
void set_u32(Bytes& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = (value >> (8 * i)) & 0xFF;
}

Bytes tool_zlib_compress(const uint8_t* data, size_t size, int level) {
  // compressBound is zlib's worst case for size input bytes, so compress2 cannot run out of room;
  // the resize below trims to the real length.
  uLongf packedSize = compressBound(size);
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, data, size, level) != Z_OK) {
    // Only running out of memory gets here; an empty result would pass for data.
    fprintf(stderr, "kz8-data: zlib could not pack %zu bytes\n", size);
    exit(1);
  }
  packed.resize(packedSize);
  return packed;
}

std::vector<std::string> tool_list_files(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    // Paths relative to dir with '/' separators, and the sort below, give the same list whatever
    // order the directory iterator yields.
    files.push_back(fs::relative(entry.path(), dir).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool tool_read_png(const std::string& path, ToolImage* out, std::string* error) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    if (error) *error = image.message;
    return false;
  }
  bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Asks for RGB or RGBA whatever the stored format, so grey and palette PNGs are expanded; the
  // alpha flag only picks between the two.
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  out->width = image.width;
  out->height = image.height;
  out->channels = alpha ? 4 : 3;
  out->pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 makes libpng write packed rows with no padding, top row first, which fills
  // exactly PNG_IMAGE_SIZE bytes.
  if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr)) {
    if (error) *error = image.message;
    return false;
  }
  return true;
}

bool tool_write_png(const std::string& path, const ToolImage& in) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = in.width;
  image.height = in.height;
  image.format = in.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, in.pixels.data(), 0, nullptr) != 0;
}
