// kz8-data text: builds a ".txa" text table from a readable UTF-8 source.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "core/hash.h"
#include "core/text_format.h"
#include "core/util.h"
#include "tool.h"
#include "tool_io.h"

namespace {

// "\n", "\t", "\\" and "\xHH" in a text; anything else after "\" is an error.
bool unescape(const std::string& in, std::string* out, std::string* error) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      *out += in[i];
      continue;
    }
    // After the increment i points at the escape letter; a backslash as the last character has
    // nothing to escape, so the whole text is refused.
    if (++i >= in.size()) return *error = "a '\\' ends the line", false;
    switch (in[i]) {
      case 'n': *out += '\n'; break;
      case 't': *out += '\t'; break;
      case '\\': *out += '\\'; break;
      case 'x': {
        // Both hex digits must sit at i+1 and i+2; for "\x4" at the end, i is 1, i+2 equals the
        // size 3 and the escape is short.
        if (i + 2 >= in.size()) return *error = "short \\x escape", false;
        if (!isxdigit(static_cast<unsigned char>(in[i + 1])) || !isxdigit(static_cast<unsigned char>(in[i + 2])))
          return *error = "bad \\x escape", false;
        // strtol sees only the two digits already checked, so for "\x41" the value is 0x41 and one
        // 'A' is appended.
        long value = strtol(in.substr(i + 1, 2).c_str(), nullptr, 16);
        // A NUL would end the text early in the engine's reader.
        if (value == 0) return *error = "\\x00 cannot be in a text", false;
        *out += static_cast<char>(value);
        // Skips the two digits; the loop's own ++i then moves past the second one.
        i += 2;
        break;
      }
      default: return *error = std::string("unknown escape \\") + in[i], false;
    }
  }
  return true;
}

bool validUtf8(const std::string& text) {
  // Only whether the converter returns null matters; the converted units are discarded. The buffer
  // holds one unit per byte plus two, and UTF-8 never gives more UTF-16 units than bytes.
  std::vector<uint16_t> units(text.size() + 2);
  return kz8_utf8_to_utf16(units.data(), text.c_str(), static_cast<int>(units.size())) != nullptr;
}

int runText(const ToolArgs& args) {
  if (args.size() != 2) return tool_fail("text takes IN and OUT.txa (see --help)");
  std::ifstream in(args[0], std::ios::binary);
  if (!in) return tool_fail("text: cannot read " + args[0]);

  // An ordered map keyed by hash makes the entries come out in ascending hash order and lets a
  // second key with the same hash be caught while reading.
  std::map<uint32_t, std::pair<std::string, std::string>> byHash;  // hash -> key, text
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // Editors may start a UTF-8 file with a byte-order mark; it is not part of the first key.
    if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    // Drops a trailing CR so a file saved with CRLF line ends gives the same keys and texts.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Tested before the blank and comment checks, so a NUL is refused even inside a comment line;
    // texts are stored NUL-terminated below.
    if (line.find('\0') != std::string::npos)
      return tool_fail("text: " + args[0] + ":" + std::to_string(lineNumber) + ": NUL byte in the line");
    if (line.empty() || line[0] == '#') continue;
    std::string where = args[0] + ":" + std::to_string(lineNumber) + ": ";
    size_t tab = line.find('\t');
    // The first tab splits key from text, so the text may hold more tabs; a tab at position 0
    // would leave an empty key.
    if (tab == std::string::npos || tab == 0) return tool_fail("text: " + where + "expected KEY<TAB>TEXT");
    std::string key = line.substr(0, tab);
    std::string text, error;
    if (!unescape(line.substr(tab + 1), &text, &error)) return tool_fail("text: " + where + error);
    // Tested after unescaping, so a \xHH escape that forms a broken byte sequence is refused as
    // well.
    if (!validUtf8(key) || !validUtf8(text)) return tool_fail("text: " + where + "invalid UTF-8");
    uint32_t hash = kz8_hash(key.c_str());
    auto found = byHash.find(hash);
    if (found != byHash.end()) {
      if (found->second.first == key) return tool_fail("text: " + where + "duplicate key '" + key + "'");
      return tool_fail("text: " + where + "keys '" + found->second.first + "' and '" + key +
                       "' have the same hash");
    }
    byHash[hash] = {key, text};
  }

  Bytes out;
  put_bytes(out, TEXT_FILE_MAGIC, 4);
  put_u32(out, 0);
  put_u32(out, static_cast<uint32_t>(byHash.size()));
  // Offsets count from the file's start and texts follow the entry array; with texts "Hi" and
  // "Yes", the first sits at TEXT_HEADER_BYTES + 2 * TEXT_ENTRY_BYTES and the second 3 bytes later
  // (two bytes plus the NUL).
  size_t offset = TEXT_HEADER_BYTES + byHash.size() * TEXT_ENTRY_BYTES;
  for (const auto& [hash, entry] : byHash) {
    // Checked before each offset is narrowed to 32 bits.
    if (offset > 0xFFFFFFFFu) return tool_fail("text: table larger than 4 GiB");
    put_u32(out, hash);
    put_u32(out, static_cast<uint32_t>(offset));
    offset += entry.second.size() + 1;
  }
  // Walks the map in the same order as the entry loop, so each text lands at the offset just
  // recorded for it.
  for (const auto& [hash, entry] : byHash) {
    out.insert(out.end(), entry.second.begin(), entry.second.end());
    out.push_back(0);
  }
  if (!tool_write_file(args[1], out)) return tool_fail("text: cannot write " + args[1]);
  return 0;
}

}  // namespace

KZ8DATA_COMMAND(text, "text", "build a text table (.txa) from KEY<TAB>TEXT lines",
                "usage: kz8-data text IN OUT.txa\n"
                "IN is UTF-8, one KEY<TAB>TEXT line per text. Blank lines and lines starting\n"
                "with '#' are skipped. Escapes in TEXT: \\n, \\t, \\\\ and \\xHH.\n"
                "Refuses duplicate keys, keys with colliding hashes and invalid UTF-8.\n",
                runText);
