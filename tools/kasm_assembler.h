// The script assembler: kasm source text to a compiled script file with its
// function list and function names. Pure computation (no files), so the data
// tool, the tests and the benchmarks share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KasmOptions {
  bool signatureWarnings = false;  // -Wno-sig: argument-shape problems only warn
  bool listing = false;            // fill KasmResult::listing
};

struct KasmResult {
  bool ok = false;                     // no errors: the outputs below are filled
  std::vector<uint8_t> kessa;          // "compiled.kessa"
  std::vector<uint8_t> funct;          // ".funct": u16 count, u32 name hashes
  std::string functXml;                // ".funct.xml"
  std::vector<std::string> functions;  // the function list, by slot
  std::string diagnostics;             // "file:line: error: text" lines
  std::string listing;                 // word offsets beside the source lines
  int errors = 0;
  int warnings = 0;
};

KasmResult kasm_assemble(const std::string& source, const std::string& fileName, const KasmOptions& options = {});

std::vector<uint8_t> kasm_funct_bytes(const std::vector<std::string>& names);
std::string kasm_funct_xml(const std::vector<std::string>& names);
