// The script functions that move the game between locations, drive the
// camera, switch lights and shadow maps, change background layers and the walk
// grid, drop objects the player lifted with the mouse, and fade the screen.
// The function table has checked each call's count and context before an
// effect runs; objects named by a parameter are found by its hash in the
// current location.
//
// What they ask of the in-game interface goes through seams: input off through
// the objects' seam (object_seams.h), the rest through LocationUiSeam below.
// Until the interface fills them there is no interface: change_location reads
// the reopen-inventory flag as clear and the three drop functions do nothing.
// Main thread only.
#pragma once

#include <cstdint>

struct LiftDrag;

// The interface's answers these functions need beyond the game's UI seam.
struct LocationUiSeam {
  // The flag that reopens the carried inventory when the current scene ends.
  bool (*reopenInventory)() = nullptr;
  // UI::dropLiftedObject: the lifted object moves to where the pointer left it.
  void (*dropLiftedObject)() = nullptr;
  // The lifted-object index (any value that is no object slot when none is
  // lifted), with the pointer and the point it grips the object by.
  int32_t (*liftedObject)(LiftDrag* drag) = nullptr;
};

// The one table; never null.
LocationUiSeam& kz8_location_ui_seam();

// Installs the effects of the location, camera, light and screen-effect functions.
void kz8_install_location_functions();
