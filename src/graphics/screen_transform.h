// Setting the world-to-screen transform (g_screenScaleX and its kin, stored by
// the platform layer because its sprite drawing reads them). The display set-up
// calls both whenever the render size changes. Main thread only.
#pragma once

#include "system/screen_scale.h"

void setGraphicsScale(float x, float y);
// A negative offset is stored as 0.
void setGraphicsOffset(float x, float y);

// The transform and its inverse, for one coordinate.
inline float kz8_world_to_screen_x(float x) { return x * g_screenScaleX + g_screenOffsetX; }
inline float kz8_world_to_screen_y(float y) { return y * g_screenScaleY + g_screenOffsetY; }
inline float kz8_screen_to_world_x(float x) { return (x - g_screenOffsetX) / g_screenScaleX; }
inline float kz8_screen_to_world_y(float y) { return (y - g_screenOffsetY) / g_screenScaleY; }
