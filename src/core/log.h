// Message formatting, logging and the fatal error.
//
// kz8_format writes into one shared buffer: hand its result at once to kz8_fatal
// or kz8_log. kz8_fatal is the single exit for unrecoverable conditions: it logs
// "ERROR: <text>" on standard error, shows a modal box titled "ERROR" (unless the
// environment variable KZ8_NO_MESSAGE_BOX is set, or there is no display), and
// ends the process with status 1. Main thread only.
//
// The fuzzing build (KZ8_FUZZING) instead throws Kz8FatalError from kz8_fatal
// and kz8_check_failed, printing nothing, so a fuzzing target can count the
// engine's rejection of bad data as a clean end of that input.
#pragma once

#include <cstdio>

constexpr int MAX_MESSAGE_LENGTH = 1024;  // bytes of the shared buffer, NUL included

#ifdef KZ8_FUZZING
struct Kz8FatalError {
  const char* text;  // the message, in a buffer the next fatal error overwrites
};
#endif

char* kz8_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void kz8_fatal(const char* text);
void kz8_log(const char* text, const char* prefix = nullptr);

// The stream log lines go to: standard output until kz8_fatal switches it.
FILE* kz8_log_stream();

// Checks on data from files, saves and scripts, and invariants that guard memory.
// Unlike assert they stay on in every build; a failure is the fatal error naming
// the expression, the source file and the line.
#define KZ8_CHECK(expr) \
  ((expr) ? (void)0 : kz8_check_failed(#expr, __FILE__, __LINE__))

[[noreturn]] void kz8_check_failed(const char* expression, const char* file, int line);
