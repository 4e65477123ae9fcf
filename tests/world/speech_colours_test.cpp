// Speaker colours read from "globals/colours.xml".
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "world/game_object.h"
#include "world/speech_colours.h"
#include "world_fixtures.h"

namespace {

// Entries with present false expect find to fail, so r, g and b are checked only when present is
// true.
struct Expected {
  const char* who;
  bool present;
  uint8_t r, g, b;
};

// Lookup is case-sensitive and keeps the later Tamsel. Other elements, comments and the empty name
// are not found. Values are kept in 8 bits, so 300 becomes 44, -1 becomes 255 and 511 becomes 255.
TEST(SpeechColours, EntriesAreReadByNameWithTheLaterOfTwoWinningAndFullAlpha) {
  GlobalSpeechColours colours(
      "<speech-colours>\n"
      "  <!-- the two leads -->\n"
      "  <speech-colour who=\"Tamsel\" r=\"200\" g=\"180\" b=\"40\"/>\n"
      "  <speech-colour who=\"Zarin\" r=\"10\" g=\"20\" b=\"30\"/>\n"
      "  <speech-colour who=\"Tamsel\" r=\"1\" g=\"2\" b=\"3\"/>\n"
      "  <speech-colour who=\"Pim\" r=\"300\" g=\"-1\" b=\"511\"/>\n"
      "  <voice who=\"Ignored\" r=\"9\" g=\"9\" b=\"9\"/>\n"
      "</speech-colours>\n");
  const Expected table[] = {
      {"Tamsel", true, 1, 2, 3},    {"Zarin", true, 10, 20, 30}, {"Pim", true, 44, 255, 255},
      {"tamsel", false, 0, 0, 0},   {"Ignored", false, 0, 0, 0}, {"", false, 0, 0, 0},
  };
  for (const Expected& e : table) {
    Colour colour;
    ASSERT_EQ(colours.find(e.who, &colour), e.present) << e.who;
    if (!e.present) continue;
    EXPECT_EQ(colour.r, e.r) << e.who;
    EXPECT_EQ(colour.g, e.g) << e.who;
    EXPECT_EQ(colour.b, e.b) << e.who;
    EXPECT_EQ(colour.a, 255) << e.who;
  }
  // Three distinct names are stored, since the repeated Tamsel replaces the first entry instead of
  // adding one.
  EXPECT_EQ(colours.size(), 3u);
}

// An unknown name leaves the whole colour unchanged, alpha included. A known name sets r, g and b
// and raises alpha to 255.
TEST(SpeechColours, AKnownSpeakerColoursTheObjectAndAnUnknownOneLeavesItsColour) {
  GlobalSpeechColours colours("<speech-colours><speech-colour who=\"Tamsel\" r=\"9\" g=\"8\" b=\"7\"/></speech-colours>");
  GameObject object;
  object.m_speechColour = Colour{1, 2, 3, 40};
  colours.applyColour(&object, "Zarin");
  EXPECT_EQ(object.m_speechColour.r, 1);
  EXPECT_EQ(object.m_speechColour.a, 40);
  colours.applyColour(&object, "Tamsel");
  EXPECT_EQ(object.m_speechColour.r, 9);
  EXPECT_EQ(object.m_speechColour.g, 8);
  EXPECT_EQ(object.m_speechColour.b, 7);
  EXPECT_EQ(object.m_speechColour.a, 255);
}

TEST(SpeechColours, AnotherRootOrNoFileGivesNoEntries) {
  // Entries are read only below a speech-colours root.
  EXPECT_EQ(GlobalSpeechColours("<colours><speech-colour who=\"A\" r=\"1\" g=\"1\" b=\"1\"/></colours>").size(), 0u);
  // The mounted archive has no colours file, so the default constructor finds nothing.
  kz8test::ArchiveData data;
  data.add("globals/readme.txt", "no colours");
  data.mount();
  EXPECT_EQ(GlobalSpeechColours().size(), 0u);
}

TEST(SpeechColours, AnEntryMissingAnAttributeIsFatalNamingTheFileAndLine) {
  for (const char* element : {"<speech-colour r=\"1\" g=\"2\" b=\"3\"/>", "<speech-colour who=\"A\" g=\"2\" b=\"3\"/>",
                              "<speech-colour who=\"A\" r=\"1\" g=\"x\" b=\"3\"/>"}) {
    EXPECT_DEATH(GlobalSpeechColours((std::string("<speech-colours>\n") + element + "</speech-colours>").c_str()),
                 "globals/colours.xml: <speech-colour> on line 2 needs")
        << element;
  }
}

TEST(SpeechColours, TextInsideTheListIsOutsideTheFormat) {
  // A text node among the entries fails a node-type check and stops the program.
  EXPECT_DEATH(GlobalSpeechColours("<speech-colours>stray text</speech-colours>"), "Check failed: node->Type\\(\\)");
}

}  // namespace
