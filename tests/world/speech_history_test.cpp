// The speech history: counts held back until an interaction takes over, the
// stored value one below the times counted, the script globals it sets, and
// the saved elements.
#include <gtest/gtest.h>

#include <string>

#include "core/xml.h"
#include "script/global_vars.h"
#include "world/speech_history.h"

namespace {

class SpeechHistoryTest : public testing::Test {
 protected:
  // Each test gets fresh globals; result starts at -7, so reading 0 after a query shows the query
  // wrote it.
  void SetUp() override {
    g_globalVars = new GlobalVars(
        "<globals><g name=\"look_count\"/><g name=\"click_count\"/><g name=\"scene_count\"/>"
        "<g name=\"result\" value=\"-7\"/></globals>");
  }
  // Nulled after deletion so no later code finds a freed pointer.
  void TearDown() override {
    delete g_globalVars;
    g_globalVars = nullptr;
  }
  SpeechHistory history;
};

// The stored value is one below the times counted: the first increment stores 0, the second 1, and
// the named global mirrors the stored value.
TEST_F(SpeechHistoryTest, CountingOnceStoresZeroAndSetsItsCounter) {
  history.increment("look-tamsel-bust-hall", "look_count");
  EXPECT_TRUE(history.has("look-tamsel-bust-hall"));
  EXPECT_EQ(history.count("look-tamsel-bust-hall"), 0);
  EXPECT_EQ(g_globalVars->getGVar("look_count"), 0);
  // Never counted answers the same count; only has() tells them apart.
  EXPECT_FALSE(history.has("look-tamsel-desk-hall"));
  EXPECT_EQ(history.count("look-tamsel-desk-hall"), 0);

  history.increment("look-tamsel-bust-hall", "look_count");
  EXPECT_EQ(history.count("look-tamsel-bust-hall"), 1);
  EXPECT_EQ(g_globalVars->getGVar("look_count"), 1);
}

TEST_F(SpeechHistoryTest, PendingCountsWaitForTheInteractionAndCanBeDropped) {
  history.queueCount("action-tamsel-desk-hall", "click_count");
  history.queueCount("scene-hall-open", "scene_count");
  // A second queue of the same key counts twice once committed, so it stores 1, while the key
  // queued once stores 0.
  history.queueCount("action-tamsel-desk-hall", "click_count");
  EXPECT_FALSE(history.has("action-tamsel-desk-hall"));

  history.commitPending();
  EXPECT_EQ(history.pendingCount(), 0u);
  EXPECT_EQ(history.count("action-tamsel-desk-hall"), 1);
  EXPECT_EQ(history.count("scene-hall-open"), 0);
  EXPECT_EQ(g_globalVars->getGVar("click_count"), 1);
  EXPECT_EQ(g_globalVars->getGVar("scene_count"), 0);

  // A click that never took input away counts nothing.
  history.queueCount("look-tamsel-desk-hall", "look_count");
  // Discarding empties the queue, so the following commit adds nothing.
  history.discardPending();
  history.commitPending();
  EXPECT_FALSE(history.has("look-tamsel-desk-hall"));
}

// The query answers the times counted, the stored value plus one, so two increments answer 2; it
// writes that answer into result.
TEST_F(SpeechHistoryTest, TheQuestionsAnswerTheTimesCountedThroughResult) {
  // Without a game the player and location parts of the key are empty.
  EXPECT_EQ(history.countForObject("look", "bust"), 0);
  EXPECT_EQ(g_globalVars->getGVar("result"), 0);

  history.increment("look--bust-", "look_count");
  history.increment("look--bust-", "look_count");
  EXPECT_EQ(history.countForObject("look", "bust"), 2);
  EXPECT_EQ(g_globalVars->getGVar("result"), 2);

  // countForKey places its arguments into the key in order, so swapping the two objects finds no
  // entry and answers 0.
  history.increment("use--key-door", "look_count");
  EXPECT_EQ(history.countForKey("use", "key", "door"), 1);
  EXPECT_EQ(history.countForKey("use", "door", "key"), 0);
  EXPECT_EQ(g_globalVars->getGVar("result"), 0);
}

TEST_F(SpeechHistoryTest, SavedElementsFollowTheKeyOrderAndRestoreTheSameCounts) {
  // set and restore take raw stored values; two increments of a-look store 1.
  history.set("b-local", -3);
  history.increment("a-look", "look_count");
  history.increment("a-look", "look_count");
  history.set("B-upper", 12);

  KZ8::XMLElement root("tl3_save_game");
  history.save(&root);
  std::string flags;
  SpeechHistory restored;
  for (KZ8::XMLElement* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
    ASSERT_EQ(e->ValueStr(), "speech-history");
    flags += std::string(e->Attribute("flag")) + " ";
    int value = 0;
    ASSERT_EQ(e->QueryIntAttribute("value", &value), TIXML_SUCCESS);
    restored.restore(e->Attribute("flag"), value);
  }
  // Byte-wise, the upper-case 'B' (0x42) sorts before 'a' (0x61), and 'a' before 'b'.
  EXPECT_EQ(flags, "B-upper a-look b-local ");  // byte-wise order
  EXPECT_EQ(restored.counts(), history.counts());
}

// An empty store adds no element under the root.
TEST_F(SpeechHistoryTest, AnEmptyStoreSavesNothing) {
  KZ8::XMLElement root("tl3_save_game");
  history.save(&root);
  EXPECT_EQ(root.FirstChild(), nullptr);
}

}  // namespace
