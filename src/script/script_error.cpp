// The script error and trace routines (see script_error.h).
#include "script/script_error.h"

#include <cstdarg>
#include <cstdio>

#include "core/log.h"
#include "script/scene_manager.h"
#include "world/host_queries.h"

namespace {

// Holds "None" until the first ScriptRunScope names a run.
std::string s_currentScriptName = "None";
bool s_scriptTrace = false;
ScriptTraceSink s_traceSink = nullptr;

// Formats after the first used bytes of text (a prefix already there).
void appendFormatted(char* text, size_t size, int used, const char* format, va_list args) {
  // snprintf gives a negative count on an encoding error; the message then starts at the front of
  // the buffer.
  if (used < 0) used = 0;
  // When the prefix already fills the buffer (snprintf returns the length it wanted), the message
  // is dropped; otherwise vsnprintf truncates it to the space left.
  if (used < static_cast<int>(size)) vsnprintf(text + used, size - used, format, args);
}

}  // namespace

void scriptError(const char* format, ...) {
  char text[MAX_MESSAGE_LENGTH];
  int used;
  // Asked at the time of the error, so a script function failing while runners are stepped gets
  // the scene prefix.
  if (kz8_scene_running())
    used = snprintf(text, sizeof(text), "SCRIPT [%s] ", s_currentScriptName.c_str());
  else
    used = snprintf(text, sizeof(text), "OBJECT [%s], SCRIPT [%s] ", kz8_host_current_object_name(),
                    s_currentScriptName.c_str());
  va_list args;
  va_start(args, format);
  appendFormatted(text, sizeof(text), used, format, args);
  va_end(args);
  kz8_fatal(kz8_format("in %s", text));
}

void scriptTrace(const char* format, ...) {
  // Returns before any formatting, so calls from untraced scripts cost nothing more.
  if (!s_scriptTrace) return;
  char line[MAX_MESSAGE_LENGTH];
  int used = snprintf(line, sizeof(line), "SCRIPT [%s] ", s_currentScriptName.c_str());
  va_list args;
  va_start(args, format);
  appendFormatted(line, sizeof(line), used, format, args);
  va_end(args);
  if (s_traceSink) s_traceSink(line);
}

const std::string& kz8_current_script_name() { return s_currentScriptName; }
bool kz8_script_traced() { return s_scriptTrace; }
void kz8_set_script_trace_sink(ScriptTraceSink sink) { s_traceSink = sink; }

ScriptRunScope::ScriptRunScope(const std::string& name, bool trace)
    : m_outerName(s_currentScriptName), m_outerTrace(s_scriptTrace) {
  // The saved values go back in the destructor, so nested scopes unwind in reverse order.
  s_currentScriptName = name;
  s_scriptTrace = trace;
}

ScriptRunScope::~ScriptRunScope() {
  s_currentScriptName = m_outerName;
  s_scriptTrace = m_outerTrace;
}
