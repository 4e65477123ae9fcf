// Small helpers of the video library (see theora_util.h).
#include "video/theora_util.h"

#include <chrono>
#include <cstdio>
#include <thread>

std::string str(int i) {
  char s[32];
  // 32 bytes hold any int printed with "%d".
  snprintf(s, sizeof(s), "%d", i);
  return s;
}

std::string strf(float i) {
  char s[64];
  snprintf(s, sizeof(s), "%.3f", i);
  return s;
}

void _psleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Doubles from 1 until x is reached. For example, x = 100 gives 64 and then 128. A value of 0 or
// less gives 1.
int _nextPow2(int x) {
  int y = 1;
  while (y < x) y <<= 1;
  return y;
}
