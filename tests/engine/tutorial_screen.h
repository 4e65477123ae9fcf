// What the tutorial shows, for the tests that play it: the lines on its
// screen and the texts they should read.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace kz8test {

// The texts of the lines on the tutorial screen, in order (none without an
// interface).
std::vector<std::string> tutorialLines();

// The texts of the text keys, in order.
std::vector<std::string> textsOf(std::initializer_list<const char*> keys);

}  // namespace kz8test
