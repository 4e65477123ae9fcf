// The kinds of object actions: one numbering shared by the object action
// queue, the script functions that queue actions, the in-game interface and
// speech. The values are fixed (scripts and the interface use the numbers).
#pragma once

enum ActionKind {
  ACTION_NONE = 0,                    // an advanced entry: nothing
  ACTION_START = 1,                   // the reset behaviour: on to the next entry
  ACTION_STAND = 2,                   // a walking character's stand
  ACTION_HOLD = 3,                    // rest until the scene ends
  ACTION_PAUSE = 4,                   // ints[0] steps, plus one
  ACTION_LOOP_ANIMATION = 5,
  ACTION_TIMED_PAUSE = 6,             // ints[0] = end time, game ms
  ACTION_SPEAK = 7,
  ACTION_VOICEOVER = 8,
  ACTION_ANNOUNCE = 9,
  ACTION_TALKOVER = 10,
  ACTION_OUT_OF_VIEW_SPEECH = 11,
  ACTION_GESTURE = 12,
  ACTION_INPUT_OFF = 13,
  ACTION_PLAY_ANIMATION = 14,
  ACTION_PLAY_REVERSE_ANIMATION = 15,
  ACTION_DIE = 16,
  ACTION_RENDERING_OFF = 17,
  ACTION_RENDERING_ON = 18,
  ACTION_FIRST_FRAME = 19,
  ACTION_PLAY_SFX = 20,
  ACTION_STOP_SFX = 21,
  ACTION_PLAY_MUSIC = 22,
  ACTION_STOP_MUSIC = 23,
  ACTION_CHANGE_Y_SORT = 24,
  ACTION_TIMED_ANIMATION = 25,        // ints[0] = ms per frame, ints[1] = next frame time
  ACTION_RESTART = 26,
  ACTION_LOGIC_SCRIPT = 27,
  ACTION_GLOBAL_LOGIC_SCRIPT = 28,
  ACTION_CHANGE_LOCATION = 29,
  ACTION_CHANGE_LOCATION_NO_RETURN = 30,
  ACTION_RETURN_LOCATION = 31,
  ACTION_FADE_TO_BLACK = 32,
  ACTION_WAIT_FOR_BLACK = 33,
  ACTION_WAIT_FOR_FADE_END = 34,
  ACTION_ROUTE = 35,
  ACTION_TURN_TO_DIRECTION = 36,
  ACTION_TURN_TO_OBJECT = 37,
  ACTION_FACE_WALK_POINT = 38,
  ACTION_FACE_COORD = 39,
  ACTION_TELEPORT_TO_WALK_POINT = 40,
  ACTION_TELEPORT = 41,
  ACTION_NEAREST_NICE_POSE = 42,
  ACTION_PLAYER_WALKING_OFF = 43,
  ACTION_PLAYER_WALKING_ON = 44,
  ACTION_GENERIC_ANIMATION = 45,
  ACTION_REVERSE_GENERIC_ANIMATION = 46,
  ACTION_RESET_TO_STAND = 47,
  ACTION_POSE = 48,
  ACTION_SET_DIRECTION = 49,
  ACTION_STOP_CAMERA_DRAG = 50,
  ACTION_SCALING_OFF = 51,
  ACTION_SCALING_ON = 52,
  ACTION_WALK_OFF = 53,
  NUM_ACTION_KINDS = 54,
};
