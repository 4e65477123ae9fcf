// kz8-data save: writes a "TL3S" saved-game file from an XML body, and dumps
// one: its header, which of the engine's checks pass, and the body as the
// engine's own reader gets it. The writer keeps its own code (only the
// constants are shared) so that a round trip can catch a misreading.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "saves/save_file.h"
#include "saves/save_format.h"
#include "tool.h"
#include "tool_io.h"

namespace {

// The header's byte layout: 4 magic bytes, then six 32-bit words at offsets 4 to 24 (version, P,
// L, K, P^K, L^K), then 4 tail bytes at 28. That is 4 + 24 + 4 = 32 bytes.
const char* const USAGE =
    "usage: kz8-data save pack BODY.xml OUT [options]\n"
    "       kz8-data save dump FILE\n"
    "\n"
    "pack writes a saved-game file: the 32-byte header \"TL3S\", version 1, P (the\n"
    "packed length), L (the body's length), K, P^K, L^K, C1 7F 7F C1, then the body\n"
    "compressed by zlib (default level, zlib header and checksum). Options, each\n"
    "taking a number (decimal or 0x...), build damaged files for tests:\n"
    "  --key K            K (default 0)\n"
    "  --version V        the header's version word\n"
    "  --length L         the length word at 12 (the check word still from the real L)\n"
    "  --packed-check W   the word at 20 as given\n"
    "  --length-check W   the word at 24 as given\n"
    "\n"
    "dump prints the header's fields, each check the engine makes when it reads\n"
    "the file (pass or FAIL), and the body the engine's reader answers. The exit\n"
    "status is 1 when the engine would refuse the file.\n";

// An empty optional means the word is worked out from the real body and key; a set one is written
// as given.
struct PackOptions {
  uint32_t key = 0;
  uint32_t version = SAVE_FORMAT_VERSION;
  std::optional<uint32_t> length, packedCheck, lengthCheck;
};

// Base 0 lets strtoull read decimal, 0x hex and also octal from a leading 0, so "010" is 8. An
// overflowing value comes back as ULLONG_MAX and fails the UINT32_MAX test.
bool parseNumber(const std::string& text, uint32_t* out) {
  char* end = nullptr;
  unsigned long long value = strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end || value > UINT32_MAX) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

// Reads name/value pairs from index first on. It returns an empty string on success and a message
// otherwise. The value is parsed before the name is looked up, so an unknown option with a bad
// value is reported as a bad number.
std::string parseOptions(const ToolArgs& args, size_t first, PackOptions* options) {
  for (size_t i = first; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return args[i] + " needs a number";
    uint32_t value = 0;
    if (!parseNumber(args[i + 1], &value)) return "not a number: " + args[i + 1];
    const std::string& name = args[i];
    if (name == "--key") {
      options->key = value;
    } else if (name == "--version") {
      options->version = value;
    } else if (name == "--length") {
      options->length = value;
    } else if (name == "--packed-check") {
      options->packedCheck = value;
    } else if (name == "--length-check") {
      options->lengthCheck = value;
    } else {
      return "unknown option " + name;
    }
  }
  return "";
}

int runPack(const ToolArgs& args) {
  // args[0] is "pack", args[1] the body and args[2] the output; options start at index 3.
  if (args.size() < 3) return tool_fail("save pack takes BODY.xml and OUT (see --help)");
  PackOptions options;
  std::string error = parseOptions(args, 3, &options);
  if (!error.empty()) return tool_fail("save pack: " + error);
  Bytes body;
  if (!tool_read_file(args[1], &body)) return tool_fail("save pack: cannot read " + args[1]);

  // compressBound gives the worst-case size. compress2 then reduces packedSize to the bytes
  // actually written, and the buffer is trimmed to match.
  uLongf packedSize = compressBound(body.size());
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, body.data(), body.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
    return tool_fail("save pack: zlib refused the body");
  packed.resize(packedSize);

  const uint32_t p = static_cast<uint32_t>(packedSize);
  const uint32_t l = static_cast<uint32_t>(body.size());
  Bytes out;
  put_bytes(out, SAVE_MAGIC, sizeof(SAVE_MAGIC));
  put_u32(out, options.version);
  put_u32(out, p);
  put_u32(out, options.length.value_or(l));
  put_u32(out, options.key);
  // P=100 (0x64) with K=0x10 gives 0x74; with the default key 0, the check word equals P.
  put_u32(out, options.packedCheck.value_or(p ^ options.key));
  // Unless given, this is the length word as written at offset 12 xor K, so --length on its own
  // still leaves a matching L check word.
  put_u32(out, options.lengthCheck.value_or(options.length.value_or(l) ^ options.key));
  put_bytes(out, SAVE_HEADER_TAIL, sizeof(SAVE_HEADER_TAIL));
  put_bytes(out, packed.data(), packed.size());
  if (!tool_write_file(args[2], out)) return tool_fail("save pack: cannot write " + args[2]);
  return 0;
}

// The name is padded to 22 columns so that pass and FAIL line up.
void printCheck(const char* name, bool pass) { printf("check %-22s %s\n", name, pass ? "pass" : "FAIL"); }

int runDump(const ToolArgs& args) {
  if (args.size() != 2) return tool_fail("save dump takes FILE (see --help)");
  Bytes file;
  if (!tool_read_file(args[1], &file)) return tool_fail("save dump: cannot read " + args[1]);
  // The buffer is zero-filled, so a file shorter than 32 bytes is read with zeros in place of the
  // missing bytes. The size checks then get the real file size.
  uint8_t headerBytes[SAVE_HEADER_SIZE] = {};
  memcpy(headerBytes, file.data(), std::min(file.size(), SAVE_HEADER_SIZE));
  SaveHeader header = kz8_read_save_header(headerBytes);
  SaveHeaderChecks checks = kz8_check_save_header(header, file.size());

  printf("file size     %zu\n", file.size());
  // %.4s prints exactly the four magic bytes, without needing a terminator.
  printf("magic         %.4s\n", reinterpret_cast<const char*>(headerBytes));
  printf("version       %u\n", header.version);
  printf("packed (P)    %u\n", header.packed);
  printf("length (L)    %u\n", header.length);
  printf("key (K)       0x%08x\n", header.key);
  printf("P ^ K         0x%08x\n", header.packedCheck);
  printf("L ^ K         0x%08x\n", header.lengthCheck);
  printCheck("size above header", checks.sizeAboveHeader);
  printCheck("size within cap", checks.sizeWithinCap);
  printCheck("magic", checks.magic);
  printCheck("version", checks.version);
  printCheck("size is 32 + P", checks.sizeMatches);
  printCheck("P check word", checks.packedCheck);
  printCheck("L check word", checks.lengthCheck);
  printCheck("L within cap", checks.lengthWithinCap);

  if (!checks.all()) {
    printf("body: not read (the header fails its checks)\n");
    return 1;
  }
  // The body is read again from the path by the engine's own reader, not from the bytes loaded
  // above. An empty result counts as a failure to inflate, even for a body stored as empty.
  std::string body = kz8_read_save_file(args[1]);
  printCheck("body inflates", !body.empty());
  if (body.empty()) return 1;
  KZ8::XMLDocument document;
  bool parses = kz8_parse_save_body(body, &document);
  printCheck("body parses", parses);
  // The && keeps RootElement from being dereferenced when parsing failed.
  printCheck("root holds elements", parses && kz8_save_children_valid(*document.RootElement()));
  printf("body:\n%s", body.c_str());
  // The body is printed either way, but the exit status is 0 only when it parses and its children
  // pass.
  return parses && kz8_save_children_valid(*document.RootElement()) ? 0 : 1;
}

// The subcommand word stays in args, so pack's arguments start at index 1 and its options at index
// 3.
int runSave(const ToolArgs& args) {
  if (args.empty()) return tool_fail("save takes pack or dump (see --help)");
  if (args[0] == "pack") return runPack(args);
  if (args[0] == "dump") return runDump(args);
  return tool_fail("save: unknown command " + args[0]);
}

}  // namespace

KZ8DATA_COMMAND(save, "save", "writes or dumps a saved-game file (TL3S)", USAGE, runSave);
