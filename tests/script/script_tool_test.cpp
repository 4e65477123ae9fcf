// kz8-data script and disasm: the exact bytes of a small script, the three
// outputs, disassembly back to the same bytes, and what the assembler rejects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kasm_assembler.h"
#include "kasm_disassembler.h"
#include "core/hash.h"
#include "script/script_functions.h"
#include "support/test_support.h"

namespace {

using kz8test::readFile;
using kz8test::runTool;
using kz8test::TempDir;
using kz8test::writeFile;

// Every opcode and every operand form.
const char* const EVERY_OPCODE = R"(; every opcode
.script "every-opcode"
.header "hdr"
top:
    if $a == 1 or ($b != 2 and $c >= -3) else @next
    if.items else @next eq $a 1, and 2, lt 5 $"odd name"
next:
    nop 0
    debug_number 7
    set $a = 65535
    set $b = call check_all_aligned
    set.type $c 3 9
    debug_global $a
    debug_text "hello \"world\"\n\t\x01"
    call play_sfx 1 "s" 70 0
    call speak "tamsel" k"glob_key" "x"
    call pause $a
    call #5 "o" "a"
    call camera_look_at 100 -4294967 "EASE_IN" 4294967295
    inc $a
    dec $a
    random $a 3
    random_new $a 2
    wait_global $a 4
    wait_for "obj"
    wait_camera_scroll
    wait_camera
    speech_loop
    end_loop
    end_loop_if_subjects
    if_chosen_subject "s" else @top
    if_selected_item "i" else @top
    if_holds_item "i" else @top
    if_not_holds_item "i" else @top
    if_within "o" 1 2 3 4 else @top
    if_within_poly "o" "a" else @top
    if_location "l" else @top
    if_speech_menu_exited else @top
    if_no_subject_matched else @top
    if_lifted_object "o" else @top
    if_input_on else @top
    if_idle else @top
    if_interacted "o" else @top
    if_looked "o" else @top
    if_actioned "o" else @top
    if_interacted_with "a" "b" else @top
    if_looked_with "a" "b" else @top
    if_actioned_with "a" "b" else @top
    if_object_hovered else @top
    if_music_playing else @top
    if_route_target_within_poly "o" "a" else @top
    if_mega "o" else @top
    if_object_in_scene "o" else @top
    if_map_cell 1 2 else @top
    if_secondary_object "o" else @top
    if_local "n" 3 else @top
    if_mouse_in_poly "a" else @top
    finish_if_ui_busy
    quit
    finish
    restart
    goto @top
    end
.script "second"
.header 6
    call ui_on
    end
)";

// The three outputs of the script command, read back from out/: the script and the function list
// as bytes, and the function-list XML as text.
struct Built {
  std::vector<uint8_t> kessa, funct;
  std::string xml;
};

// Runs "script -o dir/out", then any extra options, with the input path last. A nonzero status
// records a failure but the outputs are still read, so a later comparison fails too. Building
// twice into one dir overwrites in.kasm and the outputs.
Built build(const TempDir& dir, const std::string& source, const std::vector<std::string>& extra = {}) {
  writeFile(dir.file("in.kasm"), source);
  std::vector<std::string> args = {"script", "-o", dir.file("out")};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(dir.file("in.kasm"));
  kz8test::CommandResult result = runTool(args);
  EXPECT_EQ(result.status, 0) << result.output;
  Built built;
  std::string k = readFile(dir.file("out/compiled.kessa"));
  std::string f = readFile(dir.file("out/compiled.kessa.funct"));
  built.kessa.assign(k.begin(), k.end());
  built.funct.assign(f.begin(), f.end());
  built.xml = readFile(dir.file("out/compiled.kessa.funct.xml"));
  return built;
}

// Pins the exact encoding of a one-call script. The vectors are compared whole, so any change in
// length or in any byte fails here.
TEST(ScriptTool, ACallOfPauseAssemblesToTheKnownBytes) {
  TempDir dir;
  Built built = build(dir, ".script \"a\"\n    call pause 10\n    end\n");
  const std::vector<uint8_t> golden = {0x01, 0x00, 0x61, 0x00, 0x00, 0x00, 0x0a, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0x0a, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x04, 0x00};
  EXPECT_EQ(built.kessa, golden);
}

// Without .funct used, the function list holds every engine function and then each .function name.
// Here that is 137 entries, the last being "mystery", so the file is 2 + 4*137 = 550 bytes.
TEST(ScriptTool, WritesTheFunctionListAndItsNames) {
  TempDir dir;
  Built table = build(dir, ".function \"mystery\"\n.script \"a\"\n end\n");
  ASSERT_EQ(table.funct.size(), 2u + 4 * 137);
  // The first two bytes are the entry count as a little-endian 16-bit number.
  EXPECT_EQ(table.funct[0] | table.funct[1] << 8, 137);
  // Entry j is a little-endian 32-bit hash starting at byte 2 + 4*j. For example, entry 1 takes
  // bytes 6 to 9.
  auto hashAt = [](const std::vector<uint8_t>& f, int j) {
    return static_cast<uint32_t>(f[2 + 4 * j] | f[3 + 4 * j] << 8 | f[4 + 4 * j] << 16 | f[5 + 4 * j] << 24);
  };
  EXPECT_EQ(hashAt(table.funct, 0), kz8_hash("pause"));
  EXPECT_EQ(hashAt(table.funct, 135), kz8_hash("tutorial_mode"));
  EXPECT_EQ(hashAt(table.funct, 136), kz8_hash("mystery"));
  // rfind from position 0 can only match at the start, so this checks that the XML begins with its
  // declaration.
  EXPECT_EQ(table.xml.rfind("<?xml", 0), 0u);
  EXPECT_NE(table.xml.find("<functions>\n\t<function>pause</function>\n"), std::string::npos);
  EXPECT_NE(table.xml.find("\t<function>mystery</function>\n</functions>"), std::string::npos);

  // Only the functions used, in order of first use.
  Built used = build(dir, ".funct used\n.script \"a\"\n call ui_on\n call pause 1\n call ui_on\n end\n");
  // With .funct used, each called function appears once, in order of first call, so ui_on called
  // twice still gives 2 entries: 2 + 4*2 = 10 bytes.
  ASSERT_EQ(used.funct.size(), 2u + 4 * 2);
  EXPECT_EQ(hashAt(used.funct, 0), kz8_hash("ui_on"));
  EXPECT_EQ(hashAt(used.funct, 1), kz8_hash("pause"));
  EXPECT_EQ(used.xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<functions>\n\t<function>ui_on</function>\n"
                      "\t<function>pause</function>\n</functions>\n");
}

// Disassembles the EVERY_OPCODE build and reassembles the text, once with name files and once with
// none, and expects identical script bytes both times.
TEST(ScriptTool, DisassemblyAssemblesBackToTheSameBytes) {
  TempDir dir;
  Built original = build(dir, EVERY_OPCODE);
  // Names for both scripts, so disasm can write .script "every-opcode" in place of a hash.
  writeFile(dir.file("names.txt"), std::string("every-opcode\nsecond\n"));
  struct Variant {
    std::vector<std::string> options;
  };
  // The first variant passes the function list, its XML names and the script names; the second
  // passes only the compiled file.
  const Variant variants[] = {
      {{"--funct", dir.file("out/compiled.kessa.funct"), "--names", dir.file("out/compiled.kessa.funct.xml"),
        "--script-names", dir.file("names.txt")}},
      {{}},  // no names at all: #slots and .script_hash
  };
  // Each variant rebuilds in a fresh TempDir, so its outputs never overwrite the original's.
  for (const Variant& v : variants) {
    std::vector<std::string> args = {"disasm", dir.file("out/compiled.kessa")};
    args.insert(args.end(), v.options.begin(), v.options.end());
    kz8test::CommandResult text = runTool(args);
    ASSERT_EQ(text.status, 0) << text.output;
    TempDir again;
    // The disassembled text is reassembled with -Wno-sig as an extra option.
    Built back = build(again, text.output, {"-Wno-sig"});
    EXPECT_EQ(back.kessa, original.kessa) << text.output;
    // Only with the function list supplied must the funct file match and calls appear by name. The
    // source condition of an if also comes back as a comment.
    if (!v.options.empty()) {
      EXPECT_EQ(back.funct, original.funct);
      EXPECT_NE(text.output.find(".script \"every-opcode\""), std::string::npos);
      EXPECT_NE(text.output.find("call check_all_aligned"), std::string::npos);
      EXPECT_NE(text.output.find("; if $a == 1 or ($b != 2 and $c >= -3)"), std::string::npos) << text.output;
    } else {
      // With no names, scripts come out as .script_hash and calls by slot number, such as #71.
      EXPECT_NE(text.output.find(".script_hash"), std::string::npos);
      EXPECT_NE(text.output.find("call #71"), std::string::npos);
    }
  }
}

// Under .unsafe the assembler builds each of these. Disassembly, given only the function list,
// must still reproduce the bytes.
TEST(ScriptTool, FixturesBuiltUnsafeDisassembleBackToTheirBytes) {
  // Raw words, a target off the instructions, more than five parameters, a
  // slot beyond the engine and a script without an end.
  const char* source = R"(.funct used
.function "mystery"
.unsafe
.script "fixture"
    .word 1, 2
here:
    call #200 1 2 3 4 5 6
    goto 4
    if.items else @here end, eq 1 1
    random $a 0
.script "tail"
    nop 1
)";
  TempDir dir;
  Built original = build(dir, source);
  kz8test::CommandResult text =
      runTool({"disasm", dir.file("out/compiled.kessa"), "--funct", dir.file("out/compiled.kessa.funct")});
  ASSERT_EQ(text.status, 0) << text.output;
  TempDir again;
  Built back = build(again, text.output);
  EXPECT_EQ(back.kessa, original.kessa) << text.output;
}

// --listing prints each source line after its word offset. The call starts at word 1 and the label
// after it at word 9, so "call pause 10" fills words 1 to 8.
TEST(ScriptTool, ListingShowsWordOffsets) {
  TempDir dir;
  writeFile(dir.file("in.kasm"), std::string(".script \"a\"\n    call pause 10\nhere:\n    goto @here\n"));
  kz8test::CommandResult result = runTool({"script", "--listing", "-o", dir.file("out"), dir.file("in.kasm")});
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("     1      call pause 10"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("     9  here:"), std::string::npos) << result.output;
}

// A failed build exits with status 1, names the file and line, and writes no compiled.kessa.
// --help on either command exits with 0.
TEST(ScriptTool, ErrorsNameTheLineAndWriteNothing) {
  TempDir dir;
  writeFile(dir.file("bad.kasm"), std::string(".script \"a\"\n    frobnicate\n    end\n"));
  kz8test::CommandResult result = runTool({"script", "-o", dir.file("out"), dir.file("bad.kasm")});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("bad.kasm:2: error: unknown mnemonic 'frobnicate'"), std::string::npos)
      << result.output;
  EXPECT_FALSE(kz8test::fileExists(dir.file("out/compiled.kessa")));
  EXPECT_EQ(runTool({"script", "--help"}).status, 0);
  EXPECT_EQ(runTool({"disasm", "--help"}).status, 0);
}

// A source the assembler must refuse, with a substring its diagnostics must contain.
struct Rejection {
  const char* source;
  const char* error;  // part of the diagnostic
};

// kasm_assemble is called without options here, and the pause "tamsel" case below is rejected
// outright. The test after this one accepts the same source once signatureWarnings is set.
TEST(ScriptAssembler, RejectsWhatTheEngineWouldMisread) {
  const Rejection cases[] = {
      {".script \"a\"\n jump @x\n", "unknown mnemonic 'jump'"},
      {".script \"a\"\n call fly_away\n end\n", "unknown function 'fly_away'"},
      {".script \"a\"\n goto @nowhere\n", "label 'nowhere' is not defined"},
      {".script \"a\"\nx:\nx:\n end\n", "label 'x' defined twice"},
      {".script \"a\"\n end\n.script \"b\"\n end\n.script \"a\"\n end\n", "script \"a\" defined twice"},
      {".script \"b\\xBE\"\n end\n.script \"aA\"\n end\n", "has the same hash as"},
      {".script \"None\"\n end\n", "must not be named \"None\""},
      {" end\n", "an instruction outside a .script"},
      // A true inner OR skips the outer OR after it and lands in the next AND group.
      {".script \"a\"\n if ($a == 1 and ($b == 1 or $c == 1)) or ($d == 1 and $a == 2) else @x\nx: end\n",
       "condition too deeply nested for one SC_IF; split it"},
      {".script \"a\"\n call pause \"tamsel\"\n end\n", "pause takes (string, int) in a scene and (int) in a logic"},
      {".script \"a\"\n call add_to_inv \"tamsel\" $item\n end\n", "add_to_inv takes (string, string)"},
      {".script \"a\"\n.logic\n call speak \"tamsel\" \"hello\"\n end\n", "speak is scene only"},
      {".script \"a\"\n.scene\n call play_animation \"anim\"\n end\n", "in a scene, not (string)"},
      {".script \"a\"\n call set_y_sort_timer\n end\n", "set_y_sort_timer takes nothing"},
      {".script \"a\"\n call ui_on 1 2 3 4 5 6\n end\n", "at most 5 parameters"},
      {".script \"a\"\n call #151\n end\n", "slot 151 is beyond the engine's 151 slots"},
      {".script \"a\"\n random_new $a 1\n end\n", "random_new needs a range of at least 2"},
      {".script \"a\"\n random $a 0\n end\n", "random needs a range of at least 1"},
      {".script \"a\"\n set $a = 70000\n end\n", "set stores 0..65535"},
      {".script \"a\"\n set $a = -1\n end\n", "set stores 0..65535"},
      {".script \"a\"\n nop 65536\n end\n", "out of range 0..65535"},
      {".script \"a\"\n call pause 4294967296\n end\n", "out of range"},
      {".script \"a\"\n debug_text \"a\\x00b\"\n end\n", "must not contain a NUL"},
      {".script \"a\"\n debug_text \"open\n end\n", "without its closing quote"},
      {".script \"a\"\n if.items else @x eq 1 1, or 1\nx: end\n", "alternate compare, connective"},
      {".script \"a\"\n goto 3\n", "expected an @label"},
      {".script \"a\"\n end\n.header 6\n", "before the script's first instruction"},
      {".script \"a\"\n call ui_on\n.funct used\n end\n", ".funct must come before"},
  };
  // A case passes only when ok is false and the expected text appears. On failure the source is
  // printed to show which case it was.
  for (const Rejection& r : cases) {
    KasmResult result = kasm_assemble(r.source, "t.kasm");
    EXPECT_FALSE(result.ok) << r.source;
    EXPECT_NE(result.diagnostics.find(r.error), std::string::npos) << r.source << "\n" << result.diagnostics;
  }
}

// The same call that is an error above assembles here, counting exactly one warning.
TEST(ScriptAssembler, SignatureProblemsOnlyWarnWithNoSig) {
  KasmOptions options;
  options.signatureWarnings = true;
  KasmResult result = kasm_assemble(".script \"a\"\n call pause \"tamsel\"\n end\n", "t.kasm", options);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.warnings, 1);
}

// A global is accepted as the int argument of both pause and play_sfx in a logic script.
TEST(ScriptAssembler, AcceptsGlobalsWhereIntsAreRead) {
  KasmResult result = kasm_assemble(".script \"a\"\n.logic\n call pause $delay\n call play_sfx $ch \"s\" 70 0\n end\n", "t.kasm");
  EXPECT_TRUE(result.ok) << result.diagnostics;
}

TEST(ScriptAssembler, AddsAMissingEndWithAWarning) {
  KasmResult result = kasm_assemble(".script \"a\"\n nop 0\n.script \"b\"\n goto @b\nb: end\n", "t.kasm");
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.warnings, 1);
  EXPECT_NE(result.diagnostics.find("t.kasm:2: warning: script \"a\" does not end"), std::string::npos);
}

}  // namespace
