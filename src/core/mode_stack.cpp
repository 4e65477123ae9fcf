/*
 * Pushes and pops entries of the fixed-size mode stack.
 */
#include "core/mode_stack.h"

ModeStack* g_modeStack = nullptr;

bool ModeStack::push(int32_t m) {
  // With top at 14 the push still lands in slot 15, the last one.
  if (top > MAX_MODES - 2 || modes[top] == m) return false;
  ++top;
  modes[top] = m;
  return true;
}

void ModeStack::pop() {
  modes[top] = MODE_NONE;
  if (top != 0) --top;
}
