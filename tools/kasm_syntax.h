// The script assembly language "kasm": the instructions with a fixed operand
// list, shared by the assembler and the disassembler. `if`, `if.items`, `set`,
// `set.type` and `call` have syntax of their own and are handled by each side.
//
// Operand letters: N a string ("text"), G a global's name ($name, encoded as a
// string), W a word 0..65535, T a jump target (@label). A test instruction ends
// with "else @label", the target taken when the test fails.
#pragma once

#include <cstdint>
#include <cstring>

#include "script/script_format.h"

struct KasmInstruction {
  const char* mnemonic;
  uint16_t opcode;
  const char* operands;  // letters above, T excluded for tests
  bool test;             // operands then "else @label"
};

inline constexpr KasmInstruction KASM_INSTRUCTIONS[] = {
    {"end", SC_END, "", false},
    {"goto", SC_GOTO, "T", false},
    {"quit", SC_QUIT, "", false},
    {"finish", SC_FINISH, "", false},
    {"restart", SC_RESTART, "", false},
    {"finish_if_ui_busy", SC_FINISH_IF_UI_BUSY, "", false},
    {"nop", SC_NOP, "W", false},
    {"inc", SC_INC_GLOBAL, "G", false},
    {"dec", SC_DEC_GLOBAL, "G", false},
    {"random", SC_SET_GLOBAL_RANDOM, "GW", false},
    {"random_new", SC_SET_GLOBAL_RANDOM_NEW, "GW", false},
    {"wait_global", SC_WAIT_GLOBAL, "GW", false},
    {"debug_number", SC_DEBUG_NUMBER, "W", false},
    {"debug_global", SC_DEBUG_GLOBAL, "G", false},
    {"debug_text", SC_DEBUG_TEXT, "N", false},
    {"wait_for", SCENEWAITFOR, "N", false},
    {"wait_camera_scroll", SC_WAIT_CAMERA_SCROLL, "", false},
    {"wait_camera", SC_WAIT_CAMERA, "", false},
    {"speech_loop", START_SPEECH_LOOP, "", false},
    {"end_loop", END_SCRIPT_LOOP, "", false},
    {"end_loop_if_subjects", END_SCRIPT_LOOP_IF_SUBJECTS, "", false},
    {"if_chosen_subject", SC_IF_CHOSEN_SUBJECT, "N", true},
    {"if_selected_item", SC_IF_SELECTED_ITEM, "N", true},
    {"if_holds_item", SC_IF_HOLDS_ITEM, "N", true},
    {"if_not_holds_item", SC_IF_NOT_HOLDS_ITEM, "N", true},
    {"if_within", SC_IF_WITHIN, "NWWWW", true},
    {"if_within_poly", SC_IF_WITHIN_POLY, "NN", true},
    {"if_location", SC_IF_LOCATION, "N", true},
    {"if_speech_menu_exited", SC_IF_SPEECH_MENU_EXITED, "", true},
    {"if_no_subject_matched", SC_IF_NO_SUBJECT_MATCHED, "", true},
    {"if_lifted_object", SC_IF_LIFTED_OBJECT, "N", true},
    {"if_input_on", SC_IF_INPUT_ON, "", true},
    {"if_idle", SC_IF_IDLE, "", true},
    {"if_interacted", SC_IF_INTERACTED, "N", true},
    {"if_looked", SC_IF_LOOKED, "N", true},
    {"if_actioned", SC_IF_ACTIONED, "N", true},
    {"if_interacted_with", SC_IF_INTERACTED_WITH, "NN", true},
    {"if_looked_with", SC_IF_LOOKED_WITH, "NN", true},
    {"if_actioned_with", SC_IF_ACTIONED_WITH, "NN", true},
    {"if_object_hovered", SC_IF_OBJECT_HOVERED, "", true},
    {"if_music_playing", SC_IF_MUSIC_PLAYING, "", true},
    {"if_route_target_within_poly", SC_IF_ROUTE_TARGET_WITHIN_POLY, "NN", true},
    {"if_mega", SC_IF_MEGA, "N", true},
    {"if_object_in_scene", SC_IF_OBJECT_IN_SCENE, "N", true},
    {"if_map_cell", SC_IF_MAP_CELL, "WW", true},
    {"if_secondary_object", SC_IF_SECONDARY_OBJECT, "N", true},
    {"if_local", SC_IF_LOCAL, "NW", true},
    {"if_mouse_in_poly", SC_IF_MOUSE_IN_POLY, "N", true},
};

inline const KasmInstruction* kasm_find_mnemonic(const char* mnemonic) {
  for (const KasmInstruction& instruction : KASM_INSTRUCTIONS)
    if (!strcmp(instruction.mnemonic, mnemonic)) return &instruction;
  return nullptr;
}

inline const KasmInstruction* kasm_find_opcode(uint16_t opcode) {
  for (const KasmInstruction& instruction : KASM_INSTRUCTIONS)
    if (instruction.opcode == opcode) return &instruction;
  return nullptr;
}

// Compare mnemonics of `if.items` and relational operators of `if`, by code 0..5.
inline constexpr const char* KASM_COMPARE_NAMES[] = {"eq", "ne", "ge", "gt", "le", "lt"};
inline constexpr const char* KASM_RELOPS[] = {"==", "!=", ">=", ">", "<=", "<"};
