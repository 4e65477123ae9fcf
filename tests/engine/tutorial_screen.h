// What the tutorial shows, for the tests that play it: the lines on its
// screen and the texts they should read, its step, and when its inventory
// takes clicks.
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

// A clicked Continue button left on the tutorial screen, greyed, as though
// the tutorial had stopped working.
bool greyedContinueShows();

// The tutorial's step, as its scripts keep it in the global "tut_step".
int tutStep();

// The carried inventory is open and takes clicks, with no scene running.
bool inventoryReady();

}  // namespace kz8test
