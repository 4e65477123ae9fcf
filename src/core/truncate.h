// C's float-to-int truncation toward zero, saturated: coordinates from files and
// points far off the screen cannot overflow the conversion (or arrive as NaN);
// every value inside the int range converts exactly as a cast would.
#pragma once

#include <climits>

inline int kz8_trunc_to_int(float v) {
  if (v != v) return INT_MIN;
  if (v >= 2147483520.0f) return INT_MAX;   // the largest float below 2^31
  if (v <= -2147483520.0f) return INT_MIN;
  return static_cast<int>(v);
}
