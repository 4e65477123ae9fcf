#include "core/mode_stack.h"

ModeStack* g_modeStack = nullptr;

void ModeStack::push(int32_t m) {
  if (top <= MAX_MODES - 2 && modes[top] != m) {
    ++top;
    modes[top] = m;
  }
}

void ModeStack::pop() {
  modes[top] = MODE_NONE;
  if (top != 0) --top;
}
