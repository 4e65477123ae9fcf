// The location's shadow map (see shadow_map.h): ".sdw" loading with every size
// checked against the file, clamped bilinear sampling and the brightness.
#include "world/shadow_map.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/data_manager.h"
#include "core/log.h"
#include "core/util.h"

namespace {

int32_t readInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

float readFloat32(const uint8_t* p) {
  uint32_t bits = static_cast<uint32_t>(readInt32(p));
  float value;
  memcpy(&value, &bits, sizeof(value));
  return value;
}


// A map position, made safe to truncate: NaN reads as 0, and anything further
// than one texel outside the map is pulled in to there, which samples the same
// edge texels.
float clampPosition(float g, int32_t size) {
  if (std::isnan(g)) return 0.0f;
  return std::clamp(g, -2.0f, static_cast<float>(size) + 1.0f);
}

}  // namespace

void ShadowMap::clear() {
  m_texels.clear();
  m_texels.shrink_to_fit();
  m_alpha = 0.0f;
  m_offsetX = m_offsetY = 0.0f;
  m_scaleX = m_scaleY = 0.0f;
  m_width = m_height = 0;
}

void ShadowMap::load(const char* path, float alpha) {
  clear();
  if (alpha == 0.0f) return;
  size_t size = 0;
  FileBuffer file(DataManager::loadFile(path, &size));
  if (!file) return;
  read(reinterpret_cast<const uint8_t*>(file.get()), size, path, alpha);
}

void ShadowMap::read(const uint8_t* bytes, size_t size, const char* name, float alpha) {
  clear();
  if (alpha == 0.0f) return;
  // A size field that cannot describe this file means it is damaged, and
  // drawing on from it would read past its data. Like a file of another kind,
  // it leaves the location without a shadow map (objects are drawn unshaded).
  if (size < SHADOW_MAP_HEADER_BYTES) return;
  // Another kind of file leaves the location without a shadow map.
  if (memcmp(bytes, SHADOW_MAP_MAGIC, sizeof(SHADOW_MAP_MAGIC)) != 0 || readInt32(bytes + 4) != SHADOW_MAP_VERSION) return;

  const int64_t packedSize = readInt32(bytes + 8);
  const int64_t unpackedSize = readInt32(bytes + 12);
  if (packedSize < static_cast<int64_t>(SHADOW_MAP_MIN_PACKED_BYTES)) return;
  if (packedSize > static_cast<int64_t>(size - SHADOW_MAP_HEADER_BYTES)) return;
  if (unpackedSize < static_cast<int64_t>(SHADOW_MAP_DATA_HEADER_BYTES)) return;
  if (unpackedSize > packedSize * SHADOW_MAP_MAX_INFLATE_RATIO) return;

  std::vector<uint8_t> data(static_cast<size_t>(unpackedSize));
  uint32_t produced = static_cast<uint32_t>(unpackedSize);
  int result = kz8_uncompress(data.data(), &produced, bytes + SHADOW_MAP_HEADER_BYTES,
                              static_cast<uint32_t>(packedSize));
  // Data that does not unpack to its stated size leaves the map empty.
  if (result != Z_OK || produced != static_cast<uint32_t>(unpackedSize)) return;

  const int64_t width = readInt32(data.data() + 16);
  const int64_t height = readInt32(data.data() + 20);
  if (width <= 0 || height <= 0) return;
  if (static_cast<int64_t>(SHADOW_MAP_DATA_HEADER_BYTES) + width * height > unpackedSize) return;

  m_offsetX = readFloat32(data.data());
  m_offsetY = readFloat32(data.data() + 4);
  m_scaleX = readFloat32(data.data() + 8);
  m_scaleY = readFloat32(data.data() + 12);
  m_width = static_cast<int32_t>(width);
  m_height = static_cast<int32_t>(height);
  const uint8_t* texels = data.data() + SHADOW_MAP_DATA_HEADER_BYTES;
  m_texels.assign(texels, texels + width * height);
  m_alpha = alpha;
}

uint8_t ShadowMap::texel(int64_t i, int64_t j) const {
  i = std::clamp<int64_t>(i, 0, m_width - 1);
  j = std::clamp<int64_t>(j, 0, m_height - 1);
  return m_texels[static_cast<size_t>(j * m_width + i)];
}

float ShadowMap::sample(float u, float v) const {
  if (empty()) return 0.0f;
  const float gx = clampPosition(u * m_scaleX - m_offsetX, m_width);
  const float gy = clampPosition(v * m_scaleY - m_offsetY, m_height);
  // Truncation toward zero, as the map was made for: just left of (above) the
  // map the fraction is negative and the blend reaches past the edge texel.
  const int64_t i = static_cast<int64_t>(gx);
  const int64_t j = static_cast<int64_t>(gy);
  const float fx = gx - static_cast<float>(i);
  const float fy = gy - static_cast<float>(j);
  const float t00 = texel(i, j) / 255.0f;
  const float t10 = texel(i + 1, j) / 255.0f;
  const float t01 = texel(i, j + 1) / 255.0f;
  const float t11 = texel(i + 1, j + 1) / 255.0f;
  return t00 * (1.0f - fx) * (1.0f - fy) + t10 * fx * (1.0f - fy) + t01 * (1.0f - fx) * fy + t11 * fx * fy;
}

uint8_t ShadowMap::brightness(float x, float y, float backgroundWidth, float backgroundHeight) const {
  if (empty()) return 255;
  const float value = (1.0f - sample(x / backgroundWidth, y / backgroundHeight) * m_alpha) * 255.0f;
  // The blend can reach past the edge texels (see sample), and a byte must not wrap.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<uint8_t>(value);
}
