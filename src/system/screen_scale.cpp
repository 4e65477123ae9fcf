// Storage of the world-to-screen transform (see screen_transform.h).
#include "system/screen_scale.h"

float g_screenScaleX = 1.0f;
float g_screenScaleY = 1.0f;
float g_screenOffsetX = 0.0f;
float g_screenOffsetY = 0.0f;
