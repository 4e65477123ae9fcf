// The player history file: the text a save writes beside it, read back as XML.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xml.h"
#include "engine/game.h"
#include "location_fixtures.h"
#include "script/scene_manager.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/player_history.h"

namespace kz8test {
namespace {

// The hall is both the location the new game loads and the value expected in each UIM_LOCATION
// event's location attribute.
const char* const START_LOCATION = "hall";

// One element of the file: its name and its attributes in order.
struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  // Equality needs the same name and the same attributes in the same order, so a reordered
  // attribute fails a test.
  bool operator==(const Element& other) const { return name == other.name && attributes == other.attributes; }
};
using Attributes = std::vector<std::pair<std::string, std::string>>;

// Lets gtest print an Element as its name followed by key=value pairs when an expectation on
// elements fails.
std::ostream& operator<<(std::ostream& out, const Element& e) {
  out << e.name;
  for (const auto& [k, v] : e.attributes) out << " " << k << "=" << v;
  return out;
}

// A game whose first frame has loaded the hall, as the New game button makes it.
class PlayerHistoryTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    addGlobals();
    addGlobalsScript(NOOP);
    addObject(START_LOCATION, "tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    addObject(START_LOCATION, "door", "<hotspot x=\"600\" y=\"450\" type=\"cogs\"/>");
    addLocation(START_LOCATION,
                "<active-player-name>tamsel</active-player-name><object>tamsel</object><object>door</object>", NOOP);
    mount();
    start();
  }

  // One update with zero time runs the first frame, which loads the hall; the first test calls
  // this again to begin a second new game.
  void start() {
    newGame(START_LOCATION, 0);
    g_game->update(0.0f);
  }

  // The history file's text as XML: the declaration is checked here, the
  // root's first child must be <version>1</version>; the events follow.
  std::vector<Element> written() {
    KZ8::XMLDocument doc;
    doc.Parse(g_playerHistory->text().c_str());
    EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
    // The declaration must be the document's first node; any other first node, or none, leaves the
    // pointer null and fails the check.
    const TiXmlDeclaration* declaration = doc.FirstChild() ? doc.FirstChild()->ToDeclaration() : nullptr;
    EXPECT_NE(declaration, nullptr);
    if (declaration) {
      EXPECT_STREQ(declaration->Version(), "1.0");
      EXPECT_STREQ(declaration->Encoding(), "");
      EXPECT_STREQ(declaration->Standalone(), "");
    }
    KZ8::XMLElement* root = doc.RootElement();
    EXPECT_TRUE(root && root->ValueStr() == "tl3_history");
    // Without a root there is nothing to walk, so an empty list is returned after the failed
    // check.
    if (!root) return {};
    KZ8::XMLElement* version = root->FirstChildElement();
    EXPECT_TRUE(version && version->ValueStr() == "version" && version->GetText() == std::string("1"));
    std::vector<Element> events;
    // Events start at the element after the version; with no first child element the loop never
    // runs and the list stays empty.
    for (KZ8::XMLElement* e = version ? version->NextSiblingElement() : nullptr; e; e = e->NextSiblingElement()) {
      Element element{e->ValueStr(), {}};
      for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) element.attributes.emplace_back(a->Name(), a->Value());
      events.push_back(element);
    }
    return events;
  }
  // Walks the location's objects by index until giveObject returns null, giving the door's index
  // or -1; the history is given this index and the tests expect the object's name back.
  int doorIndex() const {
    for (int i = 0;; ++i) {
      GameObject* object = g_location->giveObject(i);
      if (!object) return -1;
      if (object->m_name == "door") return i;
    }
  }
};

TEST_F(PlayerHistoryTest, ANewGameWritesOnlyItsFirstLocation) {
  // The event added before the new game is gone afterwards: the only event left is the hall's,
  // with cycle 0.
  g_playerHistory->addEvent(UIM_START_INV);
  start();
  EXPECT_EQ(written(), (std::vector<Element>{{"UIM_LOCATION", {{"cycle", "0"}, {"location", START_LOCATION}}}}));
}

TEST_F(PlayerHistoryTest, EveryTypeWritesItsAttributesInOrder) {
  // Drops the location event from the set-up so the list starts with the floor event.
  g_playerHistory->clear();
  // Each event takes its cycle attribute from m_logicFrames when it is added: 7 for the next six
  // events, 9 for the rest.
  g_game->m_logicFrames = 7;
  g_playerHistory->addFloor(12, 34);
  g_playerHistory->addObjectEvent(UIM_ACTION, doorIndex());
  g_playerHistory->addObjectEvent(UIM_LOOK, doorIndex());
  g_playerHistory->addCarry(doorIndex(), "key");
  g_playerHistory->addCombine("lamp", "oil");
  g_playerHistory->addInventoryLook("lamp");
  g_game->m_logicFrames = 9;
  for (int type : {UIM_START_INV, UIM_BACK_BUTTON, UIM_START_ACHIEVEMENTS, UIM_START_OPTIONS, UIM_START_HELP})
    g_playerHistory->addEvent(type);
  g_playerHistory->addSpeechChoice("weather");
  g_playerHistory->addEvent(UIM_SPEECH_EXIT);
  // Records the current location's name, here the hall.
  g_playerHistory->addLocation();
  // A type number without a name of its own is written as UIM_UNKNOWN, still with its cycle.
  g_playerHistory->addEvent(14);
  const std::vector<Element> expected = {
      {"UIM_FLOOR", {{"cycle", "7"}, {"x", "12"}, {"y", "34"}}},
      {"UIM_ACTION", {{"cycle", "7"}, {"object", "door"}}},
      {"UIM_LOOK", {{"cycle", "7"}, {"object", "door"}}},
      {"UIM_CARRY", {{"cycle", "7"}, {"object", "door"}, {"inv_carry", "key"}}},
      {"UIM_INV_COMBINE", {{"cycle", "7"}, {"inv_on", "lamp"}, {"inv_carry", "oil"}}},
      {"UIM_INV_LOOK", {{"cycle", "7"}, {"inv_name", "lamp"}}},
      {"UIM_START_INV", {{"cycle", "9"}}},
      {"UIM_BACK_BUTTON", {{"cycle", "9"}}},
      {"UIM_START_ACHIEVEMENTS", {{"cycle", "9"}}},
      {"UIM_START_OPTIONS", {{"cycle", "9"}}},
      {"UIM_START_HELP", {{"cycle", "9"}}},
      {"UIM_SPEECH_CHOOSE", {{"cycle", "9"}, {"subject", "weather"}}},
      {"UIM_SPEECH_EXIT", {{"cycle", "9"}}},
      {"UIM_LOCATION", {{"cycle", "9"}, {"location", START_LOCATION}}},
      {"UIM_UNKNOWN", {{"cycle", "9"}}},
  };
  std::vector<Element> events = written();
  // Asserting the size first keeps the loop from indexing past the written events.
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(events[i], expected[i]) << i;
}

TEST_F(PlayerHistoryTest, ALaterSaveWritesTheEarlierEventsFirst) {
  // Reading the text does not remove events: the second read repeats the first one's events, the
  // new game's location, and adds the floor after them.
  std::vector<Element> first = written();
  g_playerHistory->addFloor(1, 2);
  std::vector<Element> second = written();
  ASSERT_EQ(second.size(), first.size() + 1);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));
  // m_logicFrames is still 0 after the set-up's zero-time update, so the floor event gets cycle 0.
  EXPECT_EQ(second.back(), (Element{"UIM_FLOOR", {{"cycle", "0"}, {"x", "1"}, {"y", "2"}}}));
}

}  // namespace
}  // namespace kz8test
