// Loading, lookup and function binding of compiled script files, and the call
// of script functions (see kessascript.h).
#include "script/kessascript.h"

#include <cstring>

#include "core/hash.h"
#include "core/log.h"
#include "core/xml.h"
#include "script/global_vars.h"
#include "script/script_error.h"
#include "script/script_functions.h"
#include "script/script_words.h"

namespace {

char* defaultLoader(const char* path, size_t* size) { return DataManager::loadFile(path, size); }

// Used by every engine's constructor and by reportUnboundSlot. kz8_set_script_file_loader replaces
// it.
ScriptFileLoader s_loader = defaultLoader;

// Argument string slots point here between calls, so a handler reading a slot it was not given
// never sees an earlier call's pointer.
const char s_noString[] = "";

}  // namespace

void kz8_set_script_file_loader(ScriptFileLoader loader) { s_loader = loader ? loader : defaultLoader; }

// Entry j is the u32 at byte FUNCT_LIST_START + 4*j. For j = 2 that is FUNCT_LIST_START + 8. The
// constructor checks that the buffer holds count entries before any call.
uint32_t ScriptFunctionList::hash(int j) const { return kz8_script_u32(hashes + FUNCT_LIST_START + 4 * j); }

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

KessaScript::KessaScript(const char* path) {
  size_t size = 0;
  m_file.reset(s_loader(path, &size));
  if (!m_file) kz8_fatal(kz8_format("can't find script file [%s]", path));
  m_fileSize = size;
  const unsigned char* file = reinterpret_cast<const unsigned char*>(m_file.get());

  // The directory and every script's start must lie in the file: lookups and
  // runs trust them from here on.
  if (m_fileSize < SCRIPT_DIRECTORY_START) kz8_fatal(kz8_format("script file [%s] is too short for its count", path));
  // The script count is a u16 at the start of the file.
  m_scriptCount = kz8_script_u16(file);
  // The count is widened to size_t before multiplying. Each directory entry holds the name hash at
  // +0 and the script's byte offset at +4.
  if (m_fileSize < SCRIPT_DIRECTORY_START + static_cast<size_t>(m_scriptCount) * SCRIPT_DIRECTORY_ENTRY)
    kz8_fatal(kz8_format("script file [%s]: the directory of %d scripts runs past the end of the file", path,
                         m_scriptCount));
  for (int i = 0; i < m_scriptCount; i++) {
    uint32_t offset = kz8_script_u32(file + SCRIPT_DIRECTORY_START + SCRIPT_DIRECTORY_ENTRY * i + 4);
    // offset > m_fileSize is tested first so the subtraction cannot wrap. At least one 2-byte word
    // must follow the offset. In a 100-byte file, offset 98 passes and 99 fails.
    if (offset > m_fileSize || m_fileSize - offset < 2)
      kz8_fatal(kz8_format("script file [%s]: script %d starts at %u, outside the file of %zu bytes", path, i,
                           offset, m_fileSize));
  }

  std::string functPath = std::string(path) + ".funct";
  size_t functSize = 0;
  // The function list is only needed while binding. funct frees it when the constructor returns,
  // and list does not outlive it.
  FileBuffer funct(s_loader(functPath.c_str(), &functSize));
  if (!funct) kz8_fatal(kz8_format("can't find script file [%s]", functPath.c_str()));
  ScriptFunctionList list;
  list.hashes = reinterpret_cast<const unsigned char*>(funct.get());
  if (functSize < FUNCT_LIST_START) kz8_fatal(kz8_format("function list [%s] is too short for its count", functPath.c_str()));
  list.count = kz8_script_u16(list.hashes);
  // The cap matters because a list position becomes an index into m_functions and m_functionNames.
  if (list.count > MAX_SCRIPT_FUNCTIONS)
    kz8_fatal(kz8_format("function list [%s] has %d entries; an engine has %d slots", functPath.c_str(), list.count,
                         MAX_SCRIPT_FUNCTIONS));
  if (functSize < FUNCT_LIST_START + 4 * static_cast<size_t>(list.count))
    kz8_fatal(kz8_format("function list [%s] is shorter than its %d entries", functPath.c_str(), list.count));

  // The built-in table ends at the first row with a null handler. A built-in whose hash is not in
  // the list stays unbound, and a listed slot no built-in matches is caught at call time.
  for (int row = 0; g_scriptFunctions[row].handler; row++)
    registerFunction(g_scriptFunctions[row].name, g_scriptFunctions[row].handler, list);
  // Set last. reportUnboundSlot derives the ".funct.xml" path from it.
  m_path = path;
}

KessaScript::~KessaScript() = default;

void KessaScript::registerFunction(const char* name, ScriptFunction handler, const ScriptFunctionList& list) {
  uint32_t h = kz8_hash(name);
  // Linear scan. Only the first slot with a matching hash is bound, and a name matching no slot is
  // skipped silently.
  for (int j = 0; j < list.count; j++) {
    if (list.hash(j) == h) {
      m_functions[j] = handler;
      m_functionNames[j] = name;
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Lookup
// ---------------------------------------------------------------------------

ScriptContext KessaScript::getScript(const char* name) {
  const unsigned char* file = reinterpret_cast<const unsigned char*>(m_file.get());
  uint32_t h = kz8_hash(name);
  // Scripts are found by name hash in directory order, so of two names with equal hashes the first
  // entry wins.
  for (int i = 0; i < m_scriptCount; i++) {
    const unsigned char* entry = file + SCRIPT_DIRECTORY_START + SCRIPT_DIRECTORY_ENTRY * i;
    if (kz8_script_u32(entry) == h) {
      ScriptContext context;
      // The context points into m_file, so it is valid only while this engine lives.
      context.data = file + kz8_script_u32(entry + 4);
      context.pc = 0;
      context.name = name ? name : "";
      context.global = false;
      return context;
    }
  }
  // The default context marks "not found"; callers test it with isEmpty.
  return ScriptContext();
}

bool KessaScript::hasScript(const char* name) {
  const unsigned char* file = reinterpret_cast<const unsigned char*>(m_file.get());
  uint32_t h = kz8_hash(name);
  for (int i = 0; i < m_scriptCount; i++)
    if (kz8_script_u32(file + SCRIPT_DIRECTORY_START + SCRIPT_DIRECTORY_ENTRY * i) == h) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Operand reads
// ---------------------------------------------------------------------------

int KessaScript::wordsAvailable(const unsigned char* data) const {
  const unsigned char* file = reinterpret_cast<const unsigned char*>(m_file.get());
  KZ8_CHECK(data >= file && data < file + m_fileSize);
  // Counts whole words left from data to the end of the file, dropping an odd trailing byte: 7
  // bytes left gives 3 words.
  size_t words = (m_fileSize - static_cast<size_t>(data - file)) / 2;
  return words > INT32_MAX ? INT32_MAX : static_cast<int>(words);
}

int KessaScript::skipTwoWords(int index) { return index + 2; }

int32_t KessaScript::readInt32(ScriptContext& context) {
  ScriptWords words(context.data, wordsAvailable(context.data));
  return words.int32(context.pc);
}

const char* KessaScript::readString(ScriptContext& context) {
  ScriptWords words(context.data, wordsAvailable(context.data));
  return words.string(context.pc);
}

// ---------------------------------------------------------------------------
// Calls
// ---------------------------------------------------------------------------

uint8_t KessaScript::callFunction(ScriptContext& context) {
  ScriptWords words(context.data, wordsAvailable(context.data));
  int& pc = context.pc;
  // The call starts with its slot number, followed by typed arguments.
  int slot = words.word(pc++);
  // A slot beyond the table is as unbound as an empty one.
  bool inTable = slot < MAX_SCRIPT_FUNCTIONS;
  const char* slotName = inTable ? m_functionNames[slot].c_str() : "";

  // A handler reads only what its counts provide, but never a value or a
  // string pointer left over from another call.
  for (int i = 0; i < CALL_ARG_SLOTS; i++) {
    m_ints[i] = 0;
    m_strings[i] = s_noString;
  }
  unsigned argc = 0;
  for (;;) {
    // Each argument is a type word pair followed by its value, until PARAM_END.
    uint32_t type = static_cast<uint32_t>(words.int32(pc));
    if (type == PARAM_END) break;
    switch (type) {
      case PARAM_INT:
        m_ints[argc] = words.int32(pc);
        break;
      case PARAM_GLOBAL:
        KZ8_CHECK(g_globalVars);
        // A global argument names the global. Its current value is passed, and an undefined name
        // is fatal in findGVar.
        m_ints[argc] = g_globalVars->getGVar(words.string(pc));
        break;
      case PARAM_STRING:
      case PARAM_KEY:
        m_strings[argc] = words.string(pc);
        // Strings and keys also pass their hash in the int slot, which lets handlers look up
        // objects by hash.
        m_ints[argc] = static_cast<int32_t>(kz8_hash(m_strings[argc]));
        break;
      default:
        kz8_fatal(kz8_format("Illegal parameter type %d in script function %s", static_cast<int>(type), slotName));
    }
    argc++;
    // The count is checked after each argument is stored.
    if (argc > MAX_CALL_PARAMS) kz8_fatal(kz8_format("function [%s] has too many params!", slotName));
  }

  ScriptFunction handler = inTable ? m_functions[slot] : nullptr;
  // reportUnboundSlot never returns, so handler is non-null below.
  if (!handler) reportUnboundSlot(slot);
  scriptTrace(" Function %s with %d params", slotName, static_cast<int>(argc));
  // Both arrays belong to the engine and are overwritten by its next call.
  return handler(argc, m_ints, m_strings);
}

void KessaScript::reportUnboundSlot(int slot) {
  std::string namesPath = m_path + ".funct.xml";
  size_t size = 0;
  FileBuffer text(s_loader(namesPath.c_str(), &size));
  if (!text) kz8_fatal(kz8_format("Failed to read [%s]", namesPath.c_str()));
  KZ8::XMLDocument doc;
  // Copied into a std::string of exactly size bytes so the parser gets a terminated text.
  doc.Parse(std::string(text.get(), size).c_str());
  if (doc.Error()) kz8_fatal(kz8_format("Failed to read [%s]", namesPath.c_str()));
  KZ8::XMLElement* root = doc.RootElement();
  // Counts only <function> elements, so slot n names the (n+1)th one. Slot 0 names the first.
  int index = 0;
  if (root && root->ValueStr() == "functions") {
    for (KZ8::XMLNode* node = root->FirstChild(); node; node = node->NextSibling()) {
      KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT);
      KZ8::XMLElement* element = node->ToElement();
      if (!element || element->ValueStr() != "function") continue;
      if (index++ == slot) {
        const char* name = element->GetText();
        kz8_fatal(kz8_format("Function [%s] not found in engine", name ? name : ""));
      }
    }
  }
  // Reached when the root is not "functions" or it has too few <function> elements, so only the
  // number can be reported.
  kz8_fatal(kz8_format("Function %d not found in engine", slot));
}
