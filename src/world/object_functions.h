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
// What they ask of the in-game interface goes through the world's events
// (world_events.h); without an interface "player_route_to_mouse" and
// "player_face_interact_object" do nothing. Main thread only.
#pragma once

// Installs the effects of every function for objects and characters.
void kz8_install_object_functions();
