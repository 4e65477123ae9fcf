// The compiled script format ("compiled.kessa" with its ".funct" list and
// ".funct.xml" names): the constants that the engine's reader and the data
// tool's assembler and disassembler share. No logic lives here.
//
// File: u16 script count N; N directory entries {u32 name hash, u32 byte offset};
// the scripts' code. Code is 16-bit little-endian words; word 0 of a script is
// the header's byte length H, the first instruction is at word H/2 + 1; jump
// targets are absolute word indexes of the script.
#pragma once

#include <cstdint>

constexpr int MAX_SCRIPT_FUNCTIONS = 151;  // slots of a script engine
constexpr int NUM_BUILTIN_FUNCTIONS = 136;  // rows of the function table
constexpr int MAX_SPEECH_LOOPS = 32;       // entries of an engine's loop stack
constexpr int MAX_CALL_PARAMS = 5;         // a sixth parameter is fatal
constexpr int CALL_ARG_SLOTS = 6;          // size of the argument arrays

constexpr int SCRIPT_DIRECTORY_START = 2;  // bytes before the first directory entry
constexpr int SCRIPT_DIRECTORY_ENTRY = 8;  // u32 hash + u32 byte offset
constexpr int FUNCT_LIST_START = 2;        // u16 count, then u32 hashes

// Opcodes. The numbers missing here (1, 2, 3, 18, 31, above 55) are invalid.
enum ScriptOpcode : uint16_t {
  SC_IF = 0,
  SC_END = 4,
  SC_GOTO = 5,
  SC_DEBUG_NUMBER = 6,
  SC_SETGLOBALFLAG = 7,
  SC_DEBUG_GLOBAL = 8,
  SC_QUIT = 9,
  SC_CALL = 10,
  SC_DEBUG_TEXT = 11,
  SC_FINISH = 12,
  SCENEWAITFOR = 13,
  SC_IF_CHOSEN_SUBJECT = 14,
  SC_IF_SELECTED_ITEM = 15,
  SC_IF_HOLDS_ITEM = 16,
  SC_IF_NOT_HOLDS_ITEM = 17,
  SC_SET_GLOBAL_RANDOM = 19,
  START_SPEECH_LOOP = 20,
  END_SCRIPT_LOOP = 21,
  SC_INC_GLOBAL = 22,
  SC_DEC_GLOBAL = 23,
  SC_IF_WITHIN = 24,
  SC_IF_WITHIN_POLY = 25,
  SC_WAIT_CAMERA_SCROLL = 26,
  SC_SET_GLOBAL_RANDOM_NEW = 27,
  SC_RESTART = 28,
  SC_IF_LOCATION = 29,
  SC_WAIT_CAMERA = 30,
  SC_IF_SPEECH_MENU_EXITED = 32,
  SC_IF_NO_SUBJECT_MATCHED = 33,
  END_SCRIPT_LOOP_IF_SUBJECTS = 34,
  SC_IF_LIFTED_OBJECT = 35,
  SC_IF_INPUT_ON = 36,
  SC_IF_IDLE = 37,
  SC_IF_INTERACTED = 38,
  SC_IF_LOOKED = 39,
  SC_IF_ACTIONED = 40,
  SC_IF_INTERACTED_WITH = 41,
  SC_IF_LOOKED_WITH = 42,
  SC_IF_ACTIONED_WITH = 43,
  SC_IF_OBJECT_HOVERED = 44,
  SC_NOP = 45,
  SC_IF_MUSIC_PLAYING = 46,
  SC_IF_ROUTE_TARGET_WITHIN_POLY = 47,
  SC_WAIT_GLOBAL = 48,
  SC_IF_MEGA = 49,
  SC_IF_OBJECT_IN_SCENE = 50,
  SC_IF_MAP_CELL = 51,
  SC_IF_SECONDARY_OBJECT = 52,
  SC_FINISH_IF_UI_BUSY = 53,
  SC_IF_LOCAL = 54,
  SC_IF_MOUSE_IN_POLY = 55,
  SC_LAST_OPCODE = 55,
};

// Items of an SC_IF condition: compares 0..5 (== != >= > <= <), then the
// connectives, each followed by its nesting level, and the end mark.
constexpr uint16_t COND_EQ = 0;
constexpr uint16_t COND_LAST_COMPARE = 5;
constexpr uint16_t COND_OR = 42;
constexpr uint16_t COND_AND = 69;
constexpr uint16_t COND_END = 255;

// Kind word of a condition value: 0 an int32 follows, anything else a global's name.
constexpr uint16_t VALUE_INT = 0;
constexpr uint16_t VALUE_GLOBAL = 1;

// Type word of SC_SETGLOBALFLAG.
constexpr uint16_t SET_TYPE_WORD = 0;
constexpr uint16_t SET_TYPE_CALL = 10;

// 32-bit parameter types of a call.
constexpr uint32_t PARAM_INT = 0;
constexpr uint32_t PARAM_GLOBAL = 1;
constexpr uint32_t PARAM_STRING = 2;
constexpr uint32_t PARAM_KEY = 11;  // a text key: a string like type 2
constexpr uint32_t PARAM_END = 255;
