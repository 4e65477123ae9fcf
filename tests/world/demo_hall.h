// The demo game's Gallery Hall in the built demo data: its location name and
// the folder of its description and object definitions.
#pragma once

#include <string>

namespace kz8test {

inline const char* const HALL = "scene_01_gallery_interior";
inline const std::string HALL_FOLDER = std::string("locations/") + HALL + "/";

}  // namespace kz8test
