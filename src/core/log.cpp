// Message formatting, logging and the fatal error (see log.h).
#include "core/log.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/os.h"

namespace {

char s_message[MAX_MESSAGE_LENGTH];
FILE* s_logStream = nullptr;  // null means standard output (set lazily: stdout is not a constant)

}  // namespace

FILE* kz8_log_stream() { return s_logStream ? s_logStream : stdout; }

char* kz8_format(const char* format, ...) {
  // Formatted aside first: an argument may be the previous result (a path
  // built with kz8_format, named again in an error message).
  char text[MAX_MESSAGE_LENGTH];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  memcpy(s_message, text, sizeof(s_message));
  return s_message;
}

void kz8_log(const char* text, const char* prefix) {
  char line[MAX_MESSAGE_LENGTH];
  snprintf(line, sizeof(line), "%s%s\n", prefix ? prefix : "", text ? text : "");
  FILE* stream = kz8_log_stream();
  fputs(line, stream);
  fflush(stream);
}

#ifdef KZ8_FUZZING

namespace {
char s_fatalText[MAX_MESSAGE_LENGTH];
}  // namespace

void kz8_fatal(const char* text) {
  // Copied: the text is often kz8_format's shared buffer, which the unwinding
  // code may format into again.
  if (text != s_fatalText) snprintf(s_fatalText, sizeof(s_fatalText), "%s", text ? text : "");
  throw Kz8FatalError{s_fatalText};
}

#else

void kz8_fatal(const char* text) {
  // A second fatal error while the first one is ending the process (from a
  // destructor that exit runs) must not call exit again: that is undefined.
  static bool s_ending = false;
  if (!text) text = "";
  s_logStream = stderr;
  kz8_log(text, "ERROR: ");
  if (s_ending) _exit(1);
  s_ending = true;
  kz8_os_show_error_box("ERROR", text);
  fflush(stdout);
  exit(1);
}

#endif

void kz8_check_failed(const char* expression, const char* file, int line) {
  // The path below the source root is enough to find the check.
  const char* shown = strstr(file, "src/");
  char text[MAX_MESSAGE_LENGTH];
  snprintf(text, sizeof(text), "Check failed: %s\n%s(%d)", expression, shown ? shown : file, line);
  kz8_fatal(text);
}
