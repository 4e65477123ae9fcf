/*
 * Test helpers that read the mounted demo data's XML: `load` fetches a file through `DataManager`,
 * parses it and flattens the elements under the named root into `elements`, in document order.
 * `collect` tags each element with the state it sits in, and `named` and `texts` filter by name
 * and state. Parse and structure errors go to `problems` rather than failing the load.
 */
#include "demo_data_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/data_manager.h"

namespace kz8test {

std::string demoText(const std::string& path) {
  FileBuffer buffer(DataManager::loadFile(path.c_str()));
  return buffer ? std::string(buffer.get()) : std::string();
}

std::string attribute(const KZ8::XMLElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? value : "";
}

float number(const KZ8::XMLElement* element, const char* name) {
  double value = 0.0;
  EXPECT_EQ(element->QueryDoubleAttribute(name, &value), TIXML_SUCCESS) << element->Value() << " " << name;
  return static_cast<float>(value);
}

bool DemoXml::load(const std::string& filePath, const char* root, const char* stateGlobal) {
  path = filePath;
  std::string source = demoText(path);
  // An empty text means the file is missing, the one case reported as false.
  if (source.empty()) return false;
  doc.Parse(source.c_str());
  if (doc.Error()) {
    problems.push_back(path + ": " + doc.ErrorDesc());
    // Returning true with a problem noted lets callers tell a bad file (`ok()` false) from a
    // missing one.
    return true;
  }
  const KZ8::XMLNode* top = doc.FirstChild(root);
  if (!top || !top->ToElement()) {
    problems.push_back(path + ": no <" + root + "> element");
    return true;
  }
  collect(top, -1, stateGlobal);
  return true;
}

void DemoXml::collect(const KZ8::XMLNode* parent, int inState, const char* stateGlobal) {
  for (const KZ8::XMLNode* node = parent->FirstChild(); node; node = node->NextSibling()) {
    if (node->Type() == KZ8::XMLNode::TINYXML_COMMENT) continue;
    const KZ8::XMLElement* element = node->ToElement();
    if (!element) {
      problems.push_back(path + ": a node that is neither an element nor a comment in <" + parent->ValueStr() + ">");
      continue;
    }
    elements.push_back(element);
    state[element] = inState;
    // Only "context" elements are descended into, so children of any other element are never
    // collected.
    if (element->ValueStr() != "context") continue;
    const bool stateContext = stateGlobal && attribute(element, "global") == stateGlobal;
    // A context testing `stateGlobal` sets its children's state from its value, e.g. value="1"
    // gives 1; any other context passes the outer state through.
    collect(element, stateContext ? atoi(attribute(element, "value").c_str()) : inState, stateGlobal);
  }
}

std::vector<const KZ8::XMLElement*> DemoXml::named(const char* name, int inState) const {
  std::vector<const KZ8::XMLElement*> out;
  for (const KZ8::XMLElement* element : elements)
    if (element->ValueStr() == name && (inState == -2 || state.at(element) == inState)) out.push_back(element);
  return out;
}

std::vector<std::string> DemoXml::texts(const char* name, int inState) const {
  std::vector<std::string> out;
  for (const KZ8::XMLElement* element : named(name, inState)) out.push_back(element->GetText() ? element->GetText() : "");
  return out;
}

}  // namespace kz8test
