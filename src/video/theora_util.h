// Small helpers of the video library: number texts, sleeping and powers of two.
#pragma once

#include <string>

std::string str(int i);     // "%d"
std::string strf(float i);  // "%.3f"
void _psleep(int milliseconds);
// The smallest power of two not below x; 1 for 0 and 1.
int _nextPow2(int x);
