// "RTEX" texture files (extension ".tex"): a 24-byte little-endian header and
// the pixel rows, top row first, tightly packed, as zlib-wrapped deflate data.
//
//   0  magic "RTEX"       12  height
//   4  bytes per pixel    16  unpacked size (width x height x bytes per pixel)
//   8  width              20  packed size, then the packed bytes
//
// The reader checks every field before it trusts it; the data tool's writer
// (kz8-data texture) shares these constants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

constexpr char TEXTURE_FILE_MAGIC[4] = {'R', 'T', 'E', 'X'};
constexpr size_t TEXTURE_FILE_HEADER_SIZE = 24;

// Leaves the bytes of a resized buffer as they come: the reader inflates over
// every one of them, and filling them with zeros first is a pass over the
// whole image for nothing.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};
using PixelBytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

struct TextureImage {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 0;  // 3 (RGB) or 4 (RGBA)
  PixelBytes pixels;      // width x height x bytes per pixel, top row first
};

// Reads an "RTEX" file image. Anything wrong (magic, bytes per pixel other than
// 3 or 4, sizes that do not match, data that does not inflate to exactly the
// unpacked size, a file shorter than its header says) is the fatal error
// "INVALID TEXTURE! (<name>)".
TextureImage kz8_read_texture_file(const void* data, size_t size, const char* name);
