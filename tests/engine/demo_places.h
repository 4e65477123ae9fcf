// The demo's locations that the engine tests visit, by their scene names.
#pragma once

namespace kz8test {

inline constexpr const char* HALL = "scene_01_gallery_interior";
inline constexpr const char* ARCHIVE = "scene_02_archive";
inline constexpr const char* CLOSEUP = "scene_00_map_velmo_closeup";
inline constexpr const char* TELEGRAM = "scene_02_telegram_closeup";  // the cipher is played over it
inline constexpr const char* ROOF = "scene_03_observatory_roof";
inline constexpr const char* TUTORIAL = "tutorial_mouse_1";

}  // namespace kz8test
