// The script engine interface: a loaded set of named scripts, the slots that bind
// a script file's function list to built-in functions, and the speech-loop stack
// that every script run by the engine shares. KessaScript is the implementation.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "script/script_context.h"
#include "script/script_format.h"

// A built-in script function: the parameter count, the int value of each
// parameter and, for string parameters, the string. Returns 0 to let the script
// go on, anything else to stop it for this logic step (or, in SC_SETGLOBALFLAG,
// the value stored).
using ScriptFunction = uint8_t (*)(unsigned argc, int32_t* ints, const char** strings);

class ScriptEngine {
 public:
  ScriptEngine() = default;
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;
  virtual ~ScriptEngine() = default;

  // The script of that name, or the empty context {null, 0, "None"}.
  virtual ScriptContext getScript(const char* name) = 0;
  virtual bool hasScript(const char* name) = 0;
  // Runs until the script yields (true: it resumes at context.pc) or finishes (false).
  virtual bool Process_logic_script(ScriptContext& context, bool trace) = 0;
  virtual int skipTwoWords(int index) = 0;
  virtual int32_t readInt32(ScriptContext& context) = 0;
  virtual const char* readString(ScriptContext& context) = 0;

  // The user interface closes every open speech loop when an interaction starts.
  int loopDepth() const { return m_loopDepth; }
  // A depth outside 0..MAX_SPEECH_LOOPS is fatal: END_SCRIPT_LOOP would read
  // outside the loop stack.
  void setLoopDepth(int depth);
  // Closes every speech loop and forgets where they began (a location's begin scene).
  void clearLoops() {
    m_loopDepth = 0;
    for (int& entry : m_loopStack) entry = 0;
  }

  ScriptFunction functionInSlot(int slot) const { return m_functions[slot]; }
  const std::string& functionName(int slot) const { return m_functionNames[slot]; }

 protected:
  ScriptFunction m_functions[MAX_SCRIPT_FUNCTIONS] = {};  // null = unbound
  std::string m_functionNames[MAX_SCRIPT_FUNCTIONS];      // empty = unbound
  int m_loopDepth = 0;
  int m_loopStack[MAX_SPEECH_LOOPS] = {};  // word index after each open START_SPEECH_LOOP
};
