// Reading the built demo data's XML files in tests: every element under a
// root, the children of "context" blocks included (the data must hold in every
// state), with what the engine's readers would refuse noted as problems.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/xml.h"

namespace kz8test {

// A file of the mounted data as text; empty when it is missing.
std::string demoText(const std::string& path);
// An attribute's text, empty when absent.
std::string attribute(const KZ8::XMLElement* element, const char* name);
// A numeric attribute; a missing or non-numeric one fails the test.
float number(const KZ8::XMLElement* element, const char* name);

struct DemoXml {
  std::string path;
  KZ8::XMLDocument doc;
  std::vector<const KZ8::XMLElement*> elements;  // document order, contexts included
  std::map<const KZ8::XMLElement*, int> state;   // the value of the state context around it; -1 outside
  std::vector<std::string> problems;             // nodes the engine's readers refuse

  // False only when the file is missing. stateGlobal names the context global
  // whose value `state` records (none: every element -1).
  bool load(const std::string& filePath, const char* root, const char* stateGlobal = nullptr);
  bool ok() const { return problems.empty(); }
  // The elements of that name; with a state, only those inside its contexts.
  std::vector<const KZ8::XMLElement*> named(const char* name, int inState = -2) const;
  std::vector<std::string> texts(const char* name, int inState = -2) const;

 private:
  void collect(const KZ8::XMLNode* parent, int inState, const char* stateGlobal);
};

}  // namespace kz8test
