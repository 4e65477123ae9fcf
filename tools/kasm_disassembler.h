// The script disassembler: a compiled script file (with, optionally, its function
// list, the function names and candidate script names) back to kasm text that
// assembles to the same bytes. Pure computation (no files).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KdisInput {
  std::vector<uint8_t> kessa;
  bool hasFunct = false;
  std::vector<uint8_t> funct;             // ".funct"
  bool hasNames = false;
  std::vector<std::string> names;         // ".funct.xml" names, by slot
  std::vector<std::string> scriptNames;   // names to match against the directory's hashes
};

// Returns false with *error set when the file is not a compiled script file.
bool kasm_disassemble(const KdisInput& input, std::string* text, std::string* error);

// The names of a ".funct.xml" text, by slot; false when it does not parse.
bool kasm_read_funct_xml(const std::string& xml, std::vector<std::string>* names);
