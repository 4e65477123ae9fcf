// The table of built-in script functions, their count and context checks, and
// the effect seam (see script_functions.h).
#include "script/script_functions.h"

#include <cstring>
#include <string>
#include <utility>

#include "core/log.h"
#include "script/script_error.h"
#include "script/scene_manager.h"
#include "world/game_record.h"

namespace {

// ---------------------------------------------------------------------------
// Accepted counts and messages
// ---------------------------------------------------------------------------

constexpr uint8_t C0 = 1, C1 = 2, C2 = 4, C3 = 8, C4 = 16, C5 = 32;
// Bit n stands for n parameters: a call with 3 is tested against C3 (8). C1UP accepts any count
// from one to five, MAX_CALL_PARAMS.
constexpr uint8_t C1UP = C1 | C2 | C3 | C4 | C5;
// A null text makes failWith fall back to "#name wrong parameter count N"; as a context message it
// means the row has none, and the count message is used instead.
constexpr ScriptMessage NONE = {nullptr, ""};
// args names the source of each conversion in text, in order: 'n' is the parameter count, a digit
// is a parameter index (ints for %d, strings for %s). Example: "#route_to wrong param count %d
// [%s]" with "n0".
constexpr ScriptMessage M(const char* text, const char* args = "") { return {text, args}; }

// Rows whose forms differ only in the name share these shapes.
#define ANIMATION_ROW(fn)                                                                              \
  {fn, C2 | C3, C1, 0, M("#" fn " wrong param count"), NONE,                                           \
   M("Using #" fn "[%s] in a scene - you must specify an object", "0"),                               \
   M("Using #" fn "[%s,%s] in a logic script!", "01"), "ss|sss", "s"}

}  // namespace

// constexpr so that the handler table below is built at compile time.
constexpr ScriptFunctionInfo g_scriptFunctionInfo[NUM_BUILTIN_FUNCTIONS] = {
    // name, scene counts, logic counts, flags, count, logic count, in a scene, in a logic script, scene forms, logic forms
    /*0*/ {"pause", C2, C1, 0, M("#pause wrong param count, needs 1 or 2"), NONE,
           M("Using #pause[%d] in a scene - you must specify an object", "0"),
           M("Using #pause with 2 params has to be in a scene"), "si", "i"},
    /*1*/ {"scene_wait", C1, C1, 0, M("#scene_wait wrong param count"), NONE, NONE, NONE, "s", "s"},
    /*2*/ ANIMATION_ROW("loop"),
    /*3*/ {"ui_off", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "|s", "|s"},
    /*4*/ {"ui_on", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "*", "*"},
    /*5*/ {"set_hotspot_poly_not_live", C2, C2, 0, M("#set_poly_mouse_area_not_live wrong param count, needs [object, area]"),
           NONE, NONE, NONE, "ss", "ss"},
    /*6*/ {"change_location", C1, 0, 0, M("#change_location wrong param count %d", "n"), NONE, NONE,
           M("Using #change_location[%s] in a logic script!", "0"), "s", nullptr},
    /*7*/ ANIMATION_ROW("first_frame"),
    /*8*/ {"start_scene_now", C1, 0, 0, M("#start_scene_now wrong param count - just 1 please"), NONE, NONE,
           M("Using #start_scene_now[%s] in a logic script - scene only", "0"), "s", nullptr},
    /*9*/ {"time_pause", C2 | C3, C1 | C2, 0, M("#time_pause wrong param count"), NONE, NONE, NONE, "si|sii", "i|ii"},
    // A logic script gives the position and the direction the character ends
    // facing; in a scene the same count names the object first.
    /*10*/ {"teleport", C2 | C3 | C4, C3, 0, M("#teleport wrong parameter count %d", "n"), NONE, NONE,
            M("Using #teleport[%s] in a logic script!", "0"), "si|sii|siis", "iis"},
    /*11*/ {"player_route_to_mouse", C0, C0, 0, M("#player_route_to_mouse wrong param count %d", "n"), NONE, NONE, NONE,
            "", ""},
    /*12*/ {"mega_face_object_hotspot", C2, C1, 0, M("#mega_face_object_hotspot wrong parameter count %d", "n"), NONE,
            M("Using #mega_face_object_hotspot[%s] in a scene - you must specify an object", "0"),
            M("Using #mega_face_object_hotspot[%s,%s] in a logic script!", "01"), "ss", "s"},
    /*13*/ {"mega_face_direction", C2, C1, 0, M("#mega_face_direction wrong parameter count %d", "n"), NONE,
            M("Using #mega_face_direction[%s] in a scene - you must specify an object", "0"),
            M("Using #mega_face_direction[%s,%s] in a logic script!", "01"), "ss", "s"},
    /*14*/ {"speak", C2 | C3 | C4, 0, CHECK_CONTEXT_FIRST,
            M("#speak function invalid parameter count, expect: 2 (speaker, \"line\") or 3 (speaker, expression, "
              "\"line\") or 4 (speaker, expression, gesture, \"line\")"),
            NONE, NONE, M("#speak functions can only be used in a scene script"), "ss|sss|ssss", nullptr},
    /*15*/ {"speak_wait", C2 | C3 | C4, 0, CHECK_CONTEXT_FIRST,
            M("#speak function invalid parameter count, expect: 2 (speaker, \"line\") or 3 (speaker, expression, "
              "\"line\") or 4 (speaker, expression, gesture, \"line\")"),
            NONE, NONE, M("#speak functions can only be used in a scene script"), "ss|sss|ssss", nullptr},
    /*16*/ {"add_to_inv", C2, C2, 0, M("#add_to_inv wrong parameter count %d", "n"), NONE, NONE, NONE, "ss", "ss"},
    /*17*/ {"reset_action_queue", C0 | C1, C0 | C1, 0, M("#reset_action_queue wrong param count - just 0 or 1 please"),
            NONE, NONE, NONE, "|s", "|s"},
    /*18*/ {"route_to", C2, C1, 0, M("#route_to wrong param count %d [%s][%s][%s]", "n012"), NONE,
            M("Using #route_to in a scene - you must specify an object"),
            M("Using #route_to[%s in a logic script!", "0"), "ss", "s"},
    /*19*/ {"new_custom_speech_menu", C0 | C1, C0 | C1, 0, M("#new_custom_speech_menu wrong parameter count %d", "n"),
            NONE, NONE, NONE, "|?", "|?"},
    /*20*/ {"subject", C1 | C2, C1 | C2, 0, M("#subject wrong parameter count %d", "n"), NONE, NONE, NONE, "s|si", "s|si"},
    /*21*/ {"start_custom_speech_menu", C0, C0, 0, M("#start_custom_speech_menu wrong parameter count %d", "n"), NONE,
            NONE, NONE, "", ""},
    /*22*/ {"end_game", C0 | C1, 0, 0, M("#end_game wrong parameter count %d", "n"), NONE, NONE,
            M("Using #end_game in a logic script!"), "|?", nullptr},
    /*23*/ {"play_music", C3 | C4, C3 | C4, 0, M("#play_music wrong parameter count %d - 3 or 4", "n"), NONE, NONE, NONE,
            "sii|siii", "sii|siii"},
    /*24*/ {"stop_music", C0 | C1, C0 | C1, 0, M("#stop_music wrong parameter count %d, should be 0 or 1", "n"), NONE,
            NONE, NONE, "|i", "|i"},
    /*25*/ ANIMATION_ROW("last_frame"),
    /*26*/ {"player_walking_off", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "", ""},
    /*27*/ {"player_walking_on", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "", ""},
    /*28*/ ANIMATION_ROW("play_animation"),
    /*29*/ {"generic_mega_anim", C2, C1, 0, M("#generic_mega_anim wrong param count"), NONE,
            M("Using #generic_mega_anim[%s] in a scene - you must specify an object", "0"),
            M("Using #generic_mega_anim[%s,%s] in a logic script!", "01"), "ss", "s"},
    /*30*/ {"reset_mega_to_stand", C1 | C2, C1 | C2, 0, M("#reset_mega_to_stand wrong parameter count %d", "n"), NONE,
            NONE, NONE, "s|ss", "s|ss"},
    /*31*/ {"die", C0 | C1, C0 | C1, 0, M("#die wrong parameter count - expects 0 or 1"), NONE, NONE, NONE, "|s", "|s"},
    /*32*/ ANIMATION_ROW("play_reverse_animation"),
    /*33*/ {"rendering_off", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "|s", "|s"},
    /*34*/ {"remove_hotspot", C1UP, ARGS_ANY, 0, NONE, NONE,
            M("Using #remove_hotspot[] in a scene - you must specify an object"), NONE, "s", "|s"},
    /*35*/ {"add_hotspot", C1UP, ARGS_ANY, 0, NONE, NONE,
            M("Using #add_hotspot[%s] in a scene - you must specify an object", "0"), NONE, "s", "|s"},
    /*36*/ {"play_sfx", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "isii|sisii", "isii|sisii"},
    /*37*/ {"scene_waits_for", C1, 0, 0, M("#scene_waits_for wrong parameter count %d", "n"), NONE, NONE,
            M("Using #scene_waits_for[%s] in a logic script!", "0"), "s", nullptr},
    /*38*/ {"change_y_sort", C2 | C3, C1, 0, M("#change_y_sort wrong param count"), NONE,
            M("Using #change_y_sort[%d] in a scene - you must specify an object", "0"),
            M("Using #change_y_sort[%s] in a logic script!", "0"), "si|sii", "i"},
    /*39*/ {"play_timed_animation", C3 | C4, C2, 0, M("#play_timed_animation wrong param count"), NONE,
            M("Using #play_timed_animation[%s] in a scene - you must specify an object", "0"),
            M("Using #play_timed_animation[%s] in a logic script!", "0"), "ssi|ssis", "si"},
    /*40*/ {"restart_object", C1, C0 | C1, 0, M("#restart_object wrong param count"), NONE,
            M("Using #restart_object[] in a scene - you must specify an object"), NONE, "s", "|s"},
    /*41*/ {"complete_achievement", C1, C1, 0, M("#complete_achievement wrong param count"), NONE, NONE, NONE, "s", "s"},
    /*42*/ {"set_achievement_percent", C2, C2, 0, M("#set_achievement_percent wrong param count"), NONE, NONE, NONE,
            "si", "si"},
    /*43*/ {"remove_from_inv", C1 | C2, C1 | C2, 0, M("#remove_from_inv wrong parameter count %d", "n"), NONE, NONE,
            NONE, "s|ss", "s|ss"},
    /*44*/ {"end_speech_menu", C0, C0, 0, M("#end_speech_menu wrong parameter count %d", "n"), NONE, NONE, NONE, "", ""},
    /*45*/ {"gosub_global_scene", C1, C1, 0, M("#gosub_global_scene wrong param count"), NONE, NONE, NONE, "s", "s"},
    /*46*/ {"cull_subject", C1, C1, 0, M("#cull_subject wrong param count"), NONE, NONE, NONE, "s", "s"},
    /*47*/ {"un_grey", C1, C1, 0, M("#un_grey wrong param count"), NONE, NONE, NONE, "s", "s"},
    /*48*/ {"add_phone_number", C2, C2, 0, M("#add_phone_number wrong parameter count %d", "n"), NONE, NONE, NONE, "ss",
            "ss"},
    /*49*/ {"voiceover_wait", C2, 0, SKIP_CHECKS_IN_TUTORIAL,
            M("#voiceover_wait wrong parameter count %d should be speaker, text", "n"), NONE, NONE,
            M("Using #voiceover_wait in a logic script!"), "ss", nullptr},
    /*50*/ {"unblock_grid", C2, C2, 0, M("#unblock_grid wrong parameter count %d", "n"), NONE, NONE, NONE, "ii", "ii"},
    /*51*/ {"block_grid", C2, C2, 0, M("#block_grid wrong parameter count %d", "n"), NONE, NONE, NONE, "ii", "ii"},
    /*52*/ {"gosub_local_scene", C1 | C2, C1 | C2, 0, M("#gosub_local_scene wrong param count, 1 or 2"), NONE, NONE, NONE,
            "s|s?", "s|s?"},
    /*53*/ {"change_player", C1, 0, 0, M("#change_player wrong parameter count %d", "n"), NONE, NONE,
            M("Using #change_player in a logic script!"), "s", nullptr},
    /*54*/ {"mega_to_nearest_nice_pose", C1, C0 | C1, 0, M("#mega_to_nearest_nice_pose wrong param count"), NONE,
            M("Using #mega_to_nearest_nice_pose[] in a scene - you must specify an object"), NONE, "s", "|s"},
    /*55*/ {"reset_logic_script", C0 | C1, C0 | C1, 0, M("#reset_logic_script wrong parameter count %d", "n"), NONE, NONE,
            NONE, "|s", "|s"},
    /*56*/ {"refresh_hotspot", C1, C1, 0, M("#refresh_hotspot wrong parameter count %d", "n"), NONE, NONE, NONE, "s", "s"},
    /*57*/ {"mega_set_pose", C2, C1, 0, M("#mega_set_pose wrong parameter count %d", "n"), NONE,
            M("Using #mega_set_pose[] in a scene - you must specify an object"),
            M("Using #mega_set_pose[%s] in a logic script!", "0"), "ss", "s"},
    /*58*/ {"new_custom_speech_menu_with_exit", C0 | C1, C0 | C1, 0,
            M("#new_custom_speech_menu_with_exit wrong parameter count %d", "n"), NONE, NONE, NONE, "|?", "|?"},
    /*59*/ {"set_hotspot_poly_live", C2, C2, 0, M("#set_poly_mouse_area_live wrong param count, needs [object, area]"),
            NONE, NONE, NONE, "ss", "ss"},
    /*60*/ {"dismiss_inventory", C0, C0, 0, M("#dismiss_inventory wrong parameter count %d - should be none", "n"), NONE,
            NONE, NONE, "", ""},
    /*61*/ {"background_layer_exchange", C2, C2, 0, M("#functionBackgroundExchange wrong parameter count %d", "n"), NONE,
            NONE, NONE, "ss", "ss"},
    /*62*/ {"restart_object_logic", C1, C0 | C1, 0, M("#restart_object_logic wrong param count"), NONE,
            M("Using #restart_object_logic[] in a scene - you must specify an object"), NONE, "s", "|s"},
    /*63*/ {"return_location", C0 | C1, 0, 0, M("#return_location wrong param count %d should be 0 or 1", "n"), NONE,
            NONE, M("Using #return_location[] in a logic script!"), "|i", nullptr},
    /*64*/ {"save_mega_positions", C0, C0, 0, M("#save_mega_positions wrong parameter count %d", "n"), NONE, NONE, NONE,
            "", ""},
    /*65*/ {"add_all_inv_to_speech_menu", C0, C0, 0, M("#add_all_inv_to_speech_menu wrong param count"), NONE, NONE,
            NONE, "", ""},
    /*66*/ {"camera_follow", C0 | C1, C0 | C1, 0,
            M("#camera_follow[] expects either no parameters (for player) or one (for object)"), NONE, NONE, NONE, "|s",
            "|s"},
    /*67*/ {"camera_look_at", C1 | C2 | C3 | C4, C1 | C2 | C3 | C4, 0,
            M("#camera_look_at[] invalid parameter count, expect: 1 (object) or 3 (object, curve, duration) or 2 (x, "
              "y) or 4 (x, y, curve, duration)"),
            NONE, NONE, NONE, "s|ssi|ii|iisi", "s|ssi|ii|iisi"},
    /*68*/ {"camera_zoom", C1 | C3, C1 | C3, 0,
            M("#camera_zoom[] invalid parameter count, expect: 1 (level) or 3 (level, curve, duration)"), NONE, NONE,
            NONE, "i|isi", "i|isi"},
    /*69*/ {"camera_lock", C1 | C2, C1 | C2, 0,
            M("#camera_lock[] expects either one or two parameters (mode plus optional coord/object)"), NONE, NONE,
            NONE, "s|s?", "s|s?"},
    /*70*/ {"lift_drop", C0 | C2, C0 | C2, 0, M("#set_drop_coord[] expects zero or two parameters"), NONE, NONE, NONE,
            "|ii", "|ii"},
    /*71*/ {"check_all_aligned", C0, C0, 0, M("#check_all_aligned[] expects zero parameters"), NONE, NONE, NONE, "", ""},
    /*72*/ {"set_y_sort_timer", 0, 0, 0,
            M("#set_y_sort_timer[] is now redundant, please use #change_y_sort[] instead with an additional third "
              "parameter for frame number (in next animation)"),
            NONE, NONE, NONE, nullptr, nullptr},
    /*73*/ {"auto_save", C0, C0, 0, M("#auto_save wrong parameter count %d, should be 0", "n"), NONE, NONE, NONE, "", ""},
    /*74*/ {"exit_wait", C1, 0, 0, M("#exit_wait wrong parameter count %d", "n"), NONE, NONE,
            M("Using #exit_wait[%s] in a logic script!", "0"), "s", nullptr},
    /*75*/ {"timed_scene_waits_for", C2, 0, 0,
            M("#timer_scene_waits_for wrong parameter count %d - should be [object, miliseconds]", "n"), NONE, NONE,
            M("Using #timer_scene_waits_for[%s] in a logic script!", "0"), "si", nullptr},
    /*76*/ {"scene_time_wait", C1, 0, 0, M("#scene_waits_for_time wrong parameter count %d - [miliseconds]", "n"), NONE,
            NONE, M("Using #scene_waits_for_time[%d] in a logic script!", "0"), "i", nullptr},
    /*77*/ {"sfx_announce", C1 | C2, 0, 0, M("#sfx_announce wrong parameter count %d", "n"), NONE, NONE,
            M("Using #sfx_announce in a logic script!"), "s|ss", nullptr},
    /*78*/ {"talkover", C2, 0, 0, M("#talkover wrong parameter count %d", "n"), NONE, NONE,
            M("Using #talkover in a logic script!"), "ss", nullptr},
    /*79*/ {"scene_waits_for_talk", C1, 0, 0, M("#scene_waits_for_talk wrong parameter count %d", "n"), NONE, NONE,
            M("Using #scene_waits_for_talk[%s] in a logic script!", "0"), "s", nullptr},
    /*80*/ {"standard_scene_zoom", C0 | C1, C0 | C1, 0,
            M("#standard_scene_zoom wrong parameter count %d, should be 0 or 1", "n"), NONE, NONE, NONE, "|s", "|s"},
    /*81*/ {"mega_scene_zoom", C0 | C1, C0 | C1, 0, M("#mega_scene_zoom wrong parameter count %d, should be 0 or 1", "n"),
            NONE, NONE, NONE, "|s", "|s"},
    /*82*/ {"scene_zoom_release", C0, C0, 0, M("#scene_zoom_release wrong parameter count %d", "n"), NONE, NONE, NONE, "",
            ""},
    /*83*/ {"lift_zone_drop", C0 | C1, C0 | C1, 0, M("#lift_zone_drop[] expects zero or one parameter"), NONE, NONE, NONE,
            "|s", "|s"},
    /*84*/ {"fade_down", C0 | C1, 0, 0, M("#fade_down[] expects zero or one parameters"), NONE, NONE,
            M("Using #fade_down in a logic script!"), "|i", nullptr},
    /*85*/ {"fade_up", C0, 0, 0, M("#fade_up[] expects zero parameters"), NONE, NONE, M("Using #fade_up in a logic script!"),
            "", nullptr},
    /*86*/ {"mega_face_point", C2, C1, 0, M("#mega_face_point wrong parameter count %d", "n"), NONE,
            M("Using #mega_face_point[%s] in a scene - you must specify an object", "0"),
            M("Using #mega_face_point[%s,%s] in a logic script!", "01"), "ss", "s"},
    /*87*/ {"mega_teleport_point", C2, C1, 0, M("#mega_teleport_point wrong parameter count %d", "n"), NONE,
            M("Using #mega_teleport_point[%s] in a scene - you must specify an object", "0"),
            M("Using #mega_teleport_point[%s,%s] in a logic script!", "01"), "ss", "s"},
    /*88*/ {"exclude_mega_position", C1, C1, 0, M("#exclude_mega_position wrong parameter count %d", "n"), NONE, NONE,
            NONE, "s", "s"},
    /*89*/ {"unstacked_talkover", C2, 0, 0, M("#unstacked_talkover wrong parameter count %d", "n"), NONE, NONE,
            M("Using #unstacked_talkover in a logic script!"), "ss", nullptr},
    /*90*/ {"take_postcard", C0, C0, 0, M("#take_photo takes 0 params dude"), NONE, NONE, NONE, "", ""},
    /*91*/ {"allow_inv_cue", C0, C0, 0, M("#allow_inv_cue takes 0 params dude"), NONE, NONE, NONE, "", ""},
    /*92*/ {"hide_ui_button", C1, C1, 0, M("#hide_ui_button takes 1 param dude"), NONE, NONE, NONE, "i", "i"},
    /*93*/ {"post_tutorial_ui_mode_pop", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "*", "*"},
    /*94*/ {"prologue", C1, C1, 0, M("#prologue takes 1 param, dude"), NONE, NONE, NONE, "s", "s"},
    /*95*/ {"init_encrypt", C1, C1, 0, M("#init_encrypt takes 1 param, dude"), NONE, NONE, NONE, "s", "s"},
    /*96*/ {"oov_wait", C4, 0, 0,
            M("#oov_wait wrong parameter count %d should be speaker, text, y coordinate, left/right", "n"), NONE, NONE,
            M("Using #oov_wait in a logic script!"), "siss", nullptr},
    /*97*/ {"end_encrypt", C0, C0, 0, M("#end_encrypt wrong parameter count %d", "n"), NONE, NONE, NONE, "", ""},
    /*98*/ {"change_location_no_return", C1, 0, 0, M("#change_location_no_return wrong param count %d", "n"), NONE, NONE,
            M("Using #change_location_no_return[%s] in a logic script!", "0"), "s", nullptr},
    /*99*/ {"set_speech_position_bias", C2 | C4, C2 | C4, 0,
            M("#set_speech_position_bias expects [object, left] or [object, relative, x, y] parameters"), NONE, NONE,
            NONE, "ss|ssii", "ss|ssii"},
    /*100*/ {"stop_sfx", C1 | C2, C1 | C2, 0, M("#stop_sfx wrong param count"), NONE, NONE, NONE, "i|si", "i|si"},
    /*101*/ {"add_back_button", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "*", "*"},
    /*102*/ {"remove_back_button", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "*", "*"},
    /*103*/ {"debug_announce", C1, 0, 0, M("#debug_announce wrong parameter count %d", "n"), NONE, NONE,
             M("Using #debug_announce in a logic script!"), "s", nullptr},
    /*104*/ {"play_movie", C1, C1, 0, M("#play_movie takes 1 param, dude"), NONE, NONE, NONE, "s", "s"},
    /*105*/ {"scaling_off", C1, C0, 0, M("#scaling_off wrong parameter count %d", "n"), NONE,
             M("Using #scaling_off[] in a scene - you must specify an object"),
             M("Using #scaling_off[%s] in a logic script!", "0"), "s", ""},
    /*106*/ {"scaling_on", C1, C0, 0, M("#scaling_on wrong parameter count %d", "n"), NONE,
             M("Using #scaling_on[] in a scene - you must specify an object"),
             M("Using #scaling_on[%s] in a logic script!", "0"), "s", ""},
    /*107*/ {"add_exit_button", C0, 0, 0, M("#add_exit_button wrong parameter count >0"), NONE, NONE,
             M("Using #add_exit_button[] not in a scene!?"), "", nullptr},
    /*108*/ {"scene_waits_for_player", C0, 0, 0, M("#scene_waits_for_player takes 0 parameters"), NONE, NONE,
             M("Using #scene_waits_for_player in a logic script!"), "", nullptr},
    /*109*/ {"set_interact_object", C1, 0, 0, M("#set_interact_object wrong parameter count !1"), NONE, NONE,
             M("Using #set_interact_object[] not in a scene!?"), "s", nullptr},
    /*110*/ {"kill_other_scene", C1, 0, 0, M("#kill_other_scene wrong parameter count !1"), NONE, NONE,
             M("Using #kill_other_scene[] not in a scene!?"), "s", nullptr},
    /*111*/ {"set_mega_scaling_zone", C2, C2, 0, M("#set_mega_scaling_zone wrong parameter count %d", "n"), NONE, NONE,
             NONE, "ss", "ss"},
    /*112*/ {"mega_face_random_direction", C1, C0, 0,
             M("#mega_face_random_direction wrong parameter count %d should be 0 or 1", "n"), NONE,
             M("Using #mega_face_random_direction[%s] in a scene - you must specify an object", "0"),
             M("Using #mega_face_random_direction[%s,%s] in a logic script!", "01"), "s", ""},
    /*113*/ {"mega_route_random", C5, C5, 0, M("#mega_route_random wrong parameter count %d should be 5", "n"), NONE, NONE,
             NONE, "siiii", "siiii"},
    /*114*/ {"set_speechbox_coord", C3, C3, 0, M("#set_speechbox_coord expects [object, x, y]"), NONE, NONE, NONE, "sii",
             "sii"},
    /*115*/ {"set_speechbox_tail", C2, C2, 0, M("#set_speechbox_tail expects [object, left|right|center]"), NONE, NONE,
             NONE, "ss", "ss"},
    /*116*/ {"map_zone_drop", C0, C0, 0, M("#map_zone_drop wrong parameter count %d", "n"), NONE, NONE, NONE, "", ""},
    /*117*/ {"reverse_generic_mega_anim", C2, 0, 0, M("#reverse_generic_mega_anim wrong param count"), NONE, NONE,
             M("Using #reverse_generic_mega_anim[%s] in logic script - must be a scene", "0"), "ss", nullptr},
    /*118*/ {"rendering_on", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "|s", "|s"},
    /*119*/ {"player_face_interact_object", C0, 0, 0, M("#player_face_interact_object wrong parameter count - should be 0"),
             NONE, NONE, M("Using #player_face_interact_object[] in a logic script!"), "", nullptr},
    /*120*/ {"mega_face_coord", C2 | C3, 0, 0, M("#mega_face_coord wrong parameter count %d", "n"), NONE, NONE,
             M("#mega_face_coord[%s] only works in a scene", "0"), "ii|sii", nullptr},
    /*121*/ {"set_local", C2, C2, 0, M("#set_local wrong parameter count %d", "n"), NONE, NONE, NONE, "si", "si"},
    /*122*/ {"pop_mega_positions", C0, C0, 0, M("#pop_mega_positions wrong parameter count %d", "n"), NONE, NONE, NONE, "",
             ""},
    /*123*/ {"leave_scene", C1, C1, 0, M("#leave_scene[object] has wrong parameter count"), NONE, NONE, NONE, "s", "s"},
    /*124*/ {"init_cuneform", C0, C0, 0, M("#init_cuneform takes 0 param, my friend"), NONE, NONE, NONE, "", ""},
    /*125*/ {"stop_walk_hands", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "*", "*"},
    /*126*/ {"start_telescope_mode", C0 | C1, C0 | C1, 0, M("#start_telescope_mode 0 or 1 param"), NONE, NONE, NONE, "|s",
             "|s"},
    /*127*/ {"finish_and_wait", C1, 0, 0, M("#finish_and_wait wrong parameter count %d", "n"), NONE, NONE,
             M("Using #finish_and_wait in a logic script!"), "s", nullptr},
    /*128*/ {"gesture", C1 | C2 | C3, C0 | C1 | C2, 0,
             M("#gesture function invalid parameter count, expect: 1 (speaker) or 2 (speaker, expression) or 3 "
               "(speaker, expression, gesture)"),
             M("#gesture function invalid parameter count, expect: 1 (expression) or 2 (expression, gesture)"), NONE,
             NONE, "s|ss|sss", "|s|ss"},
    /*129*/ {"next_speech_line_fast", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "*", "*"},
    /*130*/ {"close_inv", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "*", "*"},
    /*131*/ {"light_switch", C2 | C4, C2 | C4, 0,
             M("#light_switch function invalid parameter count, expect: 2 or 4 (light index, \"on\"|\"off\", shadowmap, "
               "alpha"),
             NONE, NONE, NONE, "is|issi", "is|issi"},
    /*132*/ {"auto_tails", C2, C2, 0, M("#auto_tails requires 2 objects"), NONE, NONE, NONE, "ss", "ss"},
    /*133*/ {"reset_lineovers", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "*", "*"},
    /*134*/ {"tutorial_continue_button", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "*", "*"},
    /*135*/ {"tutorial_mode", ARGS_ANY, ARGS_ANY, 0, NONE, NONE, NONE, NONE, "s", "s"},
};

namespace {

// ---------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------

[[noreturn]] void failWith(const ScriptFunctionInfo& info, const ScriptMessage& message, unsigned argc,
                           const int32_t* ints, const char* const* strings) {
  // The generic form, used for rows whose count message is NONE.
  if (!message.text) scriptError("#%s wrong parameter count %u", info.name, argc);
  std::string text;
  // Each conversion takes the next character of args; the pointer moves only when a character is
  // used.
  const char* args = message.args;
  // The text is copied character by character with each conversion replaced by its value; it never
  // goes to a printf function as a format, so % characters inside parameter strings are never read
  // as conversions.
  for (const char* p = message.text; *p; p++) {
    if (*p != '%') {
      text += *p;
      continue;
    }
    // The character after % is the conversion; only d is formatted as a number, any other letter
    // as text.
    char conversion = *++p;
    // "%%" gives one literal percent sign and takes nothing from args.
    if (conversion == '%') {
      text += '%';
      continue;
    }
    // When args runs out, each remaining conversion shows the parameter count. Example: "wrong
    // param count %d" with args "" forms "wrong param count 3" for three parameters.
    char source = *args ? *args++ : 'n';
    if (conversion == 'd') {
      // Example: M("Using #pause[%d] in a scene ...", "0"), called in a scene with the single
      // parameter 5, reads ints[0] and forms "Using #pause[5] in a scene - you must specify an
      // object".
      int32_t value = source == 'n' ? static_cast<int32_t>(argc) : ints[source - '0'];
      // std::to_string gives the signed decimal form, so a negative parameter prints with its
      // minus sign.
      text += std::to_string(value);
    } else {
      // A %s whose source is 'n' prints the count as text, so a message may use either conversion
      // for it.
      text += source == 'n' ? std::to_string(argc) : std::string(strings[source - '0']);
    }
  }
  // Passed as an argument, not as the format, so the built text is printed as it stands.
  scriptError("%s", text.c_str());
}

// ---------------------------------------------------------------------------
// Effects and handlers
// ---------------------------------------------------------------------------

uint8_t noEffect(unsigned, int32_t*, const char**) { return 0; }

// Installed effects; null means the default (constant-initialized, so an effect
// installed by another module's start-up code is never overwritten).
ScriptFunction s_effects[NUM_BUILTIN_FUNCTIONS];

// Used by builtin only when no effect has been installed for the row.
ScriptFunction defaultEffect(int row) {
  // These functions do nothing by definition (input comes back when the scene ends).
  const char* name = g_scriptFunctionInfo[row].name;
  // Chosen by name, not by row index, so the choice follows the rows wherever they stand in the
  // table.
  if (!strcmp(name, "ui_on") || !strcmp(name, "stop_walk_hands")) return noEffect;
  // Every other row without an installed effect ends the script in builtin with "#name is not
  // available in this build".
  return nullptr;
}

// One handler per row, made by instantiating this template with the row index; each handler knows
// its row without a lookup and still has the plain ScriptFunction signature the table needs.
template <size_t ROW>
uint8_t builtin(unsigned argc, int32_t* ints, const char** strings) {
  // ROW is a compile-time constant, so this reads the constexpr row directly.
  const ScriptFunctionInfo& info = g_scriptFunctionInfo[ROW];
  // The checks are skipped only for rows flagged SKIP_CHECKS_IN_TUTORIAL (voiceover_wait in this
  // table), and only while a game record exists and is in tutorial mode; without a game record
  // they always run.
  if (!((info.flags & SKIP_CHECKS_IN_TUTORIAL) && g_gameRecord && g_gameRecord->m_tutorialMode))
    kz8_check_script_call(ROW, argc, ints, strings);
  // Looked up on every call, so an effect installed or cleared through kz8_set_script_effect after
  // start-up takes hold at the next call.
  ScriptFunction effect = s_effects[ROW] ? s_effects[ROW] : defaultEffect(ROW);
  // Ends the script run with the current script prefix; only ui_on and stop_walk_hands never reach
  // this without an installed effect.
  if (!effect) scriptError("#%s is not available in this build", info.name);
  // The effect's answer is the script's: 0 lets the script go on, anything else stops it for this
  // logic step.
  return effect(argc, ints, strings);
}

// ROWS runs 0 to NUM_BUILTIN_FUNCTIONS-1 in order, so entry n of rows is row n's handler and name.
template <size_t... ROWS>
struct HandlerTable {
  // The pack expansion yields one {handler, name} pair per row, then a {null, null} pair that ends
  // the table; the names come from the constexpr info table, so the whole array is fixed at
  // compile time.
  static constexpr ScriptFunctionRow rows[] = {{&builtin<ROWS>, g_scriptFunctionInfo[ROWS].name}...,
                                               {nullptr, nullptr}};
};

// Deduces ROWS from the index_sequence passed in and returns the static array by reference, sized
// as the row count plus the end pair.
template <size_t... ROWS>
constexpr const ScriptFunctionRow (&handlerRows(std::index_sequence<ROWS...>))[sizeof...(ROWS) + 1] {
  // The array is a static member, so the returned reference stays valid for the whole run.
  return HandlerTable<ROWS...>::rows;
}

}  // namespace

// make_index_sequence<NUM_BUILTIN_FUNCTIONS> gives 0 to 135, so each row of g_scriptFunctionInfo
// gets exactly one handler.
const ScriptFunctionRow (&g_scriptFunctions)[NUM_BUILTIN_FUNCTIONS + 1] =
    handlerRows(std::make_index_sequence<NUM_BUILTIN_FUNCTIONS>());

// The three checks run in order and the first that fails ends the process through failWith; a call
// that passes all three just returns.
void kz8_check_script_call(int row, unsigned argc, const int32_t* ints, const char* const* strings) {
  const ScriptFunctionInfo& info = g_scriptFunctionInfo[row];
  // The context is the caller's at the moment of the call: a scene while the scene manager is
  // stepping runners, a logic script otherwise.
  bool scene = kz8_scene_running();
  // The two masks of a row may differ: pause accepts two parameters in a scene and one in a logic
  // script.
  uint8_t here = scene ? info.sceneCounts : info.logicCounts;
  // Counts above five give no bit, so they fail the count check; the guard also keeps the shift
  // within range. Example: argc 6 gives bit 0.
  uint8_t bit = argc <= MAX_CALL_PARAMS ? static_cast<uint8_t>(1u << argc) : 0;
  // The message that explains a count accepted only in the other context.
  const ScriptMessage& contextMessage = scene ? info.inScene : info.inLogic;
  // A logic-script call uses the separate logic count message only where the row has one (gesture
  // in this table); every other call uses the row's main count message.
  const ScriptMessage& countMessage = (!scene && info.logicCount.text) ? info.logicCount : info.count;
  // For rows flagged CHECK_CONTEXT_FIRST that accept no count here, the context message wins over
  // the count. Example: #speak in a logic script with 7 parameters fails with "#speak functions
  // can only be used in a scene script".
  if ((info.flags & CHECK_CONTEXT_FIRST) && !here) failWith(info, contextMessage, argc, ints, strings);
  // A count that neither context accepts is a plain count error. Example: #teleport with 5
  // parameters gives bit 32, which is in neither C2|C3|C4 nor C3.
  if (!(bit & (info.sceneCounts | info.logicCounts))) failWith(info, countMessage, argc, ints, strings);
  // Example: #teleport with 2 parameters in a logic script passes the check above, since scenes
  // accept 2, and forms "Using #teleport[name] in a logic script!" from strings[0]; #gesture with
  // 3 parameters in a logic script has no context message and gets its logic count message.
  if (!(bit & here)) failWith(info, contextMessage.text ? contextMessage : countMessage, argc, ints, strings);
}

// A linear search over the names in which the first match wins; -1 for a name no row has.
int kz8_script_function_row(const char* name) {
  // Bounded by NUM_BUILTIN_FUNCTIONS, so the end pair of g_scriptFunctions plays no part here.
  for (int row = 0; row < NUM_BUILTIN_FUNCTIONS; row++)
    if (!strcmp(g_scriptFunctionInfo[row].name, name)) return row;
  return -1;
}

bool kz8_set_script_effect(const char* name, ScriptFunction effect) {
  int row = kz8_script_function_row(name);
  // An unknown name leaves every effect unchanged.
  if (row < 0) return false;
  // Passing null puts the row back on its default, since builtin treats a null slot as unset.
  s_effects[row] = effect;
  return true;
}
