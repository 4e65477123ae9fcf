// The script assembler (see kasm_assembler.h). One pass over the lines emits
// each script's words with label fixups; a script is finished (fixups resolved,
// a missing final `end` added) when the next one starts or the file ends.
#include "kasm_assembler.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "core/hash.h"
#include "kasm_syntax.h"
#include "script/script_condition.h"
#include "script/script_format.h"
#include "script/script_functions.h"

namespace {

// ---------------------------------------------------------------------------
// Tokens
// ---------------------------------------------------------------------------

enum class Tk { Ident, Int, String, KString, Global, Label, Slot, Punct, End };

// One lexical item. End is the sentinel that tokenize appends, so the parsers can always peek one
// token.
struct Token {
  Tk kind = Tk::End;
  std::string text;   // identifier, string bytes, global or label name, punctuation
  int64_t value = 0;  // integers and slots
};

// A fault on the current source line; Assembler::run catches it, records an error for that line
// and goes on with the next one.
struct LineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// '.' is a name character so that directives such as .script and mnemonics such as if.items read
// as one identifier.
bool isIdentStart(char c) { return isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
bool isIdentChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
// Labels and globals may also contain '-', which identifiers may not.
bool isNameChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-'; }

// Decimal digits map the same, so the integer reader uses this function for both bases.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The line without its comment (a ';' outside a string).
std::string stripComment(const std::string& line) {
  // A backslash inside a string skips the next character, so an escaped quote does not end the
  // string and a ';' in a string stays.
  bool inString = false;
  for (size_t i = 0; i < line.size(); i++) {
    char c = line[i];
    if (inString) {
      if (c == '\\') i++;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == ';') {
      return line.substr(0, i);
    }
  }
  return line;
}

// On return i is just past the closing quote; escapes are decoded into plain bytes.
std::string readString(const std::string& s, size_t& i) {
  // s[i] is the opening quote.
  std::string out;
  for (i++; i < s.size(); i++) {
    char c = s[i];
    if (c == '"') {
      i++;
      return out;
    }
    if (c == '\\') {
      if (++i >= s.size()) break;
      char e = s[i];
      if (e == '"' || e == '\\') out += e;
      else if (e == 'n') out += '\n';
      else if (e == 't') out += '\t';
      else if (e == 'x') {
        int high = i + 1 < s.size() ? hexValue(s[i + 1]) : -1;
        int low = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
        if (high < 0 || low < 0) throw LineError("\\x needs two hex digits");
        // Two hex digits make one byte: \x41 gives 4 * 16 + 1 = 65.
        out += static_cast<char>(high * 16 + low);
        i += 2;
      } else {
        throw LineError(std::string("unknown escape \\") + e);
      }
    } else {
      out += c;
    }
  }
  throw LineError("string without its closing quote");
}

std::vector<Token> tokenize(const std::string& s) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (isspace(static_cast<unsigned char>(c))) {
      i++;
      continue;
    }
    Token t;
    if (c == '"') {
      t.kind = Tk::String;
      t.text = readString(s, i);
    } else if (c == 'k' && i + 1 < s.size() && s[i + 1] == '"') {
      i++;
      t.kind = Tk::KString;
      t.text = readString(s, i);
    } else if (isdigit(static_cast<unsigned char>(c)) ||
               (c == '-' && i + 1 < s.size() && isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t start = i;
      bool negative = c == '-';
      if (negative) i++;
      int base = 10;
      if (!negative && s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
      }
      size_t digits = i;
      uint64_t value = 0;
      while (i < s.size() && (base == 16 ? hexValue(s[i]) >= 0 : isdigit(static_cast<unsigned char>(s[i])))) {
        value = value * base + hexValue(s[i]);
        // Capping at 40 bits keeps the accumulator from overflowing; the real ranges are enforced
        // later by checkRange where the value is used.
        if (value > 0xFFFFFFFFFFull) throw LineError("integer out of range: " + s.substr(start, i - start + 1));
        i++;
      }
      // Rejects "0x" without digits and digits that run into a name, such as 12ab or 0x1g.
      if (i == digits || (i < s.size() && isNameChar(s[i])))
        throw LineError("bad integer: " + s.substr(start, i - start + 1));
      t.kind = Tk::Int;
      // "-5" reads the digits as 5 and stores -5; text keeps the source spelling.
      t.value = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
      t.text = s.substr(start, i - start);
    } else if (c == '$') {
      t.kind = Tk::Global;
      // $"..." lets a global's name hold characters that a bare name could not.
      if (i + 1 < s.size() && s[i + 1] == '"') {
        i++;
        t.text = readString(s, i);
      } else {
        size_t start = ++i;
        while (i < s.size() && isNameChar(s[i])) i++;
        t.text = s.substr(start, i - start);
      }
      if (t.text.empty()) throw LineError("'$' without a global's name");
    } else if (c == '@') {
      size_t start = ++i;
      while (i < s.size() && isNameChar(s[i])) i++;
      t.kind = Tk::Label;
      t.text = s.substr(start, i - start);
      if (t.text.empty()) throw LineError("'@' without a label");
    } else if (c == '#') {
      size_t start = ++i;
      while (i < s.size() && isdigit(static_cast<unsigned char>(s[i]))) i++;
      if (i == start || (i < s.size() && isNameChar(s[i]))) throw LineError("'#' needs a slot number");
      t.kind = Tk::Slot;
      t.value = std::stoll(s.substr(start, i - start));
      // text keeps the '#', for error messages.
      t.text = s.substr(start - 1, i - start + 1);
    } else if (isIdentStart(c)) {
      size_t start = i;
      while (i < s.size() && isIdentChar(s[i])) i++;
      t.kind = Tk::Ident;
      t.text = s.substr(start, i - start);
    } else {
      // Two-character operators come first, so "==" is not read as two '=' and ">=" not as '>'
      // then '='.
      static const char* const puncts[] = {"==", "!=", ">=", "<=", "&&", "||", ">", "<", "=", "(", ")", ","};
      for (const char* p : puncts) {
        size_t n = strlen(p);
        if (s.compare(i, n, p) == 0) {
          t.kind = Tk::Punct;
          t.text = p;
          i += n;
          break;
        }
      }
      if (t.kind != Tk::Punct) throw LineError(std::string("unexpected character '") + c + "'");
    }
    tokens.push_back(t);
  }
  // The End sentinel.
  tokens.push_back(Token());
  return tokens;
}

const char* kindName(Tk kind) {
  switch (kind) {
    case Tk::Ident: return "a name";
    case Tk::Int: return "an integer";
    case Tk::String: return "a string";
    case Tk::KString: return "a text key";
    case Tk::Global: return "a $global";
    case Tk::Label: return "an @label";
    case Tk::Slot: return "a #slot";
    case Tk::Punct: return "punctuation";
    default: return "the end of the line";
  }
}

class Tokens {
 public:
  explicit Tokens(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}
  // Looking past the end returns the End sentinel.
  const Token& peek(int ahead = 0) const {
    size_t at = std::min(m_pos + ahead, m_tokens.size() - 1);
    return m_tokens[at];
  }
  // Never moves past the last token, so a take after the end returns End again.
  const Token& take() {
    const Token& t = m_tokens[m_pos];
    if (m_pos + 1 < m_tokens.size()) m_pos++;
    return t;
  }
  bool atEnd() const { return peek().kind == Tk::End; }
  bool acceptPunct(const char* p) {
    if (peek().kind == Tk::Punct && peek().text == p) {
      take();
      return true;
    }
    return false;
  }
  bool acceptIdent(const char* word) {
    if (peek().kind == Tk::Ident && peek().text == word) {
      take();
      return true;
    }
    return false;
  }
  const Token& expect(Tk kind, const char* what) {
    if (peek().kind != kind)
      throw LineError(std::string("expected ") + what + ", found " +
                      (peek().kind == Tk::End ? std::string("the end of the line") : "'" + peek().text + "'"));
    return take();
  }
  void expectPunct(const char* p) {
    if (!acceptPunct(p)) throw LineError(std::string("expected '") + p + "'");
  }
  void expectEnd() {
    if (!atEnd()) throw LineError("unexpected '" + peek().text + "' (" + kindName(peek().kind) + ")");
  }

 private:
  std::vector<Token> m_tokens;
  size_t m_pos = 0;
};

// ---------------------------------------------------------------------------
// Conditions
// ---------------------------------------------------------------------------

struct CondValue {
  // Either an integer or a global's name, as one side of a comparison.
  bool global = false;
  int32_t value = 0;
  std::string name;
};

// A Compare uses relop, a and b; And and Or use only kids.
struct CondNode {
  enum Kind { Compare, And, Or } kind = Compare;
  int relop = 0;
  CondValue a, b;
  std::vector<CondNode> kids;
};

int64_t checkRange(int64_t value, int64_t low, int64_t high, const char* what) {
  if (value < low || value > high)
    throw LineError(std::string(what) + " " + std::to_string(value) + " is out of range " + std::to_string(low) +
                    ".." + std::to_string(high));
  return value;
}

int32_t int32Operand(const Token& t) {
  // Accepts INT32_MIN..UINT32_MAX and wraps through uint32, so 0xFFFFFFFF and -1 encode the same
  // 32 bits.
  return static_cast<int32_t>(static_cast<uint32_t>(checkRange(t.value, INT32_MIN, UINT32_MAX, "integer")));
}

CondValue parseValue(Tokens& in) {
  CondValue v;
  const Token& t = in.peek();
  if (t.kind == Tk::Int) {
    v.value = int32Operand(in.take());
  } else if (t.kind == Tk::Global) {
    v.global = true;
    v.name = in.take().text;
  } else {
    throw LineError("expected an integer or a $global in the condition, found '" + t.text + "'");
  }
  return v;
}

CondNode parseOr(Tokens& in);

// A parenthesised sub-condition or one comparison of two values.
CondNode parsePrimary(Tokens& in) {
  if (in.acceptPunct("(")) {
    CondNode node = parseOr(in);
    in.expectPunct(")");
    return node;
  }
  CondNode node;
  node.a = parseValue(in);
  const Token& op = in.peek();
  node.relop = -1;
  if (op.kind == Tk::Punct)
    for (int i = 0; i < 6; i++)
      if (op.text == KASM_RELOPS[i]) node.relop = i;
  if (node.relop < 0) throw LineError("expected a comparison (== != >= > <= <)");
  in.take();
  node.b = parseValue(in);
  return node;
}

void addKid(CondNode& parent, CondNode kid) {
  // Same-operator chains become one n-ary node: one level for all of them.
  if (kid.kind == parent.kind) {
    for (CondNode& grandKid : kid.kids) parent.kids.push_back(std::move(grandKid));
  } else {
    parent.kids.push_back(std::move(kid));
  }
}

// and binds tighter than or: "a or b and c" parses as Or[a, And[b, c]]. The keyword and the symbol
// are interchangeable, and a lone comparison comes back without a wrapper node.
CondNode parseAnd(Tokens& in) {
  CondNode first = parsePrimary(in);
  if (!(in.peek().kind == Tk::Ident && in.peek().text == "and") && !(in.peek().kind == Tk::Punct && in.peek().text == "&&"))
    return first;
  CondNode node;
  node.kind = CondNode::And;
  addKid(node, std::move(first));
  while (in.acceptIdent("and") || in.acceptPunct("&&")) addKid(node, parsePrimary(in));
  return node;
}

// Same as parseAnd one level up; with addKid, "a or (b or c)" becomes one Or with three kids.
CondNode parseOr(Tokens& in) {
  CondNode first = parseAnd(in);
  if (!(in.peek().kind == Tk::Ident && in.peek().text == "or") && !(in.peek().kind == Tk::Punct && in.peek().text == "||"))
    return first;
  CondNode node;
  node.kind = CondNode::Or;
  addKid(node, std::move(first));
  while (in.acceptIdent("or") || in.acceptPunct("||")) addKid(node, parseAnd(in));
  return node;
}

// Condition items as the evaluator sees them, for checking an encoding.
struct VerifyReader {
  const std::vector<uint16_t>& items;
  const std::map<int, int>& compareAt;  // word index -> compare number
  uint32_t outcomes;

  // An index outside the items raises out_of_range, which compileIf reports as a condition it
  // cannot encode.
  uint16_t word(int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) throw std::out_of_range("condition");
    return items[index];
  }
  // Finds which compare starts at pc (compareAt.at throws out_of_range if pc lands elsewhere),
  // steps pc past it with the interpreter's own skipCompare, and answers with that compare's bit
  // of outcomes instead of evaluating it.
  bool compare(int& pc) {
    int number = compareAt.at(pc);
    pc = kz8_condition::skipCompare(*this, pc);
    return (outcomes >> number) & 1;
  }
  [[noreturn]] void illegal(int) { throw std::out_of_range("condition"); }
};

// The reference result for one assignment: bit k of outcomes is the k-th leaf from the left, the
// same order in which emitCondition numbers its compares.
bool evalTree(const CondNode& node, uint32_t outcomes, int& next) {
  if (node.kind == CondNode::Compare) return (outcomes >> next++) & 1;
  // Starts from the identity of the connective: true for And, false for Or.
  bool result = node.kind == CondNode::And;
  for (const CondNode& kid : node.kids) {
    bool value = evalTree(kid, outcomes, next);  // every leaf takes its number
    result = node.kind == CondNode::And ? (result && value) : (result || value);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Signature lint
// ---------------------------------------------------------------------------

std::vector<std::string> splitForms(const char* forms) {
  // An empty form ("" or "a||b") stands for a call without parameters.
  std::vector<std::string> out;
  std::string current;
  for (const char* p = forms;; p++) {
    if (*p == '|' || !*p) {
      out.push_back(current);
      current.clear();
      if (!*p) break;
    } else {
      current += *p;
    }
  }
  return out;
}

// null means the function is unavailable in that kind of script; "*" accepts anything. Within a
// form, '?' takes any parameter, 's' a string or key, and 'i' an integer or a global: forms "i|is"
// accept shape "gs" through the second form.
bool formsAccept(const char* forms, const std::string& shape) {
  if (!forms) return false;
  if (!strcmp(forms, "*")) return true;
  for (const std::string& form : splitForms(forms)) {
    if (form.size() != shape.size()) continue;
    bool fits = true;
    for (size_t i = 0; i < form.size() && fits; i++) {
      char want = form[i], have = shape[i];
      fits = want == '?' || (want == 's' && have == 's') || (want == 'i' && (have == 'i' || have == 'g'));
    }
    if (fits) return true;
  }
  return false;
}

std::string describeShape(const std::string& shape) {
  std::string out = "(";
  for (size_t i = 0; i < shape.size(); i++) {
    if (i) out += ", ";
    char c = shape[i];
    out += c == 's' ? "string" : c == 'i' ? "int" : c == 'g' ? "$global" : "any";
  }
  return out + ")";
}

std::string describeForms(const char* forms) {
  if (!forms) return "nothing";
  if (!strcmp(forms, "*")) return "any parameters";
  std::string out;
  for (const std::string& form : splitForms(forms)) out += (out.empty() ? "" : " or ") + describeShape(form);
  return out;
}

// ---------------------------------------------------------------------------
// The assembler
// ---------------------------------------------------------------------------

enum ScriptKind { KIND_ANY, KIND_SCENE, KIND_LOGIC };

// at is the placeholder word that finishScript overwrites with the label's word index; unsafe
// skips the check against the header.
struct Fixup {
  int at;  // word index in the script
  std::string label;
  int line;
  bool unsafe;
};

// One script being assembled. words is its whole image, header included, so a label's value and a
// fixup's at are indexes into it.
struct Script {
  std::string name;
  uint32_t hash = 0;
  bool hashOverride = false;
  int line = 0;
  int lastLine = 0;  // of the last instruction
  std::vector<uint16_t> words{0};  // word 0: the header's byte length
  bool hasInstructions = false;
  int lastOpcode = -1;  // -1: raw words or nothing yet
  int kind = KIND_ANY;
  std::map<std::string, int> labels;
  std::vector<Fixup> fixups;
};

// One source line for the listing; script and offset stay -1 for lines outside a script or lines
// that emitted nothing.
struct ListingLine {
  int script = -1;
  int offset = -1;
  std::string text;
};

struct CallArg {
  Tk kind;
  int64_t value;
  std::string text;
};

class Assembler {
 public:
  // The list starts as the engine's full function table, in table order, until ".funct used"
  // clears it.
  Assembler(const std::string& fileName, const KasmOptions& options) : m_fileName(fileName), m_options(options) {
    for (int row = 0; g_scriptFunctions[row].handler; row++) m_functions.push_back(g_scriptFunctions[row].name);
  }

  KasmResult run(const std::string& source);

 private:
  void diagnose(int line, bool isError, const std::string& text) {
    m_result.diagnostics += m_fileName + ":" + std::to_string(line) + ": " + (isError ? "error: " : "warning: ") +
                            text + "\n";
    (isError ? m_result.errors : m_result.warnings)++;
  }

  void line(const std::string& text, int number);
  void directive(const std::string& name, Tokens& in);
  void instruction(const std::string& mnemonic, Tokens& in);
  // The open script; fails before the first .script and after the last one is finished.
  Script& script() {
    if (m_scripts.empty() || m_finished) throw LineError("an instruction outside a .script");
    return m_scripts.back();
  }
  void finishScript();
  void checkScriptNames();

  // Emission.
  void emit(uint16_t word) { script().words.push_back(word); }
  // Low half first: 0x12345678 is emitted as 0x5678 and then 0x1234.
  void emitInt32(int32_t value) {
    emit(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
    emit(static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16));
  }
  void emitString(const std::string& bytes);
  void emitWordOperand(const Token& t) { emit(static_cast<uint16_t>(checkRange(t.value, 0, 65535, "word"))); }
  void emitTarget(Tokens& in);
  // Records the opcode and line that finishScript uses to decide whether the script is closed.
  void beginInstruction(uint16_t opcode) {
    Script& s = script();
    s.hasInstructions = true;
    s.lastOpcode = opcode;
    s.lastLine = m_line;
    emit(opcode);
  }
  void emitCall(Tokens& in);
  void emitCondition(const CondNode& node, int level, std::vector<uint16_t>& items, std::map<int, int>& compareAt,
                     int& compares);
  void emitValue(std::vector<uint16_t>& items, const CondValue& v);
  void compileIf(Tokens& in);
  void compileIfItems(Tokens& in);
  void lint(const std::string& function, const std::string& shape);
  int functionSlot(const Token& fn, std::string* name);
  void addFunction(const std::string& name);

  std::string m_fileName;
  KasmOptions m_options;
  KasmResult m_result;
  int m_line = 0;
  // Set by .unsafe and never cleared, so it holds for the rest of the file, across later scripts.
  bool m_unsafe = false;
  bool m_functUsedMode = false;
  bool m_functionsTouched = false;  // a call or .function fixed the list's mode
  std::vector<std::string> m_functions;
  std::vector<Script> m_scripts;
  bool m_finished = false;  // the last script was finished (at the end of the file)
  std::vector<ListingLine> m_listing;
};

// Assembles line by line, turning each LineError into an error and carrying on, so one run reports
// every bad line. Only a file without errors yields the compiled bytes, the function list and the
// optional listing.
KasmResult Assembler::run(const std::string& source) {
  size_t start = 0;
  int number = 0;
  // The text after the last newline is handled as a final line, which is empty when the file ends
  // with a newline.
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string text = source.substr(start, end - start);
    // Drops the '\r' of CRLF line ends.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    number++;
    m_line = number;
    ListingLine listed;
    listed.text = text;
    size_t listIndex = m_listing.size();
    m_listing.push_back(listed);
    try {
      line(text, number);
    } catch (const LineError& e) {
      diagnose(number, true, e.what());
    }
    if (!m_scripts.empty() && !m_finished) {
      // Offsets: where this line's words start, if it emitted or labelled any.
      m_listing[listIndex].script = static_cast<int>(m_scripts.size()) - 1;
    }
    if (end == source.size()) break;
    start = end + 1;
  }
  // The last script has nothing after it to finish it; m_finished then makes script() refuse
  // further instructions.
  if (!m_scripts.empty() && !m_finished) finishScript();
  m_finished = true;
  checkScriptNames();

  if (m_result.errors) return m_result;

  // The compiled file: count, directory, then the scripts in source order.
  std::vector<uint8_t>& out = m_result.kessa;
  // Every value in the compiled file is little-endian.
  auto put16 = [&](uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  if (m_scripts.size() > 65535) {
    diagnose(m_line, true, "more than 65535 scripts");
    return m_result;
  }
  put16(static_cast<uint16_t>(m_scripts.size()));
  // The first script starts right after a directory of one entry per script; each later one starts
  // 2 bytes per word after its predecessor, so a first script of 10 words puts the second 20 bytes
  // further on.
  uint32_t offset = SCRIPT_DIRECTORY_START + SCRIPT_DIRECTORY_ENTRY * static_cast<uint32_t>(m_scripts.size());
  for (const Script& s : m_scripts) {
    put32(s.hash);
    put32(offset);
    offset += 2 * static_cast<uint32_t>(s.words.size());
  }
  for (const Script& s : m_scripts)
    for (uint16_t w : s.words) put16(w);

  m_result.functions = m_functions;
  m_result.funct = kasm_funct_bytes(m_functions);
  m_result.functXml = kasm_funct_xml(m_functions);

  if (m_options.listing) {
    int current = -1;
    for (const ListingLine& l : m_listing) {
      // A header is printed whenever the script changes; lines before the first .script print
      // none.
      if (l.script != current && l.script >= 0) {
        current = l.script;
        char head[128];
        snprintf(head, sizeof(head), "; script %d, directory hash 0x%08x\n", current,
                 static_cast<unsigned>(m_scripts[current].hash));
        m_result.listing += head;
      }
      // Lines that emitted nothing get a blank offset column.
      char offsetText[16] = "      ";
      if (l.offset >= 0) snprintf(offsetText, sizeof(offsetText), "%6d", l.offset);
      m_result.listing += std::string(offsetText) + "  " + l.text + "\n";
    }
  }
  m_result.ok = true;
  return m_result;
}

// Peels off an optional leading label, then hands the rest to directive, to the .word reader or to
// instruction.
void Assembler::line(const std::string& raw, int number) {
  std::string text = stripComment(raw);
  // A label starts the line: name ':'.
  size_t i = 0;
  while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) i++;
  size_t nameStart = i;
  if (i < text.size() && (isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
    while (i < text.size() && isNameChar(text[i])) i++;
    // A label needs a letter or '_' first and ':' right after the name; its value is the index of
    // the next word emitted, and it needs an open script.
    if (i < text.size() && text[i] == ':') {
      std::string label = text.substr(nameStart, i - nameStart);
      Script& s = script();
      if (s.labels.count(label)) throw LineError("label '" + label + "' defined twice");
      s.labels[label] = static_cast<int>(s.words.size());
      m_listing.back().offset = static_cast<int>(s.words.size());
      text = text.substr(i + 1);
    }
  }
  Tokens in(tokenize(text));
  if (in.atEnd()) return;
  const Token& head = in.take();
  if (head.kind != Tk::Ident) throw LineError("expected an instruction, found '" + head.text + "'");
  std::string name = head.text;
  // .word is read here and not by directive because it emits words and needs the listing offset.
  if (name[0] == '.' && name != ".word") {
    directive(name, in);
    return;
  }
  Script& s = script();
  int at = static_cast<int>(s.words.size());
  if (m_listing.back().offset < 0) m_listing.back().offset = at;
  if (name == ".word") {
    do {
      const Token& t = in.peek();
      if (t.kind == Tk::Label) {
        in.take();
        // .word label fixups are always unsafe, so a raw word may point anywhere in the script.
        script().fixups.push_back({static_cast<int>(script().words.size()), t.text, m_line, true});
        emit(0);
      } else {
        emitWordOperand(in.expect(Tk::Int, "a word or an @label"));
      }
    } while (in.acceptPunct(","));
    in.expectEnd();
    // -1 means a script that ends in raw words is never seen as closed, so finishScript adds an
    // end.
    script().lastOpcode = -1;
    script().lastLine = m_line;
    return;
  }
  instruction(name, in);
}

void Assembler::directive(const std::string& name, Tokens& in) {
  if (name == ".funct") {
    const Token& mode = in.expect(Tk::Ident, "'table' or 'used'");
    if (mode.text != "table" && mode.text != "used") throw LineError(".funct takes 'table' or 'used'");
    // The mode must be fixed before any call or .function uses the list.
    if (m_functionsTouched) throw LineError(".funct must come before any call or .function");
    m_functUsedMode = mode.text == "used";
    // In used mode the list starts empty and functionSlot appends each engine function on its
    // first call.
    if (m_functUsedMode) m_functions.clear();
  } else if (name == ".function") {
    addFunction(in.expect(Tk::String, "a function name").text);
  } else if (name == ".script") {
    const Token& t = in.expect(Tk::String, "the script's name");
    // A new .script finishes the previous one, resolving its labels.
    if (!m_scripts.empty()) finishScript();
    Script s;
    s.name = t.text;
    s.hash = kz8_hash(s.name.c_str());
    s.line = m_line;
    m_scripts.push_back(std::move(s));
  } else if (name == ".script_hash") {
    Script& s = script();
    // Overridden hashes are exempt from the duplicate-hash check in checkScriptNames.
    s.hash = static_cast<uint32_t>(checkRange(in.expect(Tk::Int, "a hash").value, 0, UINT32_MAX, "hash"));
    s.hashOverride = true;
  } else if (name == ".header") {
    Script& s = script();
    // More than word 0 means something was already emitted, a header included, so only one .header
    // fits.
    if (s.words.size() > 1) throw LineError(".header must come before the script's first instruction");
    std::vector<uint8_t> bytes;
    if (in.peek().kind == Tk::Int) {
      int64_t length = checkRange(in.take().value, 0, 65534, "header length");
      // Headers are whole words, so the byte length must be even.
      if (length % 2) throw LineError("a header length is even");
      bytes.assign(static_cast<size_t>(length), 0);
    } else {
      const std::string& text = in.expect(Tk::String, "a length or a text").text;
      if (text.find('\0') != std::string::npos) throw LineError("a header text holds no NUL");
      bytes.assign(text.begin(), text.end());
      bytes.push_back(0);
      // The text gets a NUL and is padded to an even length: "ab" becomes a, b, 0, 0, a length of
      // 4.
      if (bytes.size() % 2) bytes.push_back(0);
      if (bytes.size() > 65534) throw LineError("header text too long");
    }
    // Word 0 becomes the header's byte length, and the bytes follow two per word, the first in the
    // low byte.
    s.words.assign(1, static_cast<uint16_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); i += 2) s.words.push_back(static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
  } else if (name == ".scene" || name == ".logic") {
    // The kind only chooses which signature lint checks against.
    script().kind = name == ".scene" ? KIND_SCENE : KIND_LOGIC;
  } else if (name == ".unsafe") {
    m_unsafe = true;
  } else {
    throw LineError("unknown directive '" + name + "'");
  }
  in.expectEnd();
}

// Marks the list as used, so a later .funct is refused.
void Assembler::addFunction(const std::string& name) {
  m_functionsTouched = true;
  if (name.find('\0') != std::string::npos || name.empty()) throw LineError("a function name is a non-empty text");
  if (!m_unsafe && m_functions.size() >= static_cast<size_t>(MAX_SCRIPT_FUNCTIONS))
    throw LineError("the function list would exceed " + std::to_string(MAX_SCRIPT_FUNCTIONS) + " entries");
  m_functions.push_back(name);
}

// Turns a #slot or a function name into the slot number a call emits, and sets *name for lint.
int Assembler::functionSlot(const Token& fn, std::string* name) {
  m_functionsTouched = true;
  if (fn.kind == Tk::Slot) {
    int64_t slot = checkRange(fn.value, 0, 65535, "slot");
    if (!m_unsafe && slot >= MAX_SCRIPT_FUNCTIONS)
      throw LineError("slot " + std::to_string(slot) + " is beyond the engine's " +
                      std::to_string(MAX_SCRIPT_FUNCTIONS) + " slots");
    *name = slot < static_cast<int64_t>(m_functions.size()) ? m_functions[slot] : "";
    return static_cast<int>(slot);
  }
  if (fn.kind != Tk::Ident) throw LineError("expected a function name or a #slot");
  for (size_t j = 0; j < m_functions.size(); j++) {
    if (m_functions[j] == fn.text) {
      *name = fn.text;
      return static_cast<int>(j);
    }
  }
  // In used mode a known engine function is appended on its first call and gets the next slot.
  if (m_functUsedMode && kz8_script_function_row(fn.text.c_str()) >= 0) {
    addFunction(fn.text);
    *name = fn.text;
    return static_cast<int>(m_functions.size()) - 1;
  }
  throw LineError("unknown function '" + fn.text + "' (declare it with .function)");
}

// A length word counts the bytes plus a NUL, rounded up to even, then the bytes two per word:
// "abc" and "ab" both take a length of 4 and two words.
void Assembler::emitString(const std::string& bytes) {
  if (bytes.find('\0') != std::string::npos) throw LineError("a string must not contain a NUL");
  size_t length = bytes.size() + 1;
  if (length % 2) length++;
  if (length > 65534) throw LineError("string too long");
  emit(static_cast<uint16_t>(length));
  std::string padded = bytes;
  padded.resize(length, '\0');
  for (size_t i = 0; i < length; i += 2)
    emit(static_cast<uint16_t>(static_cast<uint8_t>(padded[i]) | static_cast<uint8_t>(padded[i + 1]) << 8));
}

// A label emits a placeholder and a fixup; a raw word is allowed only under .unsafe.
void Assembler::emitTarget(Tokens& in) {
  const Token& t = in.peek();
  if (t.kind == Tk::Label) {
    in.take();
    // Records the unsafe state as it is on this line, for finishScript's check.
    script().fixups.push_back({static_cast<int>(script().words.size()), t.text, m_line, m_unsafe});
    emit(0);
  } else if (t.kind == Tk::Int && m_unsafe) {
    emitWordOperand(in.take());
  } else {
    throw LineError(m_unsafe ? "expected an @label or a word" : "expected an @label");
  }
}

void Assembler::lint(const std::string& function, const std::string& shape) {
  int row = kz8_script_function_row(function.c_str());
  if (row < 0) return;  // a name of the list's own: nothing to check against
  const ScriptFunctionInfo& info = g_scriptFunctionInfo[row];
  int kind = script().kind;
  std::string problem;
  // A scene script checks only the scene forms, a logic script only the logic forms.
  if (kind == KIND_SCENE) {
    if (!info.sceneForms) problem = function + " cannot be used in a scene script";
    else if (!formsAccept(info.sceneForms, shape))
      problem = function + " takes " + describeForms(info.sceneForms) + " in a scene, not " + describeShape(shape);
  } else if (kind == KIND_LOGIC) {
    if (!info.logicForms) problem = function + " is scene only: this script is a logic script";
    else if (!formsAccept(info.logicForms, shape))
      problem = function + " takes " + describeForms(info.logicForms) + " in a logic script, not " +
                describeShape(shape);
  } else if (!formsAccept(info.sceneForms, shape) && !formsAccept(info.logicForms, shape)) {
    problem = function + " takes " + describeForms(info.sceneForms) + " in a scene and " +
              describeForms(info.logicForms) + " in a logic script, not " + describeShape(shape);
  }
  if (!problem.empty()) {
    // With signatureWarnings, a mismatch is a warning and the call is still emitted.
    if (m_options.signatureWarnings) diagnose(m_line, false, problem);
    else throw LineError(problem);
  }
}

// Emits the slot, then for each parameter a 32-bit tag and its payload, then PARAM_END; the caller
// has already emitted the opcode.
void Assembler::emitCall(Tokens& in) {
  const Token& fn = in.take();
  std::string name;
  int slot = functionSlot(fn, &name);
  std::vector<CallArg> args;
  while (!in.atEnd()) {
    const Token& t = in.take();
    if (t.kind != Tk::Int && t.kind != Tk::Global && t.kind != Tk::String && t.kind != Tk::KString)
      throw LineError("a call parameter is an integer, a $global, a \"string\" or a k\"key\", not '" + t.text + "'");
    args.push_back({t.kind, t.value, t.text});
    // Commas between parameters are optional.
    in.acceptPunct(",");
  }
  if (!m_unsafe && args.size() > MAX_CALL_PARAMS)
    throw LineError("a call takes at most " + std::to_string(MAX_CALL_PARAMS) + " parameters");
  std::string shape;
  // Strings and keys both give 's'; they differ only in the tag emitted.
  for (const CallArg& a : args) shape += a.kind == Tk::Int ? 'i' : a.kind == Tk::Global ? 'g' : 's';
  if (!name.empty()) lint(name, shape);

  emit(static_cast<uint16_t>(slot));
  for (const CallArg& a : args) {
    switch (a.kind) {
      case Tk::Int: {
        Token t;
        t.value = a.value;
        // Integers were not range-checked when tokenized; this check is where an out-of-range one
        // fails.
        int32_t value = int32Operand(t);
        emitInt32(PARAM_INT);
        emitInt32(value);
        break;
      }
      case Tk::Global:
        emitInt32(PARAM_GLOBAL);
        emitString(a.text);
        break;
      case Tk::String:
        emitInt32(PARAM_STRING);
        emitString(a.text);
        break;
      default:
        emitInt32(PARAM_KEY);
        emitString(a.text);
        break;
    }
  }
  emitInt32(PARAM_END);
}

// Reuses the script's own emit helpers, then moves the words into items and trims the script back,
// so conditions share the same value encoding.
void Assembler::emitValue(std::vector<uint16_t>& items, const CondValue& v) {
  std::vector<uint16_t>& words = script().words;
  size_t before = words.size();
  if (v.global) {
    emit(VALUE_GLOBAL);
    emitString(v.name);
  } else {
    emit(VALUE_INT);
    emitInt32(v.value);
  }
  items.insert(items.end(), words.begin() + before, words.end());
  words.resize(before);
}

// Each compare is its relop word and two values; between a node's kids goes the connective with
// the node's level, the root at 1. "a and b or c" gives a, AND 2, b, OR 1, c.
void Assembler::emitCondition(const CondNode& node, int level, std::vector<uint16_t>& items,
                              std::map<int, int>& compareAt, int& compares) {
  if (node.kind == CondNode::Compare) {
    // Keyed by the item index of the relop word, in the same left-to-right order that evalTree
    // uses.
    compareAt[static_cast<int>(items.size())] = compares++;
    items.push_back(static_cast<uint16_t>(node.relop));
    emitValue(items, node.a);
    emitValue(items, node.b);
    return;
  }
  for (size_t i = 0; i < node.kids.size(); i++) {
    if (i) {
      items.push_back(node.kind == CondNode::Or ? COND_OR : COND_AND);
      items.push_back(static_cast<uint16_t>(level));
    }
    emitCondition(node.kids[i], level + 1, items, compareAt, compares);
  }
}

// 0 for a compare and one more per And or Or above it: (a and b) or c has depth 2.
int depthOf(const CondNode& node) {
  if (node.kind == CondNode::Compare) return 0;
  int deepest = 0;
  for (const CondNode& kid : node.kids) deepest = std::max(deepest, depthOf(kid));
  return deepest + 1;
}

// Emits SC_IF, the else target and the encoded condition items ending in COND_END.
void Assembler::compileIf(Tokens& in) {
  CondNode root = parseOr(in);
  if (!in.acceptIdent("else")) throw LineError("expected 'else @label' after the condition");
  beginInstruction(SC_IF);
  emitTarget(in);
  in.expectEnd();
  std::vector<uint16_t> items;
  std::map<int, int> compareAt;
  int compares = 0;
  emitCondition(root, 1, items, compareAt, compares);
  items.push_back(COND_END);

  // Two levels always evaluate as written; deeper nesting can be skipped past
  // by a decided connective, so such encodings are checked against the
  // interpreter's own evaluator for every outcome of the compares.
  if (depthOf(root) >= 3 && !m_unsafe) {
    // 20 compares already need 2^20 = 1,048,576 evaluations.
    if (compares > 20) throw LineError("condition too deeply nested for one SC_IF; split it");
    for (uint32_t outcomes = 0; outcomes < (1u << compares); outcomes++) {
      VerifyReader reader{items, compareAt, outcomes};
      int pc = 0;
      bool encoded;
      try {
        encoded = kz8_evaluate_condition(reader, pc);
      } catch (const std::out_of_range&) {
        throw LineError("condition too deeply nested for one SC_IF; split it");
      }
      int next = 0;
      // The evaluator must agree with the tree and also stop exactly at the end of the items.
      if (encoded != evalTree(root, outcomes, next) || pc != static_cast<int>(items.size()))
        throw LineError("condition too deeply nested for one SC_IF; split it");
    }
  }
  for (uint16_t w : items) emit(w);
}

// if.items spells the condition items out directly, with explicit levels, instead of parsing an
// expression.
void Assembler::compileIfItems(Tokens& in) {
  if (!in.acceptIdent("else")) throw LineError("expected 'else @label' after if.items");
  beginInstruction(SC_IF);
  emitTarget(in);
  std::vector<uint16_t> items;
  std::string pattern;  // c compare, o connective, e end: checked unless unsafe
  bool lastIsEnd = false;
  while (!in.atEnd()) {
    const Token& t = in.expect(Tk::Ident, "a condition item (eq ne ge gt le lt, or, and, end)");
    lastIsEnd = false;
    int code = -1;
    for (int i = 0; i < 6; i++)
      if (t.text == KASM_COMPARE_NAMES[i]) code = i;
    if (code >= 0) {
      items.push_back(static_cast<uint16_t>(code));
      emitValue(items, parseValue(in));
      emitValue(items, parseValue(in));
      pattern += 'c';
    } else if (t.text == "or" || t.text == "and") {
      items.push_back(t.text == "or" ? COND_OR : COND_AND);
      items.push_back(static_cast<uint16_t>(checkRange(in.expect(Tk::Int, "a level").value, 0, 65535, "level")));
      pattern += 'o';
    } else if (t.text == "end") {
      if (!m_unsafe) throw LineError("an 'end' item is only for .unsafe fixtures (the end is added)");
      items.push_back(COND_END);
      lastIsEnd = true;
      pattern += 'e';
    } else {
      throw LineError("unknown condition item '" + t.text + "'");
    }
    if (!in.atEnd()) in.expectPunct(",");
  }
  if (!m_unsafe) {
    // A safe list alternates and ends with a compare: "coc" passes, "co" and "cc" fail.
    bool wellFormed = !pattern.empty() && pattern.size() % 2 == 1;
    for (size_t i = 0; i < pattern.size() && wellFormed; i++) wellFormed = pattern[i] == (i % 2 ? 'o' : 'c');
    if (!wellFormed) throw LineError("condition items alternate compare, connective, compare ... and end with a compare");
  }
  // COND_END is appended unless an unsafe list is empty or already ends with an end item.
  if (!(m_unsafe && (items.empty() || lastIsEnd))) items.push_back(COND_END);
  for (uint16_t w : items) emit(w);
}

void Assembler::instruction(const std::string& mnemonic, Tokens& in) {
  if (mnemonic == "if") {
    compileIf(in);
    return;
  }
  if (mnemonic == "if.items") {
    compileIfItems(in);
    in.expectEnd();
    return;
  }
  if (mnemonic == "call") {
    beginInstruction(SC_CALL);
    emitCall(in);
    return;
  }
  if (mnemonic == "set" || mnemonic == "set.type") {
    const Token& g = in.expect(Tk::Global, "a $global");
    // The global's name follows the opcode, then the type word and the value that the forms below
    // choose.
    beginInstruction(SC_SETGLOBALFLAG);
    emitString(g.text);
    if (mnemonic == "set.type") {
      emitWordOperand(in.expect(Tk::Int, "a type word"));
      emitWordOperand(in.expect(Tk::Int, "a word"));
      in.expectEnd();
      return;
    }
    in.expectPunct("=");
    if (in.acceptIdent("call")) {
      // The call encoding follows with no SC_CALL opcode of its own.
      emit(SET_TYPE_CALL);
      emitCall(in);
      return;
    }
    const Token& v = in.expect(Tk::Int, "a value 0..65535 or 'call'");
    if (v.value < 0 || v.value > 65535)
      throw LineError("set stores 0..65535; use a call for " + std::to_string(v.value));
    emit(SET_TYPE_WORD);
    emitWordOperand(v);
    in.expectEnd();
    return;
  }
  const KasmInstruction* instr = kasm_find_mnemonic(mnemonic.c_str());
  if (!instr) throw LineError("unknown mnemonic '" + mnemonic + "'");
  beginInstruction(instr->opcode);
  // Operand letters: N a string, G a global, W a word, T a jump target.
  for (const char* op = instr->operands; *op; op++) {
    switch (*op) {
      case 'N':
        emitString(in.expect(Tk::String, "a \"string\"").text);
        break;
      case 'G':
        emitString(in.expect(Tk::Global, "a $global").text);
        break;
      case 'W': {
        const Token& t = in.expect(Tk::Int, "a word");
        emitWordOperand(t);
        if (!m_unsafe && (instr->opcode == SC_SET_GLOBAL_RANDOM || instr->opcode == SC_SET_GLOBAL_RANDOM_NEW)) {
          // The least range accepted is 1 for SC_SET_GLOBAL_RANDOM and 2 for
          // SC_SET_GLOBAL_RANDOM_NEW.
          int least = instr->opcode == SC_SET_GLOBAL_RANDOM ? 1 : 2;
          if (t.value < least)
            throw LineError(std::string(instr->mnemonic) + " needs a range of at least " + std::to_string(least));
        }
        break;
      }
      case 'T':
        emitTarget(in);
        break;
    }
  }
  // Test instructions take an extra else target after their operands.
  if (instr->test) {
    if (!in.acceptIdent("else")) throw LineError("expected 'else @label'");
    emitTarget(in);
  }
  in.expectEnd();
}

// Closes a script: adds an end when the last instruction does not stop it, then resolves its label
// fixups.
void Assembler::finishScript() {
  Script& s = m_scripts.back();
  bool closed = s.lastOpcode == SC_END || s.lastOpcode == SC_GOTO || s.lastOpcode == SC_RESTART;
  if (!closed && !m_unsafe) {
    diagnose(s.lastLine ? s.lastLine : s.line, false, "script \"" + s.name + "\" does not end with end, goto or restart: 'end' added");
    s.words.push_back(SC_END);
  }
  // Word 0 holds the header's byte length, so the first instruction sits at half that plus 1: a
  // 4-byte header puts it at word 3.
  int first = s.words[0] / 2 + 1;
  for (const Fixup& f : s.fixups) {
    auto it = s.labels.find(f.label);
    if (it == s.labels.end()) {
      diagnose(f.line, true, "label '" + f.label + "' is not defined in script \"" + s.name + "\"");
      continue;
    }
    if (!f.unsafe && it->second < first)
      diagnose(f.line, true, "target @" + f.label + " lies before the script's first instruction");
    if (it->second > 65535) diagnose(f.line, true, "target @" + f.label + " lies beyond word 65535");
    // An undefined label leaves its placeholder at 0, with an error already recorded.
    s.words[f.at] = static_cast<uint16_t>(it->second);
  }
}

// Checks reserved and repeated names, and directory hashes shared by two scripts.
void Assembler::checkScriptNames() {
  std::map<std::string, int> names;
  std::map<uint32_t, int> hashes;
  for (size_t i = 0; i < m_scripts.size(); i++) {
    const Script& s = m_scripts[i];
    if (s.name == "None") diagnose(s.line, true, "a script must not be named \"None\" (the empty context's name)");
    auto byName = names.find(s.name);
    if (byName != names.end()) {
      diagnose(s.line, true, "script \"" + s.name + "\" defined twice (first on line " +
                                 std::to_string(m_scripts[byName->second].line) + ")");
      // A repeated name is reported once and its hash is not checked again.
      continue;
    }
    names[s.name] = static_cast<int>(i);
    // A forced hash is also kept out of the map, so a later script with the same hash is not
    // reported.
    if (s.hashOverride) continue;  // fixtures force their directory hashes
    auto byHash = hashes.find(s.hash);
    if (byHash != hashes.end()) {
      diagnose(s.line, true, "script \"" + s.name + "\" has the same hash as \"" + m_scripts[byHash->second].name +
                                 "\" (line " + std::to_string(m_scripts[byHash->second].line) + "): rename one");
      continue;
    }
    hashes[s.hash] = static_cast<int>(i);
  }
}

// Only &, < and > are escaped, which is enough for text inside an element.
std::string xmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

}  // namespace

// A fresh Assembler for each call, so no state carries over between files.
KasmResult kasm_assemble(const std::string& source, const std::string& fileName, const KasmOptions& options) {
  Assembler assembler(fileName, options);
  return assembler.run(source);
}

// A 16-bit count capped at 65535, then each name's 32-bit hash, low byte first; names past the cap
// are dropped.
std::vector<uint8_t> kasm_funct_bytes(const std::vector<std::string>& names) {
  std::vector<uint8_t> out;
  size_t count = std::min<size_t>(names.size(), 65535);
  out.push_back(count & 0xFF);
  out.push_back(count >> 8);
  for (size_t i = 0; i < count; i++) {
    uint32_t h = kz8_hash(names[i].c_str());
    for (int b = 0; b < 4; b++) out.push_back(static_cast<uint8_t>(h >> (8 * b)));
  }
  return out;
}

// The same list as readable XML, one function element per name, in slot order.
std::string kasm_funct_xml(const std::vector<std::string>& names) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<functions>\n";
  for (const std::string& name : names) out += "\t<function>" + xmlEscape(name) + "</function>\n";
  return out + "</functions>\n";
}
