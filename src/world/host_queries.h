// The world's answers to the script interpreter's questions about walking
// characters, the camera, the speech history and the music (the opcodes
// if_route_target_within_poly, SC_IF_MEGA, SC_WAIT_CAMERA_SCROLL,
// SC_WAIT_CAMERA, SC_IF_LOOKED and its kin, SC_IF_LOCAL and
// SC_IF_MUSIC_PLAYING). The world's script host answers its questions through
// these. Objects are found by the hash of their name in the current location.
// Main thread only.
#pragma once

#include <cstdint>

// In walking mode (a mega set shown); false for a missing object.
bool kz8_host_object_is_mega(const char* name);
// The target of the object's last queued route (world units); false for a
// missing object.
bool kz8_host_object_route_target(const char* name, float* x, float* y);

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
