// A pixel read back from a screenshot, opaque: the screen tests compare colours
// without alpha.
#pragma once

namespace kz8test {

struct Rgb {
  int r, g, b;
};

}  // namespace kz8test
