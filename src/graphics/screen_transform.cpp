/*
 * Stores the scale and offset that the header's inline transforms read.
 */
#include "graphics/screen_transform.h"

void setGraphicsScale(float x, float y) {
  g_screenScaleX = x;
  g_screenScaleY = y;
}

void setGraphicsOffset(float x, float y) {
  g_screenOffsetX = x < 0.0f ? 0.0f : x;
  g_screenOffsetY = y < 0.0f ? 0.0f : y;
}
