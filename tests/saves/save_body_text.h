// The text of a saved game's body around the given children: the XML
// declaration and the root element, as the game writes them.
#pragma once

#include <string>

namespace kz8test {

inline std::string body(const std::string& children) {
  return "<?xml version=\"1.0\" ?>\n<tl3_save_game>\n" + children + "</tl3_save_game>\n";
}

}  // namespace kz8test
