// Where the achievement banners stand on the demo's data, for the tests that
// check their rows.
#pragma once

namespace kz8test {

inline constexpr int ICON_HEIGHT = 64;                 // the demo's achievement icons
inline constexpr float ICON_ROW = 1.1f * ICON_HEIGHT;  // a banner's row

}  // namespace kz8test
