// The table of the 136 script functions: their order (slot = row in the
// standard function list) and, for every one, a call with a count it does not
// take and a call in a context it does not allow, with the exact message. A
// function that takes any count is called with five parameters and must get
// past its checks to its effect (a stand-in for an effect that the world
// installs; the world's tests run the real one).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "script/script_functions.h"
#include "world/game_record.h"
#include "script_test_support.h"

namespace kz8test {
namespace {

// The expected name of each slot. A slot is the number a call carries in the script, so slot 4 is
// "ui_on", matching the raw call built with .word in the call tests. The array is sized
// NUM_BUILTIN_FUNCTIONS, so too few names would leave null entries at the end, and those fail the
// STREQ check.
const char* const NAMES[NUM_BUILTIN_FUNCTIONS] = {
    "pause", "scene_wait", "loop", "ui_off", "ui_on", "set_hotspot_poly_not_live", "change_location",
    "first_frame", "start_scene_now", "time_pause", "teleport", "player_route_to_mouse",
    "mega_face_object_hotspot", "mega_face_direction", "speak", "speak_wait", "add_to_inv", "reset_action_queue",
    "route_to", "new_custom_speech_menu", "subject", "start_custom_speech_menu", "end_game", "play_music",
    "stop_music", "last_frame", "player_walking_off", "player_walking_on", "play_animation", "generic_mega_anim",
    "reset_mega_to_stand", "die", "play_reverse_animation", "rendering_off", "remove_hotspot", "add_hotspot",
    "play_sfx", "scene_waits_for", "change_y_sort", "play_timed_animation", "restart_object",
    "complete_achievement", "set_achievement_percent", "remove_from_inv", "end_speech_menu", "gosub_global_scene",
    "cull_subject", "un_grey", "add_phone_number", "voiceover_wait", "unblock_grid", "block_grid",
    "gosub_local_scene", "change_player", "mega_to_nearest_nice_pose", "reset_logic_script", "refresh_hotspot",
    "mega_set_pose", "new_custom_speech_menu_with_exit", "set_hotspot_poly_live", "dismiss_inventory",
    "background_layer_exchange", "restart_object_logic", "return_location", "save_mega_positions",
    "add_all_inv_to_speech_menu", "camera_follow", "camera_look_at", "camera_zoom", "camera_lock", "lift_drop",
    "check_all_aligned", "set_y_sort_timer", "auto_save", "exit_wait", "timed_scene_waits_for", "scene_time_wait",
    "sfx_announce", "talkover", "scene_waits_for_talk", "standard_scene_zoom", "mega_scene_zoom",
    "scene_zoom_release", "lift_zone_drop", "fade_down", "fade_up", "mega_face_point", "mega_teleport_point",
    "exclude_mega_position", "unstacked_talkover", "take_postcard", "allow_inv_cue", "hide_ui_button",
    "post_tutorial_ui_mode_pop", "prologue", "init_encrypt", "oov_wait", "end_encrypt",
    "change_location_no_return", "set_speech_position_bias", "stop_sfx", "add_back_button", "remove_back_button",
    "debug_announce", "play_movie", "scaling_off", "scaling_on", "add_exit_button", "scene_waits_for_player",
    "set_interact_object", "kill_other_scene", "set_mega_scaling_zone", "mega_face_random_direction",
    "mega_route_random", "set_speechbox_coord", "set_speechbox_tail", "map_zone_drop", "reverse_generic_mega_anim",
    "rendering_on", "player_face_interact_object", "mega_face_coord", "set_local", "pop_mega_positions",
    "leave_scene", "init_cuneform", "stop_walk_hands", "start_telescope_mode", "finish_and_wait", "gesture",
    "next_speech_line_fast", "close_inv", "light_switch", "auto_tails", "reset_lineovers",
    "tutorial_continue_button", "tutorial_mode"};

// Checks both tables row by row, the handler table g_scriptFunctions and the info table
// g_scriptFunctionInfo, so that their names agree with each other and with NAMES. A null handler
// stops the test at once.
TEST(ScriptFunctionTable, HoldsTheFunctionsInSlotOrder) {
  for (int row = 0; row < NUM_BUILTIN_FUNCTIONS; row++) {
    ASSERT_NE(g_scriptFunctions[row].handler, nullptr) << row;
    EXPECT_STREQ(g_scriptFunctions[row].name, NAMES[row]) << row;
    EXPECT_STREQ(g_scriptFunctionInfo[row].name, NAMES[row]) << row;
  }
  // The handler table has one more row, at NUM_BUILTIN_FUNCTIONS, whose null handler marks its
  // end.
  EXPECT_EQ(g_scriptFunctions[NUM_BUILTIN_FUNCTIONS].handler, nullptr);
}

enum Kind { COUNT, CONTEXT, ANY_COUNT, REACHES_EFFECT };
// Short names so that the context column of the table below reads as S or L.
const bool S = true, L = false;  // called in a scene or in a logic script

// One row of the table. Apart from the prefix, the message is the whole text of the fatal error,
// matched against the process's error output.
struct Case {
  Kind kind;
  const char* function;
  bool scene;
  const char* args;     // kasm call parameters
  // Null for the ANY_COUNT functions that complete (ui_on, stop_walk_hands) and for every
  // REACHES_EFFECT case, whose message is never read.
  const char* message;  // after the prefix; null: the call succeeds
};

// clang-format off
const Case CASES[] = {
    {COUNT, "pause", L, "1 2 3", "#pause wrong param count, needs 1 or 2"},
    {CONTEXT, "pause", S, "5", "Using #pause[5] in a scene - you must specify an object"},
    {CONTEXT, "pause", L, "\"o\" 5", "Using #pause with 2 params has to be in a scene"},
    {COUNT, "scene_wait", L, "", "#scene_wait wrong param count"},
    {COUNT, "loop", S, "\"o\" \"a\" \"b\" \"c\"", "#loop wrong param count"},
    {CONTEXT, "loop", S, "\"a\"", "Using #loop[a] in a scene - you must specify an object"},
    {CONTEXT, "loop", L, "\"o\" \"a\"", "Using #loop[o,a] in a logic script!"},
    {ANY_COUNT, "ui_off", L, "1 2 3 4 5", "#ui_off is not available in this build"},
    {ANY_COUNT, "ui_on", S, "1 2 3 4 5", nullptr},
    {COUNT, "set_hotspot_poly_not_live", L, "\"o\"", "#set_poly_mouse_area_not_live wrong param count, needs [object, area]"},
    {COUNT, "change_location", S, "", "#change_location wrong param count 0"},
    {CONTEXT, "change_location", L, "\"x\"", "Using #change_location[x] in a logic script!"},
    {COUNT, "first_frame", S, "\"o\" \"a\" \"b\" \"c\"", "#first_frame wrong param count"},
    {CONTEXT, "first_frame", S, "\"a\"", "Using #first_frame[a] in a scene - you must specify an object"},
    {CONTEXT, "first_frame", L, "\"o\" \"a\"", "Using #first_frame[o,a] in a logic script!"},
    {COUNT, "start_scene_now", S, "\"a\" \"b\"", "#start_scene_now wrong param count - just 1 please"},
    {CONTEXT, "start_scene_now", L, "\"o\"", "Using #start_scene_now[o] in a logic script - scene only"},
    {COUNT, "time_pause", S, "1", "#time_pause wrong param count"},
    {COUNT, "time_pause", L, "1 2 3", "#time_pause wrong param count"},
    {COUNT, "teleport", L, "", "#teleport wrong parameter count 0"},
    {COUNT, "teleport", L, "5", "#teleport wrong parameter count 1"},
    {COUNT, "teleport", S, "\"o\"", "#teleport wrong parameter count 1"},
    {CONTEXT, "teleport", L, "\"o\" 1", "Using #teleport[o] in a logic script!"},
    {CONTEXT, "teleport", L, "\"o\" 1 2 \"n\"", "Using #teleport[o] in a logic script!"},
    {COUNT, "player_route_to_mouse", L, "1", "#player_route_to_mouse wrong param count 1"},
    {COUNT, "mega_face_object_hotspot", L, "", "#mega_face_object_hotspot wrong parameter count 0"},
    {CONTEXT, "mega_face_object_hotspot", S, "\"t\"", "Using #mega_face_object_hotspot[t] in a scene - you must specify an object"},
    {CONTEXT, "mega_face_object_hotspot", L, "\"o\" \"t\"", "Using #mega_face_object_hotspot[o,t] in a logic script!"},
    {COUNT, "mega_face_direction", L, "", "#mega_face_direction wrong parameter count 0"},
    {CONTEXT, "mega_face_direction", S, "\"n\"", "Using #mega_face_direction[n] in a scene - you must specify an object"},
    {CONTEXT, "mega_face_direction", L, "\"o\" \"n\"", "Using #mega_face_direction[o,n] in a logic script!"},
    {COUNT, "speak", S, "", "#speak function invalid parameter count, expect: 2 (speaker, \"line\") or 3 (speaker, expression, \"line\") or 4 (speaker, expression, gesture, \"line\")"},
    {CONTEXT, "speak", L, "", "#speak functions can only be used in a scene script"},  // the context first
    // One parameter has no text to speak: the count error, as the message asks for two to four.
    {COUNT, "speak", S, "\"a\"", "#speak function invalid parameter count, expect: 2 (speaker, \"line\") or 3 (speaker, expression, \"line\") or 4 (speaker, expression, gesture, \"line\")"},
    {COUNT, "speak_wait", S, "\"a\"", "#speak function invalid parameter count, expect: 2 (speaker, \"line\") or 3 (speaker, expression, \"line\") or 4 (speaker, expression, gesture, \"line\")"},
    {COUNT, "speak_wait", S, "1 2 3 4 5", "#speak function invalid parameter count, expect: 2 (speaker, \"line\") or 3 (speaker, expression, \"line\") or 4 (speaker, expression, gesture, \"line\")"},
    {CONTEXT, "speak_wait", L, "\"a\" \"b\"", "#speak functions can only be used in a scene script"},
    {COUNT, "add_to_inv", L, "\"a\"", "#add_to_inv wrong parameter count 1"},
    {COUNT, "reset_action_queue", L, "\"a\" \"b\"", "#reset_action_queue wrong param count - just 0 or 1 please"},
    {COUNT, "route_to", L, "\"a\" \"b\" \"c\"", "#route_to wrong param count 3 [a][b][c]"},
    {CONTEXT, "route_to", S, "\"p\"", "Using #route_to in a scene - you must specify an object"},
    {CONTEXT, "route_to", L, "\"o\" \"p\"", "Using #route_to[o in a logic script!"},
    {COUNT, "new_custom_speech_menu", L, "1 2", "#new_custom_speech_menu wrong parameter count 2"},
    {COUNT, "subject", L, "", "#subject wrong parameter count 0"},
    {COUNT, "start_custom_speech_menu", L, "1", "#start_custom_speech_menu wrong parameter count 1"},
    {COUNT, "end_game", S, "1 2", "#end_game wrong parameter count 2"},
    {CONTEXT, "end_game", L, "", "Using #end_game in a logic script!"},
    {COUNT, "play_music", L, "\"t\" 1", "#play_music wrong parameter count 2 - 3 or 4"},
    {COUNT, "stop_music", L, "1 2", "#stop_music wrong parameter count 2, should be 0 or 1"},
    {CONTEXT, "last_frame", S, "\"o\"", "Using #last_frame[o] in a scene - you must specify an object"},
    {COUNT, "last_frame", L, "", "#last_frame wrong param count"},
    {CONTEXT, "last_frame", L, "\"o\" \"a\" \"b\"", "Using #last_frame[o,a] in a logic script!"},
    {REACHES_EFFECT, "player_walking_off", L, "1 2 3 4 5", nullptr},
    {REACHES_EFFECT, "player_walking_on", S, "1 2 3 4 5", nullptr},
    {COUNT, "play_animation", S, "\"o\" \"a\" \"b\" \"c\"", "#play_animation wrong param count"},
    {CONTEXT, "play_animation", S, "\"a\"", "Using #play_animation[a] in a scene - you must specify an object"},
    {CONTEXT, "play_animation", L, "\"o\" \"a\"", "Using #play_animation[o,a] in a logic script!"},
    {COUNT, "generic_mega_anim", S, "\"o\" \"a\" \"b\"", "#generic_mega_anim wrong param count"},
    {CONTEXT, "generic_mega_anim", S, "\"a\"", "Using #generic_mega_anim[a] in a scene - you must specify an object"},
    {CONTEXT, "generic_mega_anim", L, "\"o\" \"a\"", "Using #generic_mega_anim[o,a] in a logic script!"},
    {COUNT, "reset_mega_to_stand", L, "", "#reset_mega_to_stand wrong parameter count 0"},
    {COUNT, "die", L, "\"a\" \"b\"", "#die wrong parameter count - expects 0 or 1"},
    {COUNT, "play_reverse_animation", L, "1 2 3 4", "#play_reverse_animation wrong param count"},
    {CONTEXT, "play_reverse_animation", S, "\"a\"", "Using #play_reverse_animation[a] in a scene - you must specify an object"},
    {CONTEXT, "play_reverse_animation", L, "\"o\" \"a\" \"b\"", "Using #play_reverse_animation[o,a] in a logic script!"},
    {REACHES_EFFECT, "rendering_off", L, "1 2 3 4 5", nullptr},
    {REACHES_EFFECT, "remove_hotspot", L, "1 2 3 4 5", nullptr},
    {CONTEXT, "remove_hotspot", S, "", "Using #remove_hotspot[] in a scene - you must specify an object"},
    {REACHES_EFFECT, "add_hotspot", S, "1 2 3 4 5", nullptr},
    {CONTEXT, "add_hotspot", S, "", "Using #add_hotspot[] in a scene - you must specify an object"},
    {ANY_COUNT, "play_sfx", L, "1 2 3", "#play_sfx is not available in this build"},
    {COUNT, "scene_waits_for", S, "", "#scene_waits_for wrong parameter count 0"},
    {CONTEXT, "scene_waits_for", L, "\"o\"", "Using #scene_waits_for[o] in a logic script!"},
    {COUNT, "change_y_sort", S, "\"o\" 1 2 3", "#change_y_sort wrong param count"},
    {CONTEXT, "change_y_sort", S, "5", "Using #change_y_sort[5] in a scene - you must specify an object"},
    {CONTEXT, "change_y_sort", L, "\"o\" 1", "Using #change_y_sort[o] in a logic script!"},
    {COUNT, "play_timed_animation", S, "\"o\" \"a\" 1 \"b\" 2", "#play_timed_animation wrong param count"},
    {CONTEXT, "play_timed_animation", S, "\"a\" 1", "Using #play_timed_animation[a] in a scene - you must specify an object"},
    {CONTEXT, "play_timed_animation", L, "\"o\" \"a\" 1", "Using #play_timed_animation[o] in a logic script!"},
    {COUNT, "restart_object", S, "\"a\" \"b\"", "#restart_object wrong param count"},
    {CONTEXT, "restart_object", S, "", "Using #restart_object[] in a scene - you must specify an object"},
    {COUNT, "complete_achievement", L, "", "#complete_achievement wrong param count"},
    {COUNT, "set_achievement_percent", L, "\"a\"", "#set_achievement_percent wrong param count"},
    {COUNT, "remove_from_inv", L, "", "#remove_from_inv wrong parameter count 0"},
    {COUNT, "end_speech_menu", L, "1", "#end_speech_menu wrong parameter count 1"},
    {COUNT, "gosub_global_scene", L, "", "#gosub_global_scene wrong param count"},
    {COUNT, "cull_subject", L, "", "#cull_subject wrong param count"},
    {COUNT, "un_grey", L, "", "#un_grey wrong param count"},
    {COUNT, "add_phone_number", L, "\"a\"", "#add_phone_number wrong parameter count 1"},
    {COUNT, "voiceover_wait", S, "\"a\"", "#voiceover_wait wrong parameter count 1 should be speaker, text"},
    {CONTEXT, "voiceover_wait", L, "\"a\" \"b\"", "Using #voiceover_wait in a logic script!"},
    {COUNT, "unblock_grid", L, "1", "#unblock_grid wrong parameter count 1"},
    {COUNT, "block_grid", L, "1", "#block_grid wrong parameter count 1"},
    {COUNT, "gosub_local_scene", L, "", "#gosub_local_scene wrong param count, 1 or 2"},
    {COUNT, "change_player", S, "", "#change_player wrong parameter count 0"},
    {CONTEXT, "change_player", L, "\"o\"", "Using #change_player in a logic script!"},
    {COUNT, "mega_to_nearest_nice_pose", S, "\"a\" \"b\"", "#mega_to_nearest_nice_pose wrong param count"},
    {CONTEXT, "mega_to_nearest_nice_pose", S, "", "Using #mega_to_nearest_nice_pose[] in a scene - you must specify an object"},
    {COUNT, "reset_logic_script", L, "\"a\" \"b\"", "#reset_logic_script wrong parameter count 2"},
    {COUNT, "refresh_hotspot", L, "", "#refresh_hotspot wrong parameter count 0"},
    {COUNT, "mega_set_pose", L, "", "#mega_set_pose wrong parameter count 0"},
    {CONTEXT, "mega_set_pose", S, "\"p\"", "Using #mega_set_pose[] in a scene - you must specify an object"},
    {CONTEXT, "mega_set_pose", L, "\"o\" \"p\"", "Using #mega_set_pose[o] in a logic script!"},
    {COUNT, "new_custom_speech_menu_with_exit", L, "1 2", "#new_custom_speech_menu_with_exit wrong parameter count 2"},
    {COUNT, "set_hotspot_poly_live", L, "\"o\"", "#set_poly_mouse_area_live wrong param count, needs [object, area]"},
    {COUNT, "dismiss_inventory", L, "1", "#dismiss_inventory wrong parameter count 1 - should be none"},
    {COUNT, "background_layer_exchange", L, "\"a\"", "#functionBackgroundExchange wrong parameter count 1"},
    {COUNT, "restart_object_logic", S, "\"a\" \"b\"", "#restart_object_logic wrong param count"},
    {CONTEXT, "restart_object_logic", S, "", "Using #restart_object_logic[] in a scene - you must specify an object"},
    {COUNT, "return_location", S, "1 2", "#return_location wrong param count 2 should be 0 or 1"},
    {CONTEXT, "return_location", L, "", "Using #return_location[] in a logic script!"},
    {COUNT, "save_mega_positions", L, "1", "#save_mega_positions wrong parameter count 1"},
    {COUNT, "add_all_inv_to_speech_menu", L, "1", "#add_all_inv_to_speech_menu wrong param count"},
    {COUNT, "camera_follow", L, "\"a\" \"b\"", "#camera_follow[] expects either no parameters (for player) or one (for object)"},
    {COUNT, "camera_look_at", L, "", "#camera_look_at[] invalid parameter count, expect: 1 (object) or 3 (object, curve, duration) or 2 (x, y) or 4 (x, y, curve, duration)"},
    {COUNT, "camera_zoom", L, "1 2", "#camera_zoom[] invalid parameter count, expect: 1 (level) or 3 (level, curve, duration)"},
    {COUNT, "camera_lock", L, "", "#camera_lock[] expects either one or two parameters (mode plus optional coord/object)"},
    {COUNT, "lift_drop", L, "1", "#set_drop_coord[] expects zero or two parameters"},
    {COUNT, "check_all_aligned", L, "1", "#check_all_aligned[] expects zero parameters"},
    {COUNT, "set_y_sort_timer", L, "", "#set_y_sort_timer[] is now redundant, please use #change_y_sort[] instead with an additional third parameter for frame number (in next animation)"},
    {COUNT, "set_y_sort_timer", S, "\"o\" 1 2", "#set_y_sort_timer[] is now redundant, please use #change_y_sort[] instead with an additional third parameter for frame number (in next animation)"},
    {COUNT, "auto_save", L, "1", "#auto_save wrong parameter count 1, should be 0"},
    {COUNT, "exit_wait", S, "", "#exit_wait wrong parameter count 0"},
    {CONTEXT, "exit_wait", L, "\"o\"", "Using #exit_wait[o] in a logic script!"},
    {COUNT, "timed_scene_waits_for", S, "\"o\"", "#timer_scene_waits_for wrong parameter count 1 - should be [object, miliseconds]"},
    {CONTEXT, "timed_scene_waits_for", L, "\"o\" 5", "Using #timer_scene_waits_for[o] in a logic script!"},
    {COUNT, "scene_time_wait", S, "", "#scene_waits_for_time wrong parameter count 0 - [miliseconds]"},
    {CONTEXT, "scene_time_wait", L, "500", "Using #scene_waits_for_time[500] in a logic script!"},
    {COUNT, "sfx_announce", S, "", "#sfx_announce wrong parameter count 0"},
    {CONTEXT, "sfx_announce", L, "\"s\"", "Using #sfx_announce in a logic script!"},
    {COUNT, "talkover", S, "\"a\"", "#talkover wrong parameter count 1"},
    {CONTEXT, "talkover", L, "\"a\" \"b\"", "Using #talkover in a logic script!"},
    {COUNT, "scene_waits_for_talk", S, "", "#scene_waits_for_talk wrong parameter count 0"},
    {CONTEXT, "scene_waits_for_talk", L, "\"o\"", "Using #scene_waits_for_talk[o] in a logic script!"},
    {COUNT, "standard_scene_zoom", L, "\"a\" \"b\"", "#standard_scene_zoom wrong parameter count 2, should be 0 or 1"},
    {COUNT, "mega_scene_zoom", L, "\"a\" \"b\"", "#mega_scene_zoom wrong parameter count 2, should be 0 or 1"},
    {COUNT, "scene_zoom_release", L, "1", "#scene_zoom_release wrong parameter count 1"},
    {COUNT, "lift_zone_drop", L, "\"a\" \"b\"", "#lift_zone_drop[] expects zero or one parameter"},
    {COUNT, "fade_down", S, "1 2", "#fade_down[] expects zero or one parameters"},
    {CONTEXT, "fade_down", L, "", "Using #fade_down in a logic script!"},
    {COUNT, "fade_up", S, "1", "#fade_up[] expects zero parameters"},
    {CONTEXT, "fade_up", L, "", "Using #fade_up in a logic script!"},
    {COUNT, "mega_face_point", L, "", "#mega_face_point wrong parameter count 0"},
    {CONTEXT, "mega_face_point", S, "\"p\"", "Using #mega_face_point[p] in a scene - you must specify an object"},
    {CONTEXT, "mega_face_point", L, "\"o\" \"p\"", "Using #mega_face_point[o,p] in a logic script!"},
    {COUNT, "mega_teleport_point", L, "", "#mega_teleport_point wrong parameter count 0"},
    {CONTEXT, "mega_teleport_point", S, "\"p\"", "Using #mega_teleport_point[p] in a scene - you must specify an object"},
    {CONTEXT, "mega_teleport_point", L, "\"o\" \"p\"", "Using #mega_teleport_point[o,p] in a logic script!"},
    {COUNT, "exclude_mega_position", L, "", "#exclude_mega_position wrong parameter count 0"},
    {COUNT, "unstacked_talkover", S, "\"a\"", "#unstacked_talkover wrong parameter count 1"},
    {CONTEXT, "unstacked_talkover", L, "\"a\" \"b\"", "Using #unstacked_talkover in a logic script!"},
    {COUNT, "take_postcard", L, "1", "#take_photo takes 0 params dude"},
    {COUNT, "allow_inv_cue", L, "1", "#allow_inv_cue takes 0 params dude"},
    {COUNT, "hide_ui_button", L, "", "#hide_ui_button takes 1 param dude"},
    {ANY_COUNT, "post_tutorial_ui_mode_pop", L, "1 2 3 4 5", "#post_tutorial_ui_mode_pop is not available in this build"},
    {COUNT, "prologue", L, "", "#prologue takes 1 param, dude"},
    {COUNT, "init_encrypt", L, "", "#init_encrypt takes 1 param, dude"},
    {COUNT, "oov_wait", S, "\"a\" 1 \"left\"", "#oov_wait wrong parameter count 3 should be speaker, text, y coordinate, left/right"},
    {CONTEXT, "oov_wait", L, "\"a\" 1 \"left\" \"t\"", "Using #oov_wait in a logic script!"},
    {COUNT, "end_encrypt", L, "1", "#end_encrypt wrong parameter count 1"},
    {COUNT, "change_location_no_return", S, "", "#change_location_no_return wrong param count 0"},
    {CONTEXT, "change_location_no_return", L, "\"x\"", "Using #change_location_no_return[x] in a logic script!"},
    {COUNT, "set_speech_position_bias", L, "\"o\" \"relative\" 1", "#set_speech_position_bias expects [object, left] or [object, relative, x, y] parameters"},
    {COUNT, "stop_sfx", L, "", "#stop_sfx wrong param count"},
    {ANY_COUNT, "add_back_button", L, "1 2 3 4 5", "#add_back_button is not available in this build"},
    {ANY_COUNT, "remove_back_button", S, "1 2 3 4 5", "#remove_back_button is not available in this build"},
    {COUNT, "debug_announce", S, "", "#debug_announce wrong parameter count 0"},
    {CONTEXT, "debug_announce", L, "\"t\"", "Using #debug_announce in a logic script!"},
    {COUNT, "play_movie", L, "", "#play_movie takes 1 param, dude"},
    {COUNT, "scaling_off", S, "\"a\" \"b\"", "#scaling_off wrong parameter count 2"},
    {CONTEXT, "scaling_off", S, "", "Using #scaling_off[] in a scene - you must specify an object"},
    {CONTEXT, "scaling_off", L, "\"o\"", "Using #scaling_off[o] in a logic script!"},
    {COUNT, "scaling_on", S, "\"a\" \"b\"", "#scaling_on wrong parameter count 2"},
    {CONTEXT, "scaling_on", S, "", "Using #scaling_on[] in a scene - you must specify an object"},
    {CONTEXT, "scaling_on", L, "\"o\"", "Using #scaling_on[o] in a logic script!"},
    {COUNT, "add_exit_button", S, "1", "#add_exit_button wrong parameter count >0"},
    {CONTEXT, "add_exit_button", L, "", "Using #add_exit_button[] not in a scene!?"},
    {COUNT, "scene_waits_for_player", S, "1", "#scene_waits_for_player takes 0 parameters"},
    {CONTEXT, "scene_waits_for_player", L, "", "Using #scene_waits_for_player in a logic script!"},
    {COUNT, "set_interact_object", S, "", "#set_interact_object wrong parameter count !1"},
    {CONTEXT, "set_interact_object", L, "\"o\"", "Using #set_interact_object[] not in a scene!?"},
    {COUNT, "kill_other_scene", S, "", "#kill_other_scene wrong parameter count !1"},
    {CONTEXT, "kill_other_scene", L, "\"o\"", "Using #kill_other_scene[] not in a scene!?"},
    {COUNT, "set_mega_scaling_zone", L, "\"o\"", "#set_mega_scaling_zone wrong parameter count 1"},
    {COUNT, "mega_face_random_direction", S, "\"a\" \"b\"", "#mega_face_random_direction wrong parameter count 2 should be 0 or 1"},
    {CONTEXT, "mega_face_random_direction", S, "", "Using #mega_face_random_direction[] in a scene - you must specify an object"},
    {CONTEXT, "mega_face_random_direction", L, "\"o\"", "Using #mega_face_random_direction[o,] in a logic script!"},
    {COUNT, "mega_route_random", L, "\"p\"", "#mega_route_random wrong parameter count 1 should be 5"},
    {COUNT, "set_speechbox_coord", L, "\"o\"", "#set_speechbox_coord expects [object, x, y]"},
    {COUNT, "set_speechbox_tail", L, "\"o\"", "#set_speechbox_tail expects [object, left|right|center]"},
    {COUNT, "map_zone_drop", L, "1", "#map_zone_drop wrong parameter count 1"},
    {COUNT, "reverse_generic_mega_anim", S, "\"o\"", "#reverse_generic_mega_anim wrong param count"},
    {CONTEXT, "reverse_generic_mega_anim", L, "\"o\" \"a\"", "Using #reverse_generic_mega_anim[o] in logic script - must be a scene"},
    {REACHES_EFFECT, "rendering_on", S, "1 2 3 4 5", nullptr},
    {COUNT, "player_face_interact_object", S, "1", "#player_face_interact_object wrong parameter count - should be 0"},
    {CONTEXT, "player_face_interact_object", L, "", "Using #player_face_interact_object[] in a logic script!"},
    {COUNT, "mega_face_coord", S, "", "#mega_face_coord wrong parameter count 0"},
    {COUNT, "mega_face_coord", S, "5", "#mega_face_coord wrong parameter count 1"},
    {COUNT, "mega_face_coord", L, "5", "#mega_face_coord wrong parameter count 1"},
    {CONTEXT, "mega_face_coord", L, "\"o\" 1 2", "#mega_face_coord[o] only works in a scene"},
    {COUNT, "set_local", L, "\"n\"", "#set_local wrong parameter count 1"},
    {COUNT, "pop_mega_positions", L, "1", "#pop_mega_positions wrong parameter count 1"},
    {COUNT, "leave_scene", L, "", "#leave_scene[object] has wrong parameter count"},
    {COUNT, "init_cuneform", L, "1", "#init_cuneform takes 0 param, my friend"},
    {ANY_COUNT, "stop_walk_hands", L, "1 2 3 4 5", nullptr},
    {COUNT, "start_telescope_mode", L, "\"a\" \"b\"", "#start_telescope_mode 0 or 1 param"},
    {COUNT, "finish_and_wait", S, "", "#finish_and_wait wrong parameter count 0"},
    {CONTEXT, "finish_and_wait", L, "\"o\"", "Using #finish_and_wait in a logic script!"},
    {COUNT, "gesture", S, "", "#gesture function invalid parameter count, expect: 1 (speaker) or 2 (speaker, expression) or 3 (speaker, expression, gesture)"},
    {COUNT, "gesture", L, "\"a\" \"b\" \"c\"", "#gesture function invalid parameter count, expect: 1 (expression) or 2 (expression, gesture)"},
    {ANY_COUNT, "next_speech_line_fast", S, "1 2 3 4 5", "#next_speech_line_fast is not available in this build"},
    {ANY_COUNT, "close_inv", L, "1 2 3 4 5", "#close_inv is not available in this build"},
    {COUNT, "light_switch", L, "1", "#light_switch function invalid parameter count, expect: 2 or 4 (light index, \"on\"|\"off\", shadowmap, alpha"},
    {COUNT, "auto_tails", L, "\"a\"", "#auto_tails requires 2 objects"},
    {ANY_COUNT, "reset_lineovers", L, "1 2 3 4 5", "#reset_lineovers is not available in this build"},
    {ANY_COUNT, "tutorial_continue_button", S, "1 2 3 4 5", "#tutorial_continue_button is not available in this build"},
    {ANY_COUNT, "tutorial_mode", L, "1 2 3 4 5", "#tutorial_mode is not available in this build"},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << "call " << c.function << " " << c.args; }

// Runs each Case on a fresh ScriptTest world, so an effect installed by one case can only reach
// another if it is not removed.
class FunctionCall : public ScriptTest, public ::testing::WithParamInterface<Case> {};

// A global for the same reason as the call recorder: the effect has no context. It is reset before
// each run so that a 5 left from an earlier case cannot pass.
unsigned s_standInArgc = 0;
// Records only the parameter count and returns 0, standing in for an effect that the world
// installs in play.
uint8_t effectStandIn(unsigned argc, int32_t*, const char**) {
  s_standInArgc = argc;
  return 0;
}

// Builds a one-call script from the row, `call <function> <args>`, under the name "t", and runs it
// in the row's context.
TEST_P(FunctionCall, GivesItsExactMessage) {
  const Case& c = GetParam();
  // Wrong shapes on purpose: the assembler's own check only warns.
  load(std::string(".script \"t\"\n call ") + c.function + " " + c.args + "\n end\n", true);
  // A scene case runs as a scene; a logic case outside a location, with no object.
  auto run = [&] { return c.scene ? runAsScene("t") : runOnce("t"); };
  if (c.kind == REACHES_EFFECT) {
    s_standInArgc = 0;
    ASSERT_TRUE(kz8_set_script_effect(c.function, effectStandIn));
    EXPECT_FALSE(run());
    kz8_set_script_effect(c.function, nullptr);
    // Five shows that the call got through every check with all of its parameters and reached the
    // effect.
    EXPECT_EQ(s_standInArgc, 5u);
    return;
  }
  // No message: the call must finish without a fatal exit.
  if (!c.message) {
    EXPECT_FALSE(run());
    return;
  }
  // For example, {COUNT, "pause", L, "1 2 3", ...} must print "ERROR: in OBJECT [None], SCRIPT [t]
  // #pause wrong param count, needs 1 or 2" and a newline. A scene row drops the OBJECT part.
  std::string prefix = c.scene ? "in SCRIPT [t] " : "in OBJECT [None], SCRIPT [t] ";
  // The death test runs the call in a child process, which must end with code 1. The message is
  // anchored by the trailing newline, so extra text after it would fail the match.
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "ERROR: " + rx(prefix + c.message + "\n"));
}

// Test names must be unique and use only letters, digits and underscores. The index suffix
// separates rows that share a function, kind and context, such as the two logic CONTEXT rows of
// teleport. The first row becomes "pause_count_logic_0".
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  // Indexed by Kind, so this order must follow the order of the enum.
  static const char* const kinds[] = {"count", "context", "anycount", "reaches"};
  return std::string(info.param.function) + "_" + kinds[info.param.kind] + "_" + (info.param.scene ? "scene" : "logic") +
         "_" + std::to_string(info.index);
}

// One test per row of CASES, named by caseName.
INSTANTIATE_TEST_SUITE_P(AllFunctions, FunctionCall, ::testing::ValuesIn(CASES), caseName);

// Checks that the table keeps up with the functions. Every function needs at least one row that is
// not CONTEXT, so an ANY_COUNT or REACHES_EFFECT row counts as its count case. Any function whose
// info has a scene or a logic rule also needs a CONTEXT row. Rows are matched by name, so a
// misspelled function in CASES covers nothing.
TEST(ScriptFunctionTable, EveryFunctionHasACountCaseAndEveryContextRuleACase) {
  std::set<std::string> counted, contexted;
  for (const Case& c : CASES) (c.kind == CONTEXT ? contexted : counted).insert(c.function);
  for (int row = 0; row < NUM_BUILTIN_FUNCTIONS; row++) {
    const ScriptFunctionInfo& info = g_scriptFunctionInfo[row];
    EXPECT_TRUE(counted.count(info.name)) << info.name;
    // A rule exists where its text is set: inScene for a call made in a scene, inLogic for one
    // made in a logic script.
    bool hasContextRule = info.inScene.text || info.inLogic.text;
    if (hasContextRule) {
      EXPECT_TRUE(contexted.count(info.name)) << info.name;
    }
  }
}

// The assembler checks calls against the same forms as the table.
TEST(ScriptFunctionForms, TheLogicTeleportTakesAPositionAndADirectionAndMegaFaceCoordTwoOrThree) {
  // All five must assemble. A logic teleport takes two ints, literal or global, and a direction; a
  // scene teleport puts the object first; mega_face_coord takes two values or an object and two.
  const char* const accepted[] = {
      ".script \"t\"\n.logic\n call teleport 640 400 \"sw\"\n end\n",
      ".script \"t\"\n.logic\n call teleport $a $b \"n\"\n end\n",
      ".script \"t\"\n.scene\n call teleport \"tamsel\" 640 400 \"sw\"\n end\n",
      ".script \"t\"\n.scene\n call mega_face_coord 640 400\n end\n",
      ".script \"t\"\n.scene\n call mega_face_coord \"tamsel\" 640 400\n end\n",
  };
  // Only success is checked here, so these forms may still warn.
  for (const char* source : accepted) EXPECT_TRUE(kasm_assemble(source, "t.kasm").ok) << source;
  struct Refused {
    const char* source;
    const char* error;
  };
  // Each error is matched as a substring of the diagnostics. The mega_face_coord entry gives only
  // the start of its message, so the rest of the wording is not fixed.
  const Refused refused[] = {
      {".script \"t\"\n.logic\n call teleport \"x\"\n end\n",
       "teleport takes (int, int, string) in a logic script, not (string)"},
      {".script \"t\"\n.scene\n call mega_face_coord 640\n end\n", "mega_face_coord takes"},
  };
  // Both the failure and the matching diagnostic are required, so a refusal for some other reason
  // still fails.
  for (const Refused& r : refused) {
    KasmResult result = kasm_assemble(r.source, "t.kasm");
    EXPECT_FALSE(result.ok) << r.source;
    EXPECT_NE(result.diagnostics.find(r.error), std::string::npos) << result.diagnostics;
  }
}

using VoiceoverInTutorial = ScriptTest;

// Called with no parameters, which would normally be a count error. In tutorial mode the call
// skips its checks and reaches its effect, which is not installed here, so the message is the one
// for an unavailable function.
TEST_F(VoiceoverInTutorial, SkipsItsChecks) {
  // In tutorial mode voiceover_wait only adds a tutorial line, whatever it is given.
  load(".script \"t\"\n call voiceover_wait\n end\n", true);
  // The mode flag is set in the constructor of a local derived record, so no other record state is
  // needed.
  struct TutorialGame : GameRecord {
    TutorialGame() { m_tutorialMode = true; }
  } game;
  // The global points at a local object, so it must be set back to null before the object goes out
  // of scope. The death test runs in a child, so the parent still gets here even when the
  // expectation fails.
  g_gameRecord = &game;
  EXPECT_EXIT(runOnce("t"), ::testing::ExitedWithCode(1), rx("#voiceover_wait is not available in this build"));
  g_gameRecord = nullptr;
}

}  // namespace
}  // namespace kz8test
