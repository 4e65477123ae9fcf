// The world's answers to the script interpreter's questions, which it asks
// directly: the calling context's object, the location's name, its objects and
// walking characters (found by the hash of their name), its walk areas and map
// zone, the camera, the speech history and the music (the opcodes wait_for,
// if_within and its kin, if_location, SC_IF_MEGA, if_map_cell,
// SC_WAIT_CAMERA(_SCROLL), SC_IF_LOOKED and its kin, SC_IF_LOCAL and
// SC_IF_MUSIC_PLAYING, and the prefix of a script error). The scene runners'
// answers are in script/scene_manager.h. Main thread only.
#pragma once

#include <cstdint>

// The location's current object: the script's own object in a logic script;
// "None" without one (or without a location).
const char* kz8_host_current_object_name();
// The location's name; fatal without a location.
const char* kz8_host_location_name();

// Objects of the current location; false without a location or for a missing
// object.
bool kz8_host_object_exists(const char* name);
// The object in a slot of the location is called name (the interface names
// objects by slot); false without a location or for a slot that is no object.
bool kz8_host_slot_is_named(int32_t slot, const char* name);
bool kz8_host_object_is_holding(const char* name);  // GameObject::isHolding
bool kz8_host_object_position(const char* name, float* x, float* y);
// In walking mode (a mega set shown); false for a missing object.
bool kz8_host_object_is_mega(const char* name);
// The target of the object's last queued route (world units); false for a
// missing object.
bool kz8_host_object_route_target(const char* name, float* x, float* y);

// A world point in the location's walk area of that name; false for an
// unknown area. Fatal without a location.
bool kz8_host_point_in_walk_area(float x, float y, const char* area);
// A cell of the location's map zone holds an object; a cell outside the zone
// does not. Fatal without a location.
bool kz8_host_map_zone_cell_taken(int column, int row);

// Either scroll axis of the location's camera is moving.
bool kz8_host_camera_scrolling();
// The camera's look-at or zoom is easing.
bool kz8_host_camera_busy();

// The speech history's counts; the first two leave the times counted in the
// global "result".
int32_t kz8_host_speech_count_for_object(const char* kind, const char* object);
int32_t kz8_host_speech_count_for_key(const char* kind, const char* a, const char* b);
int32_t kz8_host_speech_count(const char* key);

// Game music is playing; false without an audio manager.
bool kz8_host_is_music_playing();
