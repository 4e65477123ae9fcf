// The calls an object makes into parts of the game that sit above the world
// (scene runners, the in-game interface, speech, talking heads). Each is one
// function pointer that the owning subsystem fills when it exists; a null
// entry does nothing, and a question answers false.
#pragma once

#include <cstdint>

class GameObject;
class Mega;
struct GameObjectAction;

struct ObjectSeams {
  // Scene runners: whether the scene manager is stepping its runners, and the
  // current runner taking an object that is given an action.
  bool (*runningSceneStep)() = nullptr;
  void (*addObjectToCurrentScene)(const char* name) = nullptr;
  // In-game interface: input off (action "input off"), and the camera-drag
  // reference point cleared when an animation starts playing.
  void (*disableUi)() = nullptr;
  void (*clearCameraDragPoint)() = nullptr;
  // Speech: the time-out check of a timed line, run before each step, and the
  // steps of the speech action kinds 7 to 12.
  void (*checkSpeechTimeout)(GameObject* object) = nullptr;
  void (*speechActionStep)(GameObject* object, GameObjectAction* action) = nullptr;
  // Talking heads of walking characters.
  void (*startTalking)(Mega* mega, GameObjectAction* action) = nullptr;
  void (*updateTalking)(Mega* mega, GameObjectAction* action) = nullptr;
};

// The one table; never null.
ObjectSeams& kz8_object_seams();
