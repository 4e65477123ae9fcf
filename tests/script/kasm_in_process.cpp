// The data tool's assembler and disassembler, compiled into the script tests so
// that they assemble their scripts in process. The test program links only the
// script subsystem and the core, not the data tool's command library.
#include "../../tools/kasm_assembler.cpp"
#include "../../tools/kasm_disassembler.cpp"
