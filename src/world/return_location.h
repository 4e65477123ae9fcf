// Going back to the location the player came from (the script function
// "return_location"): the screen fades to black, the running scene waits until
// the location change ends it, and an object of the location carries the
// action that pops the location stack once the screen is black.
// Main thread only.
#pragma once

// The caller ("return_location") has already dropped the entries it was asked
// to and switched input off. An empty location stack is a script error; a
// location without a live object is fatal.
void returnToPreviousLocation();
