// Script globals (see global_vars.h).
#include "script/global_vars.h"

#include <cerrno>
#include <cstdlib>

#include "core/data_manager.h"
#include "core/hash.h"
#include "core/log.h"

namespace {

const char* const GLOBALS_PATH = "globals/globals.xml";
const char* const DEBUG_START = "debug_start";

}  // namespace

GlobalVars* g_globalVars = nullptr;

GlobalVars::GlobalVars() {
  size_t size = 0;
  FileBuffer text(DataManager::loadFile(GLOBALS_PATH, &size));
  if (!text) kz8_fatal(kz8_format("can't find [%s]", GLOBALS_PATH));
  load(text.get());
  // Runs after load, so if the file also defines debug_start, this resets it to 0 and clean
  // instead of tripping load's duplicate check.
  defineDebugStart();
}

GlobalVars::GlobalVars(const std::string& xmlText) {
  load(xmlText.c_str());
  defineDebugStart();
}

void GlobalVars::defineDebugStart() {
  // operator[] creates the entry when load has not, and reuses it otherwise.
  GlobalVar& var = m_vars[DEBUG_START];
  var.value = 0;
  var.hash = kz8_hash(DEBUG_START);
  var.name = DEBUG_START;
  var.dirty = false;
}

void GlobalVars::load(const char* xmlText) {
  KZ8::XMLDocument doc;
  doc.Parse(xmlText);
  // Parse errors and a wrong root are fatal and name the definition file, even when the text came
  // from the string constructor.
  if (doc.Error())
    kz8_fatal(kz8_format("%s: %s (line %d)", GLOBALS_PATH, doc.ErrorDesc(), doc.ErrorRow()));
  KZ8::XMLElement* root = doc.RootElement();
  if (!root || root->ValueStr() != "globals")
    kz8_fatal(kz8_format("%s: the root element is not \"globals\"", GLOBALS_PATH));

  // Counts elements only, so comments and text between them do not shift the number in error
  // messages. With a comment followed by two elements, the second element is reported as element
  // 2.
  int index = 0;
  for (KZ8::XMLNode* node = root->FirstChild(); node; node = node->NextSibling()) {
    KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT ||
              node->Type() == KZ8::XMLNode::TINYXML_TEXT);
    KZ8::XMLElement* element = node->ToElement();
    if (!element) continue;
    index++;
    // A nameless global could never be used and would otherwise come from a
    // null string: the file is wrong, say where.
    const char* name = element->Attribute("name");
    if (!name)
      kz8_fatal(kz8_format("%s: element %d <%s> (line %d) has no \"name\"", GLOBALS_PATH, index,
                           element->Value(), element->Row()));
    // A global without "value" starts at 0.
    int32_t value = 0;
    if (const char* text = element->Attribute("value")) {
      char* end = nullptr;
      // Cleared so that an ERANGE from this strtoll call is not confused with an earlier error.
      errno = 0;
      long long parsed = strtoll(text, &end, 10);
      // Rejects text with no digits (end == text), trailing characters as in "12x" (*end != 0),
      // long long overflow (errno), and numbers outside int32. For example, "2147483648" parses
      // but is over INT32_MAX.
      if (end == text || *end || errno || parsed < INT32_MIN || parsed > INT32_MAX)
        kz8_fatal(kz8_format("%s: global %s has the value \"%s\", not an integer", GLOBALS_PATH, name, text));
      value = static_cast<int32_t>(parsed);
    }
    // The map's transparent comparator lets count take the string_view without building a
    // std::string. A name defined twice is fatal.
    if (m_vars.count(std::string_view(name))) kz8_fatal(kz8_format("global %s already in hash table!?", name));
    GlobalVar& var = m_vars[name];
    var.value = value;
    var.hash = kz8_hash(name);
    var.name = name;
    var.dirty = false;
  }
}

GlobalVar& GlobalVars::findGVar(const char* name) {
  // A null name is looked up and reported as an empty string.
  auto it = m_vars.find(std::string_view(name ? name : ""));
  if (it == m_vars.end()) kz8_fatal(kz8_format("GlobalVars::findGVar can't find global hash [%s]", name ? name : ""));
  return it->second;
}

int32_t GlobalVars::getGVar(const char* name) { return findGVar(name).value; }

void GlobalVars::setGVar(const char* name, int32_t value, int) {
  GlobalVar& var = findGVar(name);
  var.value = value;
  // Marked for save even when the new value equals the old one.
  var.dirty = true;
}

void GlobalVars::incGVar(const char* name) {
  GlobalVar& var = findGVar(name);
  // Adds in uint32 so that INT32_MAX wraps to INT32_MIN without signed overflow.
  var.value = static_cast<int32_t>(static_cast<uint32_t>(var.value) + 1u);
  var.dirty = true;
}

void GlobalVars::decGVar(const char* name) {
  GlobalVar& var = findGVar(name);
  // Subtracts in uint32 so that INT32_MIN wraps to INT32_MAX.
  var.value = static_cast<int32_t>(static_cast<uint32_t>(var.value) - 1u);
  var.dirty = true;
}

void GlobalVars::save(KZ8::XMLNode* node) const {
  for (const auto& [name, var] : m_vars) {
    // Only globals changed by set, inc or dec are written, and debug_start never is. They come out
    // in the map's byte-wise name order.
    if (name == DEBUG_START || !var.dirty) continue;
    KZ8::XMLElement flag("flag");
    flag.SetAttribute("name", name);
    flag.SetAttribute("value", var.value);
    node->InsertEndChild(flag);
  }
}
