// The evaluator of an SC_IF condition, shared by the interpreter and by the
// assembler, which checks its encodings of deeply nested conditions against it.
//
// Items: a compare [c][V a][V b] (c 0..5) sets the flag; OR [42][L] and AND
// [69][L] carry a nesting level L (higher binds tighter); [255] ends. An OR
// while the flag is true, or an AND while it is false, decides its part: the
// compares it governs are skipped up to a connective of the other kind at a
// lower level (evaluation resumes after it) or up to the end.
//
// Reader requirements:
//   uint16_t word(int index)   the word at index; reports a read past the end
//   bool compare(int& pc)      performs the compare at pc, pc moves past it
//   void illegal(int item)     reports a bad item word; must not return
#pragma once

#include <cstdint>

#include "script/script_format.h"

namespace kz8_condition {

template <class Reader>
int skipValue(Reader& reader, int pc) {
  uint16_t kind = reader.word(pc);
  if (kind == VALUE_INT) return pc + 3;
  return pc + 2 + reader.word(pc + 1) / 2;
}

template <class Reader>
int skipCompare(Reader& reader, int pc) {
  uint16_t item = reader.word(pc);
  if (item > COND_LAST_COMPARE) reader.illegal(item);
  return skipValue(reader, skipValue(reader, pc + 1));
}

}  // namespace kz8_condition

// Evaluates the condition items starting at pc; pc ends after the 255.
template <class Reader>
bool kz8_evaluate_condition(Reader& reader, int& pc) {
  using namespace kz8_condition;
  bool flag = true;
  for (;;) {
    uint16_t item = reader.word(pc);
    if (item <= COND_LAST_COMPARE) {
      flag = reader.compare(pc);
    } else if (item == COND_OR || item == COND_AND) {
      uint16_t level = reader.word(pc + 1);
      pc += 2;
      bool decides = (item == COND_OR) == flag;
      if (decides) {
        pc = skipCompare(reader, pc);
        for (;;) {
          uint16_t next = reader.word(pc);
          if (next == COND_END) {
            pc++;
            return flag;
          }
          if (next == item) {
            pc = skipCompare(reader, pc + 2);
          } else if (next == COND_OR || next == COND_AND) {
            if (reader.word(pc + 1) < level) {
              pc += 2;
              break;
            }
            pc = skipCompare(reader, pc + 2);
          } else {
            reader.illegal(next);
          }
        }
        continue;  // the compare after the lower connective decides from here
      }
    } else {
      reader.illegal(item);
    }
    if (reader.word(pc) == COND_END) {
      pc++;
      return flag;
    }
  }
}
