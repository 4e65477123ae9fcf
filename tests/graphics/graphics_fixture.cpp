/*
 * Writes minimal PNG files by hand with zlib, keeps a temporary data folder whose stage/ directory
 * is packed into a "graphics" archive and mounted, and wraps the data tool's stream builder and a
 * byte reader. writePng emits the PNG signature and then the IHDR, IDAT and IEND chunks through
 * chunk(), which frames each one with a big-endian length and a CRC. GraphicsData creates stage/
 * and work/ when built. remount() must follow every file added to stage/, and the destructor shuts
 * the data manager down and points the data folder back at "./".
 */
#include "graphics/graphics_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "core/data_manager.h"
#include "core/folders.h"

namespace kz8test {

namespace {

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The CRC covers the four type bytes and the data but not the length, so start marks the position
// just after the length.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  putBig32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBig32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

void writePng(const std::string& path, const TestImage& image) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putBig32(header, image.width);
  putBig32(header, image.height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
  chunk(out, "IHDR", header);
  std::vector<uint8_t> raw;
  for (int y = 0; y < image.height; ++y) {
    // Each scanline begins with a filter-type byte, so a 5-pixel row takes 1 + 5 x 4 = 21 raw
    // bytes.
    raw.push_back(0);  // no filter
    for (int x = 0; x < image.width; ++x) {
      const Rgba& p = image.pixels[size_t(y) * image.width + x];
      raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
    }
  }
  // compressBound gives the worst case, compress lowers size to the real length, and the resize
  // drops the unused tail before IDAT is written.
  uLongf size = compressBound(raw.size());
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), raw.size());
  packed.resize(size);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  writeFile(path, out);
}

GraphicsData::GraphicsData() {
  std::filesystem::create_directories(stage());
  std::filesystem::create_directories(work());
}

GraphicsData::~GraphicsData() {
  DataManager::shutdown();
  setDataFolder("./");
}

void GraphicsData::remount() {
  packArchive(m_dir.path() + "graphics.kz8a", stage());
  setDataFolder(m_dir.path());
  DataManager::init();
}

void buildStream(const std::string& description, const std::string& out) {
  CommandResult result = runTool({"anim", "stream", description, out});
  ASSERT_EQ(result.status, 0) << result.output;
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::string text = readFile(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace kz8test
