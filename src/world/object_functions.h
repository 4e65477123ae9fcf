// The script functions for objects and characters: playing, looping and
// freezing animations, pauses, hiding, hotspots, resets, and the walking
// characters' walks, turns, poses, body animations and teleports. Almost every
// one queues actions on an object, so that a script lays down a sequence that
// the object then plays out step by step; a few act at once.
//
// The function table has checked each call's count and context before an
// effect runs. The logic forms act on the script's own object (the location's
// current object), which a scene script does not have: there those forms do
// nothing. Objects named by a parameter are found by the parameter's hash.
// Main thread only.
#pragma once

class GameObject;
struct WorldPoint;

// What these functions ask of the in-game interface. The interface fills the
// entries when it exists; until then there is no interface, and the functions
// that need one ("player_route_to_mouse", "player_face_interact_object") do
// nothing.
struct ObjectFunctionUiSeams {
  // The pointer in world units; false when there is none.
  bool (*mouseWorldPosition)(WorldPoint* point) = nullptr;
  // The object the player last clicked; null for none.
  GameObject* (*clickedObject)() = nullptr;
  // The inventory button shows the new player's inventory ("change_player").
  void (*updateInventoryButton)() = nullptr;
};

// The one table; never null.
ObjectFunctionUiSeams& kz8_object_function_ui_seams();

// Installs the effects of every function for objects and characters.
void kz8_install_object_functions();
