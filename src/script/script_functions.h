// The table of the 136 built-in script functions (g_scriptFunctions, in slot
// order of the standard function list) and, beside it, what each one accepts:
// the parameter counts in a scene and in an object logic script with the exact
// messages for a wrong count or a wrong context, and the parameter shapes that
// the data tool's assembler checks calls against.
//
// Every built-in handler first checks its count and calling context, then
// performs its effect. Effects belong to the subsystems that a function drives;
// they install them with kz8_set_script_effect. A function without an effect
// ends the script with "#<name> is not available in this build".
// Main thread only.
#pragma once

#include <cstdint>

#include "script/script_engine.h"

struct ScriptFunctionRow {
  ScriptFunction handler;  // null in the end row
  const char* name;
};

// NUM_BUILTIN_FUNCTIONS rows, then the end row {nullptr, nullptr}.
extern const ScriptFunctionRow (&g_scriptFunctions)[NUM_BUILTIN_FUNCTIONS + 1];

// Bits of accepted parameter counts: bit n = n parameters.
constexpr uint8_t ARGS_ANY = 0x3F;

struct ScriptMessage {
  const char* text;  // printf-style, null for none
  // One character per conversion of text: 'n' the parameter count, '0'..'4'
  // parameter k (its int for %d, its string for %s).
  const char* args;
};

enum ScriptFunctionFlags : uint8_t {
  CHECK_CONTEXT_FIRST = 1,     // the context is checked before the count
  SKIP_CHECKS_IN_TUTORIAL = 2, // in tutorial mode the effect runs unchecked
};

struct ScriptFunctionInfo {
  const char* name;
  uint8_t sceneCounts;  // counts accepted in a scene; 0: not in a scene
  uint8_t logicCounts;  // counts accepted in a logic script; 0: scene only
  uint8_t flags;
  ScriptMessage count;       // a count neither context accepts (or, without logicCount, this one)
  ScriptMessage logicCount;  // a count a logic script does not accept, when its text differs
  ScriptMessage inScene;     // in a scene with a count only the logic form takes
  ScriptMessage inLogic;     // in a logic script with a scene form, or a scene-only function
  // Parameter shapes for the assembler: forms separated by '|', one letter per
  // parameter: 's' a string, 'i' an int (a global's value is an int too), '?'
  // either; an empty form is a call without parameters; "*" any parameters;
  // null: the context does not take the function at all.
  const char* sceneForms;
  const char* logicForms;
};

extern const ScriptFunctionInfo g_scriptFunctionInfo[NUM_BUILTIN_FUNCTIONS];

// The row of a built-in function's name, or -1.
int kz8_script_function_row(const char* name);

// Installs the effect of a built-in function (null restores "not available").
// Returns false for a name that is not in the table.
bool kz8_set_script_effect(const char* name, ScriptFunction effect);

// The count and context checks of a row, as its handler performs them; ends the
// process through scriptError when the call is wrong.
void kz8_check_script_call(int row, unsigned argc, const int32_t* ints, const char* const* strings);
