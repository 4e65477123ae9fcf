// File and byte helpers shared by the data tool's writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

bool tool_read_file(const std::string& path, Bytes* out);
bool tool_write_file(const std::string& path, const void* data, size_t size);
inline bool tool_write_file(const std::string& path, const Bytes& data) {
  return tool_write_file(path, data.data(), data.size());
}

void put_bytes(Bytes& out, const void* data, size_t size);
void put_u16(Bytes& out, uint16_t value);
void put_u32(Bytes& out, uint32_t value);
void set_u32(Bytes& out, size_t at, uint32_t value);

// zlib-wrapped data (header, deflate, checksum), as the engine's raw inflate reads it.
Bytes tool_zlib_compress(const uint8_t* data, size_t size, int level = 9);

// Lists every regular file below dir, as paths relative to it with "/" separators, sorted.
std::vector<std::string> tool_list_files(const std::string& dir);

// An RGBA or RGB image read from a PNG (rows top first).
struct ToolImage {
  int width = 0;
  int height = 0;
  int channels = 0;  // 3 or 4
  Bytes pixels;
};
bool tool_read_png(const std::string& path, ToolImage* out, std::string* error);
bool tool_write_png(const std::string& path, const ToolImage& image);
