// The calls an object makes into parts of the game that sit above the world
// (scene runners, the in-game interface, speech, talking heads). Each is one
// function pointer that the owning subsystem fills when it exists; a null
// entry does nothing, and a question answers false.
#pragma once

#include <cstdint>

class GameObject;

struct ObjectSeams {
  // Scene runners: whether the scene manager is stepping its runners, and the
  // current runner taking an object that is given an action.
  bool (*runningSceneStep)() = nullptr;
  void (*addObjectToCurrentScene)(const char* name) = nullptr;
  // In-game interface: input off (action "input off"), and the camera-drag
  // reference point cleared when an animation starts playing.
  void (*disableUi)() = nullptr;
  void (*clearCameraDragPoint)() = nullptr;
};

// The one table; never null.
ObjectSeams& kz8_object_seams();
