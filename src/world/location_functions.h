// The script functions that move the game between locations, drive the
// camera, switch lights and shadow maps, change background layers and the walk
// grid, drop objects the player lifted with the mouse, and fade the screen.
// The function table has checked each call's count and context before an
// effect runs; objects named by a parameter are found by its hash in the
// current location.
//
// What they ask of the in-game interface goes through the world's events
// (world_events.h). Without an interface change_location reads the
// reopen-inventory flag as clear and the three drop functions do nothing.
// Main thread only.
#pragma once

// Installs the effects of the location, camera, light and screen-effect functions.
void kz8_install_location_functions();
