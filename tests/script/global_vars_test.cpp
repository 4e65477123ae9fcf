// Script globals: the definition file, the accessors and their errors, and the
// changed globals that a saved game receives.
#include <gtest/gtest.h>

#include <string>

#include "core/hash.h"
#include "core/xml.h"
#include "script/global_vars.h"
#include "script_test_support.h"

namespace kz8test {
namespace {

std::string globalsXml(const std::string& body) { return "<?xml version=\"1.0\"?>\n<globals>" + body + "</globals>"; }

// The "flag" elements that save writes, as "name=value;" pairs.
std::string saved(const GlobalVars& vars) {
  // Each saved global arrives as one "flag" child of this element; with no changed globals the
  // result is the empty string.
  KZ8::XMLElement body("tl3_save_game");
  vars.save(&body);
  std::string out;
  for (KZ8::XMLElement* e = body.FirstChildElement(); e; e = e->NextSiblingElement()) {
    EXPECT_STREQ(e->Value(), "flag");
    out += std::string(e->Attribute("name")) + "=" + e->Attribute("value") + ";";
  }
  return out;
}

// Any element name defines a global, and text and comments between elements are skipped.
TEST(GlobalVars, TheDefinitionFileGivesNamesAndStartValues) {
  GlobalVars vars(globalsXml(
      "<global name=\"b\" value=\"-4\"/><!-- any element name defines one -->"
      "<flag name=\"a\" value=\"12\"/>text between\n<global name=\"nothing\"/>"
      "<global name=\"debug_start\" value=\"5\"/>"));
  EXPECT_EQ(vars.getGVar("a"), 12);
  EXPECT_EQ(vars.getGVar("b"), -4);
  EXPECT_EQ(vars.getGVar("nothing"), 0);      // no value: 0
  EXPECT_EQ(vars.getGVar("debug_start"), 0);  // always 0, whatever the file says
  // Each global keeps the hash of its name, and a global only loaded from the file is not marked
  // dirty.
  EXPECT_EQ(vars.findGVar("a").hash, kz8_hash("a"));
  EXPECT_FALSE(vars.findGVar("a").dirty);
  // Nothing has changed yet, so the save writes no flags.
  EXPECT_EQ(saved(vars), "");
}

TEST(GlobalVars, DebugStartExistsWithoutTheFile) {
  GlobalVars vars(globalsXml(""));
  EXPECT_EQ(vars.getGVar("debug_start"), 0);
}

// Only "kept" stays unchanged, so it is the one global left out of the save below.
TEST(GlobalVars, ChangesMarkGlobalsForTheSave) {
  GlobalVars vars(globalsXml("<g name=\"zeta\" value=\"1\"/><g name=\"alpha\" value=\"3\"/>"
                             "<g name=\"mid\" value=\"0\"/><g name=\"kept\" value=\"9\"/>"));
  vars.setGVar("zeta", 1);  // the same value still counts as a change
  vars.incGVar("alpha");
  vars.decGVar("mid");
  vars.setGVar("debug_start", 8);  // never saved
  EXPECT_EQ(vars.getGVar("alpha"), 4);
  EXPECT_EQ(vars.getGVar("mid"), -1);
  EXPECT_EQ(saved(vars), "alpha=4;mid=-1;zeta=1;");  // in the order of the names

  // A restored game sets the saved globals again, so its next save holds them.
  GlobalVars restored(globalsXml("<g name=\"zeta\" value=\"1\"/><g name=\"alpha\" value=\"3\"/>"
                                 "<g name=\"mid\" value=\"0\"/><g name=\"kept\" value=\"9\"/>"));
  // Setting the restored values again marks each of them changed, and "kept" goes from 9 to 10, so
  // this save holds all four names in name order.
  restored.setGVar("alpha", 4);
  restored.setGVar("mid", -1);
  restored.setGVar("zeta", 1);
  restored.incGVar("kept");
  EXPECT_EQ(saved(restored), "alpha=4;kept=10;mid=-1;zeta=1;");
}

TEST(GlobalVars, BadDefinitionsAndUnknownNamesAreFatal) {
  struct Case {
    std::string xml;
    const char* message;
  };
  const Case cases[] = {
      {globalsXml("<g name=\"a\" value=\"1\"/><g name=\"a\" value=\"2\"/>"), "global a already in hash table!?"},
      {globalsXml("<g name=\"a\"/><g value=\"2\"/>"),
       "globals/globals.xml: element 2 <g> (line 2) has no \"name\""},
      {globalsXml("<g name=\"a\" value=\"one\"/>"),
       "globals/globals.xml: global a has the value \"one\", not an integer"},
      {globalsXml("<!DOCTYPE x>"), "Check failed: node->Type() == KZ8::XMLNode::TINYXML_ELEMENT"},
      {"<other/>", "globals/globals.xml: the root element is not \"globals\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    // The constructor runs in a death-test child process, which must exit with code 1.
    EXPECT_EXIT(GlobalVars vars(c.xml), ::testing::ExitedWithCode(1), "ERROR: " + rx(c.message));
  }
  GlobalVars vars(globalsXml("<g name=\"a\" value=\"1\"/>"));
  // This pattern skips rx, so its brackets are escaped by hand; each of the four accessors dies
  // with the same lookup error.
  const char* message = "ERROR: GlobalVars::findGVar can't find global hash \\[nope\\]";
  EXPECT_EXIT(vars.getGVar("nope"), ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(vars.setGVar("nope", 1), ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(vars.incGVar("nope"), ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(vars.decGVar("nope"), ::testing::ExitedWithCode(1), message);
}

}  // namespace
}  // namespace kz8test
