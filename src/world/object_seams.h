// The calls an object makes into the in-game interface, which sits above the
// world. Each is one function pointer that the interface fills when it exists;
// a null entry does nothing.
#pragma once

#include <cstdint>

class GameObject;

struct ObjectSeams {
  // In-game interface: input off (action "input off"), and the camera-drag
  // reference point cleared when an animation starts playing.
  void (*disableUi)() = nullptr;
  void (*clearCameraDragPoint)() = nullptr;
};

// The one table; never null.
ObjectSeams& kz8_object_seams();
