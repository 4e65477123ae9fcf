// The location's shadow map: an 8-bit darkness image laid over the background
// (0 no shadow, 255 full shadow) that darkens objects standing in shadowed
// places. It is read from a ".sdw" file once per load, checked there, and then
// sampled bilinearly per object and frame. The format's constants below are
// shared with the data tool's writer (tools/shadow_tool.cpp). Main thread only.
//
// ".sdw" file, little-endian:
//   "sdw" and a zero byte, int32 version (1), int32 packed size, int32 unpacked
//   size, then the packed size bytes of a zlib stream of the unpacked data.
// Unpacked data:
//   float32 offset x, offset y, scale x, scale y, int32 width, height, then
//   width x height darkness bytes, row by row from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr char SHADOW_MAP_MAGIC[4] = {'s', 'd', 'w', '\0'};
constexpr int32_t SHADOW_MAP_VERSION = 1;
constexpr size_t SHADOW_MAP_HEADER_BYTES = 16;      // magic, version, packed and unpacked size
constexpr size_t SHADOW_MAP_DATA_HEADER_BYTES = 24;  // offsets, scales, width, height
// The smallest zlib stream: two header bytes and the four-byte checksum around
// an empty deflate body.
constexpr size_t SHADOW_MAP_MIN_PACKED_BYTES = 6;
// Deflate turns one packed byte into at most 1032 bytes: an unpacked size
// beyond that cannot come from the packed bytes.
constexpr int64_t SHADOW_MAP_MAX_INFLATE_RATIO = 1032;

class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap() = default;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // No data, alpha 0.
  void clear();
  // Reads the ".sdw" file at path in the archives with the given alpha. Alpha 0
  // only clears; a missing file, another magic or version, or data that does not
  // unpack to its stated size leave the map empty. Sizes that do not fit the
  // file are the fatal error naming it.
  void load(const char* path, float alpha);
  // The same from the file's bytes; name is the file's path.
  void read(const uint8_t* bytes, size_t size, const char* name, float alpha);

  bool empty() const { return m_texels.empty(); }
  // The darkness at (u, v), fractions of the background size, 0..1: the four
  // texels around the point blended bilinearly, edge texels repeated outside.
  float sample(float u, float v) const;
  // 255 without data; otherwise (1 - darkness x alpha) x 255 at screen point
  // (x, y) over a background of the given size (render pixels), within 0..255.
  uint8_t brightness(float x, float y, float backgroundWidth, float backgroundHeight) const;

  float alpha() const { return m_alpha; }
  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }
  float offsetX() const { return m_offsetX; }
  float offsetY() const { return m_offsetY; }
  float scaleX() const { return m_scaleX; }
  float scaleY() const { return m_scaleY; }

 private:
  uint8_t texel(int64_t i, int64_t j) const;  // darkness with i, j clamped into the map

  std::vector<uint8_t> m_texels;  // width x height darkness bytes; empty when there is no map
  float m_alpha = 0.0f;           // 0..1, how much the darkness darkens
  float m_offsetX = 0.0f;         // map position = fraction x scale - offset
  float m_offsetY = 0.0f;
  float m_scaleX = 0.0f;
  float m_scaleY = 0.0f;
  int32_t m_width = 0;            // texels
  int32_t m_height = 0;
};
