// The frame length of the tests that run the game one logic step a frame.
#pragma once

#include <cstdint>

namespace kz8test {

inline constexpr uint32_t STEP = 34;  // ms: one logic step a frame

}  // namespace kz8test
