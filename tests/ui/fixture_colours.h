// Colours that more than one drawn-for-real test reads back.
#pragma once

#include "ui_gl_fixture.h"

namespace kz8test {

inline const Rgb BLACK = {0, 0, 0};
inline const Rgb MISSING = {0x28, 0x80, 0xC8};  // the inventory fixture's "missing_icon"

}  // namespace kz8test
