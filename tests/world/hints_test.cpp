// Hints: the hint file, the choice of the current hint from the start hint on,
// the revealed answers and their saved state.
#include <gtest/gtest.h>

#include <memory>

#include "core/text_table.h"
#include "script/global_vars.h"
#include "support/test_support.h"
#include "world/hints.h"
#include "world_fixtures.h"

namespace {

// Answers in the text table: H_DOOR has 001, 002 and 004 (two answers), H_KEY
// three, H_FREE and H_LAMP one each.
const char* const HINT_TEXTS =
    "H_DOOR_QUESTION\tWhere is the door?\n"
    "H_DOOR_ANSWER_001\tLook left.\n"
    "H_DOOR_ANSWER_002\tLook harder.\n"
    "H_DOOR_ANSWER_004\tNever shown.\n"
    "H_KEY_QUESTION\tThe key?\n"
    "H_KEY_ANSWER_001\tk1\n"
    "H_KEY_ANSWER_002\tk2\n"
    "H_KEY_ANSWER_003\tk3\n"
    "H_FREE_ANSWER_001\tf1\n"
    "H_LAMP_ANSWER_001\tl1\n";

// The order sets the indices the tests rely on: H_FREE is 0, H_DOOR 1, H_KEY 2 and H_LAMP 3. The
// XML comment yields no hint, since the first test counts exactly four.
const char* const HINTS =
    "<hints>\n"
    "  <!-- conditions on globals -->\n"
    "  <hint id=\"H_FREE\"/>\n"
    "  <hint id=\"H_DOOR\"><equals global=\"door\" value=\"0\"/><ignored/></hint>\n"
    "  <hint id=\"H_KEY\"><not-equals global=\"door\" value=\"0\"/><equals global=\"key\"/></hint>\n"
    "  <hint id=\"H_LAMP\"><equals global=\"lamp\" value=\"1\"/></hint>\n"
    "</hints>\n";

// All three globals start at 0. So at first only H_DOOR's conditions hold: H_KEY needs door not 0,
// and H_LAMP needs lamp 1.
const char* const HINT_GLOBALS =
    "<globals><global name=\"door\" value=\"0\"/><global name=\"key\" value=\"0\"/>"
    "<global name=\"lamp\" value=\"0\"/></globals>";

class HintsTest : public ::testing::Test {
 protected:
  // The text table is built by the external "text" tool, packed into the archive, mounted and
  // loaded before the Hints are built, because the answer keys come from it. If an ASSERT here
  // fails, gtest skips the test body.
  void SetUp() override {
    kz8test::writeFile(m_tools.file("english.tsv"), HINT_TEXTS);
    kz8test::CommandResult result =
        kz8test::runTool({"text", m_tools.file("english.tsv"), m_tools.file("english.txa")});
    ASSERT_EQ(result.status, 0) << result.output;
    m_data.add("languages/english.txa", kz8test::readFile(m_tools.file("english.txa")));
    m_data.mount();
    ASSERT_TRUE(TextTable::load("english"));
    g_globalVars = new GlobalVars(HINT_GLOBALS);
    m_hints = std::make_unique<Hints>(HINTS);
  }
  // The globals are deleted and the pointer is nulled before the text table is unloaded. m_hints
  // itself is freed later, with the fixture.
  void TearDown() override {
    delete g_globalVars;
    g_globalVars = nullptr;
    TextTable::unload();
  }
  // This reads the current index even when no hint is chosen, since that index is kept when
  // nothing holds.
  const std::string& currentId() const { return m_hints->hints()[m_hints->currentIndex()].id; }

  kz8test::TempDir m_tools;
  kz8test::ArchiveData m_data;
  std::unique_ptr<Hints> m_hints;
};

TEST_F(HintsTest, AnswersAreTheTextKeysUpToTheFirstGapAndTheQuestionIsNamedById) {
  ASSERT_EQ(m_hints->hints().size(), 4u);
  const Hint& door = m_hints->hints()[1];
  EXPECT_EQ(door.question, "H_DOOR_QUESTION");
  // 003 is missing, so the answers stop there and 004 is never reached.
  EXPECT_EQ(door.m_answer, (std::vector<std::string>{"H_DOOR_ANSWER_001", "H_DOOR_ANSWER_002"}));
  ASSERT_EQ(door.conditions.size(), 1u);  // <ignored/> adds nothing
  const Hint& key = m_hints->hints()[2];
  EXPECT_EQ(key.m_answer.size(), 3u);
  ASSERT_EQ(key.conditions.size(), 2u);
  EXPECT_EQ(key.conditions[0].kind, HINT_NOT_EQUALS);
  EXPECT_EQ(key.conditions[1].kind, HINT_EQUALS);
  EXPECT_EQ(key.conditions[1].value, 0);  // no "value": compared with 0
}

TEST_F(HintsTest, AHintWithoutConditionsIsNeverOfferedEvenAsTheStart) {
  // Until a start hint is set, refresh chooses nothing and reports no change.
  EXPECT_FALSE(m_hints->refresh());  // no start hint yet
  EXPECT_FALSE(m_hints->hintChosen());
  m_hints->setStartHint("H_FREE");
  // The start moves on to the first hint whose conditions hold. It is index
  // 1, not the current index 0, so the choice is a change.
  EXPECT_TRUE(m_hints->refresh());
  EXPECT_TRUE(m_hints->hintChosen());
  EXPECT_EQ(currentId(), "H_DOOR");
  EXPECT_STREQ(m_hints->currentQuestion(), "H_DOOR_QUESTION");
}

// The globals are traced step by step. door=1 fails H_DOOR but satisfies both H_KEY conditions,
// since key is 0. key=5 then fails H_KEY while lamp is still 0.
TEST_F(HintsTest, RefreshAnswersTrueOnAChangeOnlyAndKeepsTheChoiceWhenNothingHolds) {
  m_hints->setStartHint("H_DOOR");
  EXPECT_TRUE(m_hints->refresh());
  EXPECT_FALSE(m_hints->refresh());  // no change of globals
  EXPECT_TRUE(m_hints->hintChosen());
  g_globalVars->setGVar("door", 1);
  EXPECT_TRUE(m_hints->refresh());
  EXPECT_EQ(currentId(), "H_KEY");
  // Nothing holds: no hint chosen, the index stays.
  g_globalVars->setGVar("key", 5);
  EXPECT_FALSE(m_hints->refresh());
  EXPECT_FALSE(m_hints->hintChosen());
  EXPECT_EQ(currentId(), "H_KEY");
  // Hints before the start are never chosen.
  g_globalVars->setGVar("lamp", 1);
  g_globalVars->setGVar("door", 0);
  m_hints->setStartHint("H_LAMP");
  EXPECT_TRUE(m_hints->refresh());
  EXPECT_EQ(currentId(), "H_LAMP");
}

TEST_F(HintsTest, AnUnknownStartIdKeepsThePreviousChoiceUntilAnotherStartIsSet) {
  m_hints->setStartHint("H_DOOR");
  ASSERT_TRUE(m_hints->refresh());
  // An unknown id clears the start hint. Without it, door=1 would move the choice to H_KEY as in
  // the test above.
  m_hints->setStartHint("H_NOWHERE");
  EXPECT_FALSE(m_hints->startHintSet());
  g_globalVars->setGVar("door", 1);
  EXPECT_FALSE(m_hints->refresh());
  EXPECT_TRUE(m_hints->hintChosen());
  EXPECT_EQ(currentId(), "H_DOOR");
}

TEST_F(HintsTest, RevealingTwiceGivesOneEntryThatSaveAndRestoreKeep) {
  m_hints->setStartHint("H_DOOR");
  m_hints->refresh();
  EXPECT_EQ(m_hints->answersShown(), 0);
  // H_DOOR has exactly two answers, so both reveals add to its single history entry.
  m_hints->revealNextAnswer();
  m_hints->revealNextAnswer();
  ASSERT_EQ(m_hints->history().size(), 1u);
  EXPECT_EQ(m_hints->history()[0].id, "H_DOOR");
  EXPECT_EQ(m_hints->history()[0].answers, 2);
  EXPECT_STREQ(m_hints->answer(1), "H_DOOR_ANSWER_002");

  // save writes one "hint-start" element first, then one "hint-history" element per history entry.
  KZ8::XMLElement body("tl3_save_game");
  m_hints->save(&body);
  KZ8::XMLElement* start = body.FirstChildElement();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->ValueStr(), "hint-start");
  EXPECT_STREQ(start->Attribute("initial"), "H_DOOR");
  KZ8::XMLElement* entry = start->NextSiblingElement();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->ValueStr(), "hint-history");
  EXPECT_STREQ(entry->Attribute("hint"), "H_DOOR");
  EXPECT_STREQ(entry->Attribute("answer"), "2");
  EXPECT_EQ(entry->NextSiblingElement(), nullptr);

  // Restored into hints with a history of their own: "hint-start" replaces it.
  Hints restored(HINTS);
  restored.setStartHint("H_KEY");
  restored.restoreHistoryEntry("H_KEY", 1);
  restored.restoreStart(start->Attribute("initial"));
  restored.restoreHistoryEntry(entry->Attribute("hint"), atoi(entry->Attribute("answer")));
  restored.refresh();
  ASSERT_EQ(restored.history().size(), 1u);
  EXPECT_EQ(restored.answersShown(), 2);
}

TEST_F(HintsTest, ASaveWithoutStartHintAppendsAndTheFirstEntryOfAnIdCounts) {
  m_hints->setStartHint("H_DOOR");
  m_hints->refresh();
  m_hints->revealNextAnswer();
  // A save without "hint-start": its entries follow the earlier game's.
  m_hints->restoreStart("");  // a missing attribute is passed over
  m_hints->restoreHistoryEntry("H_KEY", 3);
  m_hints->restoreHistoryEntry("H_DOOR", 2);
  m_hints->restoreHistoryEntry("", 4);
  ASSERT_EQ(m_hints->history().size(), 3u);
  EXPECT_EQ(m_hints->history()[1].id, "H_KEY");
  // Only the first H_DOOR entry gives the count: 1, not 2.
  EXPECT_EQ(m_hints->answersShown(), 1);
  m_hints->revealNextAnswer();
  EXPECT_EQ(m_hints->history()[0].answers, 2);
  EXPECT_EQ(m_hints->history()[2].answers, 2);
}

TEST_F(HintsTest, ABadFileEndsInItsFatalText) {
  struct Case {
    const char* xml;
    const char* message;
  };
  // EXPECT_EXIT treats each message as a regex, hence the escaped brackets and parentheses. The
  // last case stops on a node-type check when the text inside <hints> is not an element.
  const Case cases[] = {
      {"<hint-list/>", "hints can't find initial <hints> element"},
      {"<hints><hint id=\"a\"/><tip id=\"b\"/></hints>", "illegal element in hints - tip"},
      {"<hints><hint><equals global=\"door\" value=\"1\"/></hint></hints>", "ERROR: hint has no id"},
      {"<hints><hint id=\"H_ODD\"><equals value=\"1\"/></hint></hints>", "hint \\[H_ODD\\].*names no global"},
      {"<hints>text</hints>", "node->Type\\(\\) == KZ8::XMLNode::TINYXML_ELEMENT"},
  };
  for (const Case& c : cases) {
    // Each case runs in a child process that must exit with code 1. The XML is streamed so a
    // failure names its case.
    EXPECT_EXIT(Hints hints(c.xml), ::testing::ExitedWithCode(1), c.message) << c.xml;
  }
}

TEST_F(HintsTest, AGlobalThatDoesNotExistIsFatalAtRefresh) {
  // A condition naming an unknown global is accepted when the file is read. It fails only when
  // refresh evaluates it.
  Hints hints("<hints><hint id=\"H_X\"><equals global=\"nothing\" value=\"1\"/></hint></hints>");
  hints.setStartHint("H_X");
  EXPECT_EXIT(hints.refresh(), ::testing::ExitedWithCode(1), "can't find global");
}

// This test uses no fixture, so no text table or globals are set up. The default constructor looks
// for globals/hints.xml, and the mounted data holds only another file.
TEST(HintsFile, AMissingFileIsFatal) {
  kz8test::ArchiveData data;
  data.add("globals/other.xml", "<x/>");
  data.mount();
  EXPECT_EXIT(Hints hints, ::testing::ExitedWithCode(1), kz8test::rx(" can't find hints file [globals/hints.xml]"));
}

}  // namespace
