// The script disassembler (see kasm_disassembler.h). Each script is decoded
// into lines; anything the assembler would not write back word for word (an
// unknown opcode, a malformed operand) becomes `.word` lines, one per word, so
// that every word index can carry a label.
#include "kasm_disassembler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "core/hash.h"
#include "core/xml.h"
#include "kasm_syntax.h"
#include "script/script_format.h"
#include "script/script_functions.h"

namespace {

// Reads a little-endian 16-bit value from bytes at and at+1, which the caller must keep inside the
// buffer; for example, bytes 0x34, 0x12 give 0x1234.
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
// Joins two little-endian halves, so the four bytes at..at+3 are read lowest first.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(u16(b, at)) | static_cast<uint32_t>(u16(b, at + 2)) << 16;
}

// Formats as 0x followed by eight uppercase hex digits, for example 255 gives "0x000000FF"; used
// for script hashes and unmatched function hashes.
std::string hex32(uint32_t value) {
  char text[16];
  snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value));
  return text;
}

// Quotes raw bytes for the source text: quote, backslash, newline and tab get backslash escapes,
// and other control bytes and DEL become \xHH. Bytes 0x80 and above pass through unchanged, so the
// bytes 'a', 0x01 print as "a\x01".
std::string quote(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      snprintf(esc, sizeof(esc), "\\x%02X", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Every character must be alphanumeric, '_', '.' or, with allowDash, '-'. Without allowDash the
// first character must also be a letter or '_'; with it, any allowed first character passes,
// digits included. Empty names are never plain.
bool isPlainName(const std::string& name, bool allowDash) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || (allowDash && c == '-'))) return false;
  return isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_' || allowDash;
}

// Plain global names print bare after '$'; any other name is quoted, so a flag named "my flag"
// prints as $"my flag".
std::string globalRef(const std::string& name) { return isPlainName(name, true) ? "$" + name : "$" + quote(name); }

// A script's words, with decoding that fails (returns false) on anything the
// assembler would encode differently.
class Decoder {
 public:
  // Keeps only a reference, so the word vector must outlive the decoder; ScriptPrinter passes the
  // same vector it holds.
  Decoder(const std::vector<uint16_t>& words) : m_words(words) {}
  // Reads one word and advances pc only on success; an out-of-range pc fails and leaves pc as it
  // was.
  bool word(int& pc, uint16_t* out) const {
    if (pc < 0 || pc >= static_cast<int>(m_words.size())) return false;
    *out = m_words[pc++];
    return true;
  }
  // The low word comes first, then the high word, matching the byte order of u32.
  bool int32(int& pc, int32_t* out) const {
    uint16_t low, high;
    if (!word(pc, &low) || !word(pc, &high)) return false;
    *out = static_cast<int32_t>(static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16);
    return true;
  }
  // A string in the assembler's form: the bytes, one NUL, zero padding to even.
  bool string(int& pc, std::string* out) const {
    uint16_t length;
    // The length counts bytes and must be even and at least 2, since even an empty string takes
    // one NUL plus one padding byte.
    if (!word(pc, &length) || length < 2 || length % 2) return false;
    if (pc + length / 2 > static_cast<int>(m_words.size())) return false;
    std::string bytes;
    for (int i = 0; i < length / 2; i++) {
      // Each word carries two bytes, low byte first.
      uint16_t w = m_words[pc + i];
      bytes += static_cast<char>(w & 0xFF);
      bytes += static_cast<char>(w >> 8);
    }
    size_t nul = bytes.find('\0');
    // The assembler's length is the text plus its NUL, rounded up to even: "ab" has nul at 2, so 3
    // rounds up to 4, and "abc" gives exactly 4.
    size_t canonical = nul + 1 + ((nul + 1) % 2);
    if (nul == std::string::npos || canonical != length) return false;
    // Every byte from the NUL on must be zero; padding with any other value would not be written
    // back the same way.
    for (size_t i = nul; i < bytes.size(); i++)
      if (bytes[i]) return false;
    pc += length / 2;
    *out = bytes.substr(0, nul);
    return true;
  }

 private:
  const std::vector<uint16_t>& m_words;
};

// One output line. The text holds one \x01 placeholder per entry in targets, in the same order,
// and print() substitutes them.
struct Line {
  int at = 0;
  int end = 0;  // words covered
  std::string text;
  std::vector<int> targets;  // word indexes of the line's @label operands, in order
  std::string comment;
};

// One condition item as decoded. A compare uses code and the printed operands a and b; a
// connective uses code and its nesting level.
struct CondItem {
  bool compare = false;
  int code = 0;         // compare 0..5, or COND_OR / COND_AND
  int level = 0;
  std::string a, b;     // printed values
};

struct Functions {
  std::vector<std::string> names;  // by slot; empty = unknown
  size_t count = 0;
  bool known = false;              // a list (from .funct or names) exists
};

// decode() must run before print(). decode() fills m_lines and raises m_needsUnsafe; print() only
// reads them.
class ScriptPrinter {
 public:
  ScriptPrinter(const std::vector<uint16_t>& words, const Functions& functions)
      : m_words(words), m_decoder(words), m_functions(functions) {}

  // Decodes from the first instruction; false when even the header is broken.
  void decode(int first);
  bool needsUnsafe() const { return m_needsUnsafe; }
  std::string print() const;

 private:
  bool decodeOne(int at, Line* line);
  bool decodeCall(int& pc, std::string* text);
  bool decodeValue(int& pc, std::string* text);
  bool decodeCondition(int& pc, std::vector<CondItem>* items);
  std::string treeComment(const std::vector<CondItem>& items) const;

  const std::vector<uint16_t>& m_words;
  Decoder m_decoder;
  const Functions& m_functions;
  std::vector<Line> m_lines;
  int m_first = 1;
  // Raised by anything the output must mark with .unsafe: slots at or above MAX_SCRIPT_FUNCTIONS,
  // more than MAX_CALL_PARAMS arguments, small random operands, a script not ending in end, goto
  // or restart, or jumps that miss a line start.
  bool m_needsUnsafe = false;
};

// An operand is VALUE_INT followed by a two-word integer, or VALUE_GLOBAL followed by a non-empty
// string; any other kind fails the whole line.
bool ScriptPrinter::decodeValue(int& pc, std::string* text) {
  uint16_t kind;
  if (!m_decoder.word(pc, &kind)) return false;
  if (kind == VALUE_INT) {
    int32_t v;
    if (!m_decoder.int32(pc, &v)) return false;
    *text = std::to_string(v);
    return true;
  }
  std::string name;
  if (kind != VALUE_GLOBAL || !m_decoder.string(pc, &name) || name.empty()) return false;
  *text = globalRef(name);
  return true;
}

bool ScriptPrinter::decodeCondition(int& pc, std::vector<CondItem>* items) {
  for (;;) {
    uint16_t item;
    // Compare codes 0..COND_LAST_COMPARE take two values, connectives take one level word, and
    // COND_END stops; any other word fails.
    if (!m_decoder.word(pc, &item)) return false;
    CondItem c;
    if (item <= COND_LAST_COMPARE) {
      c.compare = true;
      c.code = item;
      if (!decodeValue(pc, &c.a) || !decodeValue(pc, &c.b)) return false;
    } else if (item == COND_OR || item == COND_AND) {
      c.code = item;
      uint16_t level;
      if (!m_decoder.word(pc, &level)) return false;
      c.level = level;
    } else if (item == COND_END) {
      break;
    } else {
      return false;
    }
    items->push_back(c);
  }
  // The assembler writes compare (connective compare)* only.
  if (items->empty() || items->size() % 2 == 0) return false;
  for (size_t i = 0; i < items->size(); i++)
    if ((*items)[i].compare != (i % 2 == 0)) return false;
  return true;
}

// The `if` form of items when they are exactly what the assembler emits for
// some condition: every connective at its group's depth, chains merged.
struct TreeBuilder {
  const std::vector<CondItem>& items;  // compare k at 2k, connective k at 2k+1

  // Renders compares first..last inclusive at the given depth. Connectives whose level equals
  // depth split the range and must all be one kind; a level below depth fails. For a or(1) b
  // and(2) c at depth 1, the split at the or gives "a" and the group (b and c), so the result is
  // "a or (b and c)".
  bool build(int first, int last, int depth, bool parenthesize, std::string* out) const {
    if (first == last) {
      const CondItem& c = items[2 * first];
      *out = c.a + " " + KASM_RELOPS[c.code] + " " + c.b;
      return true;
    }
    int kind = -1;
    std::vector<int> splits;
    for (int k = first; k < last; k++) {
      const CondItem& conn = items[2 * k + 1];
      if (conn.level < depth) return false;
      if (conn.level == depth) {
        if (kind >= 0 && conn.code != kind) return false;
        kind = conn.code;
        splits.push_back(k);
      }
    }
    // A range of several compares with no connective at this depth has no source form at this
    // level.
    if (kind < 0) return false;
    std::string text;
    int start = first;
    splits.push_back(last);
    for (int split : splits) {
      std::string part;
      if (start != split) {
        // A nested group must be of the other kind: same-kind chains are merged.
        for (int k = start; k < split; k++)
          if (items[2 * k + 1].level == depth + 1 && items[2 * k + 1].code == kind) return false;
      }
      // Sub-ranges are built one level deeper and parenthesized; a single compare returns without
      // parentheses.
      if (!build(start, split, depth + 1, true, &part)) return false;
      if (!text.empty()) text += kind == COND_OR ? " or " : " and ";
      text += part;
      start = split + 1;
    }
    *out = parenthesize ? "(" + text + ")" : text;
    return true;
  }
};

std::string ScriptPrinter::treeComment(const std::vector<CondItem>& items) const {
  TreeBuilder builder{items};
  std::string text;
  // With 2n+1 items, size/2 is n, the index of the last compare, which is what the inclusive
  // build() expects; for three items it calls build(0, 1).
  int compares = static_cast<int>(items.size() / 2);
  // An empty comment means the items match no condition the assembler would emit; decodeOne then
  // adds no comment line.
  if (!builder.build(0, compares, 1, false, &text)) return "";
  return "if " + text;
}

// Reads the slot word, then parameters, each a 32-bit type plus its payload, until PARAM_END.
// Globals must be non-empty, strings may be empty, and keys print with a k prefix.
bool ScriptPrinter::decodeCall(int& pc, std::string* text) {
  uint16_t slot;
  if (!m_decoder.word(pc, &slot)) return false;
  std::string fn = "#" + std::to_string(slot);
  if (slot < m_functions.names.size()) {
    const std::string& name = m_functions.names[slot];
    // By name only when the name finds this very slot again.
    auto first = std::find(m_functions.names.begin(), m_functions.names.end(), name);
    // Empty, non-plain or duplicated names fall back to #slot, because the name's first match in
    // the list must be this slot.
    if (isPlainName(name, false) && first - m_functions.names.begin() == slot) fn = name;
  }
  if (slot >= MAX_SCRIPT_FUNCTIONS) m_needsUnsafe = true;
  std::string args;
  int count = 0;
  for (;;) {
    int32_t type;
    if (!m_decoder.int32(pc, &type)) return false;
    if (static_cast<uint32_t>(type) == PARAM_END) break;
    std::string value;
    if (type == static_cast<int32_t>(PARAM_INT)) {
      int32_t v;
      if (!m_decoder.int32(pc, &v)) return false;
      value = std::to_string(v);
    } else if (type == static_cast<int32_t>(PARAM_GLOBAL)) {
      if (!m_decoder.string(pc, &value) || value.empty()) return false;
      value = globalRef(value);
    } else if (type == static_cast<int32_t>(PARAM_STRING) || type == static_cast<int32_t>(PARAM_KEY)) {
      if (!m_decoder.string(pc, &value)) return false;
      value = (type == static_cast<int32_t>(PARAM_KEY) ? "k" : "") + quote(value);
    } else {
      return false;
    }
    args += " " + value;
    count++;
  }
  if (count > MAX_CALL_PARAMS) m_needsUnsafe = true;
  *text = fn + args;
  return true;
}

// if, call and set have their own shapes. Other opcodes follow the table's operand letters: N is a
// quoted string, G a global, W a word, and any other letter a jump target. Test instructions add
// an else target. On failure the line is left part-filled, and decode() replaces it.
bool ScriptPrinter::decodeOne(int at, Line* line) {
  int pc = at;
  uint16_t op;
  if (!m_decoder.word(pc, &op)) return false;
  line->at = at;
  // Records the target word and leaves a placeholder, since labels are known only after every line
  // is decoded.
  auto target = [&](std::string* text) {
    uint16_t t;
    if (!m_decoder.word(pc, &t)) return false;
    line->targets.push_back(t);
    *text += " \x01";  // the label (or number) is filled in when printing
    return true;
  };
  std::string text;
  if (op == SC_IF) {
    std::vector<CondItem> items;
    text = "if.items else";
    if (!target(&text) || !decodeCondition(pc, &items)) return false;
    for (size_t i = 0; i < items.size(); i++) {
      const CondItem& c = items[i];
      text += i ? ", " : " ";
      if (c.compare) text += std::string(KASM_COMPARE_NAMES[c.code]) + " " + c.a + " " + c.b;
      else text += std::string(c.code == COND_OR ? "or " : "and ") + std::to_string(c.level);
    }
    line->comment = treeComment(items);
  } else if (op == SC_CALL) {
    std::string call;
    if (!decodeCall(pc, &call)) return false;
    text = "call " + call;
  } else if (op == SC_SETGLOBALFLAG) {
    std::string name;
    uint16_t type;
    if (!m_decoder.string(pc, &name) || name.empty() || !m_decoder.word(pc, &type)) return false;
    // SET_TYPE_CALL is followed by a call. Every other type takes one word: SET_TYPE_WORD prints
    // as an assignment, and other types print raw through set.type.
    if (type == SET_TYPE_CALL) {
      std::string call;
      if (!decodeCall(pc, &call)) return false;
      text = "set " + globalRef(name) + " = call " + call;
    } else {
      uint16_t value;
      if (!m_decoder.word(pc, &value)) return false;
      text = type == SET_TYPE_WORD ? "set " + globalRef(name) + " = " + std::to_string(value)
                                   : "set.type " + globalRef(name) + " " + std::to_string(type) + " " +
                                         std::to_string(value);
    }
  } else {
    const KasmInstruction* instr = kasm_find_opcode(op);
    if (!instr) return false;
    text = instr->mnemonic;
    for (const char* o = instr->operands; *o; o++) {
      if (*o == 'N' || *o == 'G') {
        std::string s;
        if (!m_decoder.string(pc, &s)) return false;
        if (*o == 'G' && s.empty()) return false;
        text += " " + (*o == 'G' ? globalRef(s) : quote(s));
      } else if (*o == 'W') {
        uint16_t w;
        if (!m_decoder.word(pc, &w)) return false;
        // A random range below 1, or below 2 for the _NEW form, is flagged as unsafe.
        if ((op == SC_SET_GLOBAL_RANDOM && w < 1) || (op == SC_SET_GLOBAL_RANDOM_NEW && w < 2)) m_needsUnsafe = true;
        text += " " + std::to_string(w);
      } else if (!target(&text)) {
        return false;
      }
    }
    if (instr->test) {
      text += " else";
      if (!target(&text)) return false;
    }
  }
  line->end = pc;
  line->text = text;
  return true;
}

void ScriptPrinter::decode(int first) {
  m_first = first;
  int at = first;
  int lastOpcode = -1;
  while (at < static_cast<int>(m_words.size())) {
    Line line;
    if (decodeOne(at, &line)) {
      lastOpcode = m_words[at];
    } else {
      line = Line();
      line.at = at;
      line.end = at + 1;
      line.text = ".word " + std::to_string(m_words[at]);
      // A trailing .word resets lastOpcode, so a script ending in raw words, or one with no code
      // at all, is flagged as unsafe.
      lastOpcode = -1;
    }
    at = line.end;
    m_lines.push_back(line);
  }
  if (lastOpcode != SC_END && lastOpcode != SC_GOTO && lastOpcode != SC_RESTART) m_needsUnsafe = true;
  // Targets that do not start a line (or lie before the code) stay numbers.
  std::set<int> starts;
  for (const Line& l : m_lines) starts.insert(l.at);
  for (const Line& l : m_lines)
    for (int t : l.targets)
      if (!starts.count(t)) m_needsUnsafe = true;
}

// Labels go only on lines that some target reaches, named from the word index: a target of 12
// gives the line "L12:" and the operand "@L12".
std::string ScriptPrinter::print() const {
  std::set<int> starts, labelled;
  for (const Line& l : m_lines) starts.insert(l.at);
  for (const Line& l : m_lines)
    for (int t : l.targets)
      if (starts.count(t)) labelled.insert(t);
  std::string out;
  for (const Line& l : m_lines) {
    if (labelled.count(l.at)) out += "L" + std::to_string(l.at) + ":\n";
    // Fill each placeholder with its label or, for a target off the lines, its number.
    std::string text;
    size_t next = 0;
    for (char c : l.text) {
      if (c != '\x01') {
        text += c;
        continue;
      }
      // Placeholders are taken in text order, which matches the order target() pushed them.
      int t = l.targets[next++];
      text += labelled.count(t) ? "@L" + std::to_string(t) : std::to_string(t);
    }
    out += "    " + text + "\n";
    // The condition's if form, when there is one, follows as a comment line.
    if (!l.comment.empty()) out += "    ; " + l.comment + "\n";
  }
  return out;
}

// Collects the default table's names in slot order, up to the first row without a handler.
std::vector<std::string> builtinNames() {
  std::vector<std::string> names;
  for (int row = 0; g_scriptFunctions[row].handler; row++) names.push_back(g_scriptFunctions[row].name);
  return names;
}

}  // namespace

bool kasm_read_funct_xml(const std::string& xml, std::vector<std::string>* names) {
  KZ8::XMLDocument doc;
  doc.Parse(xml.c_str());
  // The root must be <functions>. names is cleared only after that check, so a failed parse leaves
  // it as it was.
  if (doc.Error() || !doc.RootElement() || doc.RootElement()->ValueStr() != "functions") return false;
  names->clear();
  for (KZ8::XMLElement* e = doc.RootElement()->FirstChildElement("function"); e; e = e->NextSiblingElement("function"))
    names->push_back(e->GetText() ? e->GetText() : "");
  return true;
}

bool kasm_disassemble(const KdisInput& input, std::string* text, std::string* error) {
  const std::vector<uint8_t>& file = input.kessa;
  if (file.size() < SCRIPT_DIRECTORY_START) {
    *error = "too short for a compiled script file";
    return false;
  }
  // The file opens with a 16-bit script count. Each directory entry at SCRIPT_DIRECTORY_START
  // holds a 32-bit name hash and then a 32-bit byte offset.
  size_t count = u16(file, 0);
  if (file.size() < SCRIPT_DIRECTORY_START + count * SCRIPT_DIRECTORY_ENTRY) {
    *error = "the directory runs past the end of the file";
    return false;
  }
  std::vector<uint32_t> hashes(count), offsets(count);
  for (size_t i = 0; i < count; i++) {
    hashes[i] = u32(file, SCRIPT_DIRECTORY_START + SCRIPT_DIRECTORY_ENTRY * i);
    offsets[i] = u32(file, SCRIPT_DIRECTORY_START + SCRIPT_DIRECTORY_ENTRY * i + 4);
    // Requires room for at least the header-length word at the script's start.
    if (offsets[i] + 2 > file.size()) {
      *error = "script " + std::to_string(i) + " starts outside the file";
      return false;
    }
  }

  std::string out = "; disassembled by kz8-data disasm\n";

  // The function list.
  std::vector<std::string> builtin = builtinNames();
  Functions functions;
  std::vector<uint32_t> listHashes;
  // The .funct bytes are a 16-bit count followed by 32-bit hashes.
  if (input.hasFunct) {
    if (input.funct.size() < 2 || input.funct.size() < 2 + 4 * static_cast<size_t>(u16(input.funct, 0))) {
      *error = "the function list is shorter than its count";
      return false;
    }
    for (size_t j = 0; j < u16(input.funct, 0); j++) listHashes.push_back(u32(input.funct, 2 + 4 * j));
    for (size_t j = 0; j < listHashes.size(); j++) {
      std::string name;
      // A slot takes the names file's entry at the same index when its hash matches; otherwise it
      // takes the first built-in name with that hash; otherwise it stays empty.
      if (input.hasNames && j < input.names.size() && kz8_hash(input.names[j].c_str()) == listHashes[j])
        name = input.names[j];
      for (size_t r = 0; name.empty() && r < builtin.size(); r++)
        if (kz8_hash(builtin[r].c_str()) == listHashes[j]) name = builtin[r];
      functions.names.push_back(name);
    }
    functions.known = true;
  } else if (input.hasNames) {
    // Without .funct, the names are used as given, with no hash check.
    functions.names = input.names;
    functions.known = true;
  } else {
    functions.names.clear();  // calls print as #slot against the default table
  }

  // A list equal to the built-in table prints as `.funct table`, the same output as when no list
  // is known.
  bool isTable = functions.known && functions.names == builtin;
  if (!functions.known || isTable) {
    out += ".funct table\n";
  } else {
    out += ".funct used\n";
    if (functions.names.size() > static_cast<size_t>(MAX_SCRIPT_FUNCTIONS)) out += ".unsafe\n";
    for (size_t j = 0; j < functions.names.size(); j++) {
      if (functions.names[j].empty()) {
        out += "; slot " + std::to_string(j) + ": no name for hash " +
               hex32(input.hasFunct ? listHashes[j] : 0) + "; the list will differ\n";
        // Unnamed slots still need an entry to keep later slots in place, so they get an invented
        // name, and the comment warns that its hash will differ.
        out += ".function \"#unknown-" + std::to_string(j) + "\"\n";
      } else {
        out += ".function " + quote(functions.names[j]) + "\n";
      }
    }
  }
  // Tracks whether .unsafe is already in the output, so that at most one more is added later.
  bool unsafeOn = out.find(".unsafe") != std::string::npos;

  // Scripts: each runs to the next script's start (or the end of the file).
  std::vector<uint32_t> sorted = offsets;
  std::sort(sorted.begin(), sorted.end());
  uint32_t expected = SCRIPT_DIRECTORY_START + SCRIPT_DIRECTORY_ENTRY * static_cast<uint32_t>(count);
  bool laidOut = true;
  std::set<std::string> usedNames;
  for (size_t i = 0; i < count; i++) {
    auto next = std::upper_bound(sorted.begin(), sorted.end(), offsets[i]);
    uint32_t end = next == sorted.end() ? static_cast<uint32_t>(file.size()) : *next;
    uint32_t bytes = end - offsets[i];
    // In the assembler's layout, scripts follow the directory back to back in directory order and
    // each has an even length.
    if (offsets[i] != expected || bytes % 2) laidOut = false;
    expected = offsets[i] + bytes;
    std::vector<uint16_t> words;
    // An odd trailing byte is not read into the words.
    for (uint32_t b = offsets[i]; b + 1 < end; b += 2) words.push_back(u16(file, b));

    out += "\n";
    std::string name;
    for (const std::string& candidate : input.scriptNames)
      if (kz8_hash(candidate.c_str()) == hashes[i] && !usedNames.count(candidate) && candidate != "None") name = candidate;
    std::string header;
    if (!name.empty()) {
      usedNames.insert(name);
      header = ".script " + quote(name) + "\n";
    } else {
      // Invented names get underscores appended until unique, and .script_hash keeps the real
      // hash, since the invented name would hash differently.
      std::string invented = "script_" + std::to_string(i);
      while (usedNames.count(invented)) invented += "_";
      usedNames.insert(invented);
      header = ".script " + quote(invented) + "\n.script_hash " + hex32(hashes[i]) + "\n";
    }

    uint16_t h = words[0];
    // The first word is the header length in bytes, and code starts after it: h = 4 puts the
    // header in words 1 and 2 and the code at word 3.
    int first = h / 2 + 1;
    if (h % 2 || first > static_cast<int>(words.size())) {
      out += "; script " + std::to_string(i) + ": its header length " + std::to_string(h) +
             " does not fit; its words cannot be written back\n";
      laidOut = false;
      // With an unusable header length, first moves to the end, so no code lines are printed for
      // this script.
      first = static_cast<int>(words.size());
    } else if (h) {
      std::string headerBytes;
      for (int w = 1; w < first; w++) {
        headerBytes += static_cast<char>(words[w] & 0xFF);
        headerBytes += static_cast<char>(words[w] >> 8);
      }
      size_t nul = headerBytes.find('\0');
      bool zeros = headerBytes.find_first_not_of('\0') == std::string::npos;
      // A text header uses the same rule as Decoder::string, with a non-empty text.
      bool isText = nul != std::string::npos && nul > 0 && nul + 1 + ((nul + 1) % 2) == headerBytes.size() &&
                    headerBytes.find_first_not_of('\0', nul) == std::string::npos;
      if (zeros) header += ".header " + std::to_string(h) + "\n";
      else if (isText) header += ".header " + quote(headerBytes.substr(0, nul)) + "\n";
      else {
        header += "; the header's bytes are neither zeros nor a text: written back as zeros\n.header " +
                  std::to_string(h) + "\n";
        laidOut = false;
      }
    }

    ScriptPrinter printer(words, functions);
    printer.decode(first);
    // .unsafe goes just before the header of the first script that needs it, so it precedes all
    // that script's code.
    if (printer.needsUnsafe() && !unsafeOn) {
      out += ".unsafe\n";
      unsafeOn = true;
    }
    out += header + printer.print();
  }
  // The layout note is put at the very top of the output, above everything else.
  if (!laidOut)
    out = "; note: the scripts' layout (order, gaps or headers) differs from what the assembler writes\n" + out;
  *text = out;
  return true;
}
