// Writing "RTEX" texture files (format in system/texture_file.h) from pixels,
// for the data tool's image-producing commands.
#pragma once

#include <cstdint>
#include <string>

#include "tool_io.h"

// width x height pixels of bytesPerPixel (3 or 4) bytes, top row first.
Bytes tool_rtex_bytes(int width, int height, int bytesPerPixel, const uint8_t* pixels);
bool tool_write_rtex(const std::string& path, int width, int height, int bytesPerPixel, const uint8_t* pixels);
