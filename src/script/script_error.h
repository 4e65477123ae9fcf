// The script error and trace routines, and the name and trace flag of the script
// being run, which they read. Every run of a script sets both for its duration
// (ScriptRunScope) and restores the outer run's values when it returns, so a
// script function that runs another script leaves the caller's prefix intact.
// Main thread only.
#pragma once

#include <string>

// Ends the process: "in " + prefix + message, where the prefix is, in a scene,
// "SCRIPT [name] ", else "OBJECT [object], SCRIPT [name] ".
[[noreturn]] void scriptError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Forms "SCRIPT [name] " + message when the running script is traced; the line
// goes to the trace sink, which by default is nothing.
void scriptTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

const std::string& kz8_current_script_name();  // "None" before any run
bool kz8_script_traced();

// Where formed trace lines go (null: nowhere). For tests and debugging tools.
using ScriptTraceSink = void (*)(const char* line);
void kz8_set_script_trace_sink(ScriptTraceSink sink);

class ScriptRunScope {
 public:
  ScriptRunScope(const std::string& name, bool trace);
  ~ScriptRunScope();
  ScriptRunScope(const ScriptRunScope&) = delete;
  ScriptRunScope& operator=(const ScriptRunScope&) = delete;

 private:
  std::string m_outerName;
  bool m_outerTrace;
};
