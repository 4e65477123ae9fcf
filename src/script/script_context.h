// A script cursor: where a script's code starts and where the next run resumes.
// Copied by value; points into its engine's loaded file, which owns the code.
#pragma once

#include <string>

struct ScriptContext {
  const unsigned char* data = nullptr;  // word 0 of the script; null for the empty context
  int pc = 0;                           // next instruction; 0 = start after the header
  std::string name = "None";            // the name the script was asked for
  bool global = false;                  // run by the globals engine (set by the scene manager)

  bool isEmpty() const { return data == nullptr; }
};
