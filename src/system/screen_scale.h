// The world-to-screen transform shared by drawing and hit tests everywhere:
// screen = world x scale + offset, world = (screen - offset) / scale. World
// units are the 1920 x 1080 reference space. The display set-up sets the scales
// to the render size / (1920, 1080) and the offsets to 0. Defined here because
// the platform's sprite drawing reads them; the graphics code sets them.
#pragma once

extern float g_screenScaleX;   // 1.0 until set
extern float g_screenScaleY;
extern float g_screenOffsetX;  // 0.0 until set
extern float g_screenOffsetY;
