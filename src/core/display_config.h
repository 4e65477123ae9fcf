// The display sizes the platform works with. A display request (start-up, Alt+Return,
// the visual settings) fills only the six sizes.
#pragma once

#include <cstdint>

struct DisplayConfig {
  int32_t displayWidth = 1280;   // window pixels
  int32_t displayHeight = 720;
  int32_t logicalWidth = 1280;   // drawing coordinates, y downwards
  int32_t logicalHeight = 720;
  int32_t renderWidth = 1280;    // asset resolution ("graphics/%dx%d/")
  int32_t renderHeight = 720;
  bool fullscreen = false;
  int32_t monitor = 0;
};
