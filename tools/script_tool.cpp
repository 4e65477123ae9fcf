// kz8-data script / disasm: compiled scripts ("compiled.kessa" with ".funct" and
// ".funct.xml") from kasm source, and back.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kasm_assembler.h"
#include "kasm_disassembler.h"
#include "tool.h"
#include "tool_io.h"

namespace {

// The usage text handed to the KZ8DATA_COMMAND registration at the end as the script command's
// help; the options it lists are the ones runScript's loop accepts.
const char* const SCRIPT_USAGE =
    "usage: kz8-data script [-o DIR] [--name NAME] [--listing] [-Wno-sig] FILE.kasm\n"
    "\n"
    "Assembles a kasm source into DIR/NAME (default ./compiled.kessa), DIR/NAME.funct\n"
    "(the function list: u16 count, u32 name hashes) and DIR/NAME.funct.xml (root\n"
    "\"functions\", one <function> per slot).\n"
    "\n"
    "  -o DIR      output folder (created when missing)\n"
    "  --name NAME output file name (default compiled.kessa)\n"
    "  --listing   print each script's word offsets beside the source lines\n"
    "  -Wno-sig    argument shapes that the function does not take only warn\n"
    "\n"
    "The language: ';' comments, 'name:' labels, '@name' references, \"strings\"\n"
    "(\\\" \\\\ \\n \\t \\xHH), k\"keys\", $globals, integers (decimal, 0x...).\n"
    "Directives: .funct table|used, .function \"name\", .script \"name\",\n"
    ".script_hash N, .header N|\"text\", .scene, .logic, .word W,..., .unsafe.\n"
    "Instructions: if COND else @L, if.items else @L ITEMS, call FN ARGS,\n"
    "set $g = N | set $g = call FN ARGS, set.type $g T W, the opcodes by name\n"
    "(end, goto, quit, finish, restart, inc, dec, random, wait_global, if_*, ...).\n";

// Usage text for disasm, registered the same way; its options match the parsing loop in runDisasm.
const char* const DISASM_USAGE =
    "usage: kz8-data disasm [--funct FILE.funct] [--names FILE.funct.xml]\n"
    "                       [--script-names FILE] [-o OUT.kasm] FILE.kessa\n"
    "\n"
    "Prints kasm text that assembles back to the same compiled file. Function\n"
    "names come from --names, else from the built-in table by hash, else calls\n"
    "print as #slot. Script names come from --script-names (one candidate name\n"
    "a line, matched by hash); others print with .script_hash. Labels are\n"
    "L<word index>; conditions print as if.items, with the `if` form beside\n"
    "them when they decode to one. Outputs of scripts assembled with -Wno-sig\n"
    "need -Wno-sig again.\n";

// Sends a string's bytes through the same tool_write_file that writes the binary outputs.
bool writeText(const std::string& path, const std::string& text) { return tool_write_file(path, text.data(), text.size()); }

// Parses the options, assembles the one source, and writes the three output files only when
// result.ok holds, so a failed assembly writes nothing.
int runScript(const ToolArgs& args) {
  std::string outDir = ".";
  std::string name = "compiled.kessa";
  std::string source;
  KasmOptions options;
  // Options and the source name may come in any order. An option that needs a value but is last on
  // the line skips its own branch and reaches the '-' check, so a trailing "-o" is reported as an
  // unknown option.
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& arg = args[i];
    if (arg == "-o" && i + 1 < args.size()) outDir = args[++i];
    else if (arg == "--name" && i + 1 < args.size()) name = args[++i];
    else if (arg == "--listing") options.listing = true;
    else if (arg == "-Wno-sig") options.signatureWarnings = true;
    else if (!arg.empty() && arg[0] == '-') return tool_fail("script: unknown option " + arg);
    else if (source.empty()) source = arg;
    else return tool_fail("script takes one source file (see --help)");
  }
  // Only one source is taken; a second non-option argument already failed in the loop.
  if (source.empty()) return tool_fail("script needs a source file (see --help)");
  Bytes text;
  if (!tool_read_file(source, &text)) return tool_fail("script: cannot read " + source);
  // The file's bytes become the source text unchanged, and the source path is passed beside it.
  KasmResult result = kasm_assemble(std::string(text.begin(), text.end()), source, options);
  // Diagnostics are printed before the ok check, so warnings show on success and errors show ahead
  // of the failure line.
  fputs(result.diagnostics.c_str(), stderr);
  if (!result.ok) return tool_fail("script: " + std::to_string(result.errors) + " error(s) in " + source);
  // The listing goes to stdout only after a successful assembly.
  if (options.listing) fputs(result.listing.c_str(), stdout);

  // A folder that cannot be created is not reported here; it surfaces as the write failure below,
  // naming the base path.
  std::error_code ignored;
  std::filesystem::create_directories(outDir, ignored);
  // With the defaults this gives ./compiled.kessa, ./compiled.kessa.funct and
  // ./compiled.kessa.funct.xml.
  std::string base = outDir + "/" + name;
  // The writes short-circuit in order, so if .funct fails the .kessa is already written and the
  // .xml is not; one message names the base path for any of the three.
  if (!tool_write_file(base, result.kessa) || !tool_write_file(base + ".funct", result.funct) ||
      !writeText(base + ".funct.xml", result.functXml))
    return tool_fail("script: cannot write " + base);
  return 0;
}

// Fills a KdisInput from the compiled file and whichever side files were given, then disassembles;
// hasFunct and hasNames record which optional parts were loaded.
int runDisasm(const ToolArgs& args) {
  KdisInput input;
  std::string file, functPath, namesPath, scriptNamesPath, outPath;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& arg = args[i];
    if (arg == "--funct" && i + 1 < args.size()) functPath = args[++i];
    else if (arg == "--names" && i + 1 < args.size()) namesPath = args[++i];
    else if (arg == "--script-names" && i + 1 < args.size()) scriptNamesPath = args[++i];
    else if (arg == "-o" && i + 1 < args.size()) outPath = args[++i];
    else if (!arg.empty() && arg[0] == '-') return tool_fail("disasm: unknown option " + arg);
    else if (file.empty()) file = arg;
    else return tool_fail("disasm takes one compiled file (see --help)");
  }
  if (file.empty()) return tool_fail("disasm needs a compiled file (see --help)");
  if (!tool_read_file(file, &input.kessa)) return tool_fail("disasm: cannot read " + file);
  if (!functPath.empty()) {
    if (!tool_read_file(functPath, &input.funct)) return tool_fail("disasm: cannot read " + functPath);
    input.hasFunct = true;
  }
  if (!namesPath.empty()) {
    Bytes xml;
    if (!tool_read_file(namesPath, &xml)) return tool_fail("disasm: cannot read " + namesPath);
    // The name list is parsed here, before disassembly, so malformed XML fails with its own
    // message naming that file.
    if (!kasm_read_funct_xml(std::string(xml.begin(), xml.end()), &input.names))
      return tool_fail("disasm: " + namesPath + " is not a function-name list");
    input.hasNames = true;
  }
  if (!scriptNamesPath.empty()) {
    std::ifstream in(scriptNamesPath);
    if (!in) return tool_fail("disasm: cannot read " + scriptNamesPath);
    // One candidate name per line; a trailing '\r' is dropped so files with CRLF line ends still
    // match, and blank lines are skipped.
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) input.scriptNames.push_back(line);
    }
  }
  std::string text, error;
  if (!kasm_disassemble(input, &text, &error)) return tool_fail("disasm: " + file + ": " + error);
  // Without -o the text goes to stdout.
  if (outPath.empty()) {
    fputs(text.c_str(), stdout);
    return 0;
  }
  if (!writeText(outPath, text)) return tool_fail("disasm: cannot write " + outPath);
  return 0;
}

}  // namespace

// Registers both commands with their names, one-line summaries, usage texts and run functions.
KZ8DATA_COMMAND(script, "script", "assemble kasm into compiled.kessa + .funct + .funct.xml", SCRIPT_USAGE, runScript);
KZ8DATA_COMMAND(disasm, "disasm", "disassemble a compiled.kessa into kasm", DISASM_USAGE, runDisasm);
