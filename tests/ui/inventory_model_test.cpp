// The inventory's model in a running game: carried items and their limits,
// the order of speech subjects in both layouts, the levels' remaining
// subjects, the "use_count" of a chosen subject, the saved items, and the
// reading of "globals/inventory.xml" with its damaged forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xml.h"
#include "engine/game.h"
#include "inventory_fixtures.h"
#include "script/global_vars.h"
#include "world/speech_history.h"

namespace kz8test {
namespace {

class InventoryModel : public InventoryTest {
 protected:
  // The names of the current speech level in display order.
  std::vector<std::string> speechOrder() {
    // Lists the current level first, then maps each display position to its entry on that level.
    inv().listSpeechLevel();
    std::vector<std::string> names;
    for (int i = 0; i < inv().displayCount(); ++i) names.push_back(inv().item(inv().level(), inv().displayIndex(i)).name);
    return names;
  }
  // The current player's carried objects in display order.
  std::vector<std::string> carriedOrder() {
    inv().listPlayerItems(INV_TYPE_OBJECT);
    std::vector<std::string> names;
    for (int i = 0; i < inv().displayCount(); ++i) names.push_back(inv().item(0, inv().displayIndex(i)).name);
    return names;
  }
  int presentCount() {
    int n = 0;
    // Counts present entries in block 0, the carried items, across all MAX_inv_items slots.
    for (int i = 0; i < MAX_inv_items; ++i) n += inv().item(0, i).present ? 1 : 0;
    return n;
  }
};

// --- Carried items ---------------------------------------------------------------

TEST_F(InventoryModel, ANewGameCarriesTheSixDefaultPhonesWithTimestampsZeroToFive) {
  world();
  // Entries 0 to 5 hold the defaults: tamsel owns 0 to 2 and zarin owns 3 to 5. Only the two
  // handsets, 0 and 3, are objects; the rest are phone numbers.
  const char* names[] = {"tamsel_phone", "phone_zarin", "phone_oskavendrill", "zarin_phone", "phone_tamsel", "phone_wendok"};
  for (int i = 0; i < 6; ++i) {
    const InventoryItem& item = inv().item(0, i);
    EXPECT_EQ(item.name, names[i]);
    EXPECT_EQ(item.order, i);
    EXPECT_EQ(item.owner, i < 3 ? "tamsel" : "zarin");
    EXPECT_EQ(item.phone, i == 0 || i == 3) << names[i];
    EXPECT_EQ(item.type, i == 0 || i == 3 ? INV_TYPE_OBJECT : INV_TYPE_PHONE_NUMBER) << names[i];
  }
  EXPECT_EQ(presentCount(), 6);
  // The system menu's block 0 starts empty.
  EXPECT_FALSE(g_systemMenu->item(0, 0).present);
}

TEST_F(InventoryModel, ADuplicateAddsNothingButUsesATimestampAndAnotherOwnerGetsAnEntry) {
  world();
  EXPECT_TRUE(inv().addItem("tamsel", "pencil", INV_TYPE_OBJECT, false));
  // The refused duplicate still uses timestamp 7, so oilcan, in entry 7, gets timestamp 8.
  EXPECT_FALSE(inv().addItem("tamsel", "pencil", INV_TYPE_OBJECT, false));
  EXPECT_EQ(presentCount(), 7);
  EXPECT_TRUE(inv().addItem("tamsel", "oilcan", INV_TYPE_OBJECT, false));
  EXPECT_EQ(inv().item(0, 7).order, 8);  // 7 went to the refused duplicate
  EXPECT_TRUE(inv().addItem("zarin", "pencil", INV_TYPE_OBJECT, false));
  // The same name of another type is another entry too.
  EXPECT_TRUE(inv().addItem("tamsel", "pencil", INV_TYPE_PHONE_NUMBER, false));
  // 7 entries, plus oilcan, zarin's pencil and tamsel's phone-number pencil, make 10.
  EXPECT_EQ(presentCount(), 10);
}

TEST_F(InventoryModel, TheSixtyFourthItemFitsAndTheSixtyFifthIsFatal) {
  world();
  // Entries 6 to 63 fill the table to 64, with owners alternating by parity. Type 0 is passed as a
  // plain number.
  for (int i = 6; i < 64; ++i)
    ASSERT_TRUE(inv().addItem(i % 2 ? "tamsel" : "zarin", ("item" + std::to_string(i)).c_str(), 0, false));
  EXPECT_EQ(presentCount(), 64);
  EXPECT_DEATH(inv().addItem("zarin", "straw", 0, false), "object zarin run out of inv space for item straw");
  // A removed item frees its entry.
  inv().removeItem("tamsel", "item7");
  EXPECT_TRUE(inv().addItem("zarin", "straw", 0, false));
}

TEST_F(InventoryModel, PlayerHoldsAsksTheCurrentPlayerAndRemoveNeedsTheOwner) {
  world();
  give("tamsel", {"pencil"});
  give("zarin", {"oilcan"});
  EXPECT_TRUE(inv().playerHolds("pencil"));
  EXPECT_FALSE(inv().playerHolds("oilcan"));
  g_game->m_activePlayerName = "zarin";
  EXPECT_FALSE(inv().playerHolds("pencil"));
  EXPECT_TRUE(inv().playerHolds("oilcan"));
  g_game->m_activePlayerName = "tamsel";
  // A removal naming the wrong owner finds nothing, so tamsel keeps the pencil.
  inv().removeItem("zarin", "pencil");
  EXPECT_TRUE(inv().playerHolds("pencil"));
  inv().removeItem("tamsel", "pencil");
  EXPECT_FALSE(inv().playerHolds("pencil"));
  inv().removeItem("tamsel", "pencil");  // absent: nothing
  // The 6 defaults plus zarin's oilcan make 7.
  EXPECT_EQ(presentCount(), 7);
}

TEST_F(InventoryModel, TheCarriedViewListsOnlyThePlayersObjectsOldestFirst) {
  world();
  give("zarin", {"oilcan"});
  give("tamsel", {"pencil", "blank_label"});
  inv().removeItem("tamsel", "pencil");
  // oilcan takes entry 6, pencil 7 and blank_label 8. sardine_tin reuses entry 7 but lists after
  // blank_label, because the view orders by timestamp, not by entry.
  give("tamsel", {"sardine_tin"});  // takes pencil's entry, with a later timestamp
  EXPECT_EQ(carriedOrder(), (std::vector<std::string>{"tamsel_phone", "blank_label", "sardine_tin"}));
  inv().listPlayerItems(INV_TYPE_PHONE_NUMBER);
  // tamsel's own phone-number entries among the defaults.
  EXPECT_EQ(inv().displayCount(), 2);  // phone_zarin, phone_oskavendrill
}

TEST_F(InventoryModel, TheLocationDescriptionGivesAndTakesItems) {
  // inventory elements grant items and remove-inventory takes one away; type "telephone" gives a
  // phone number, and "object" or no type gives an object.
  world("", "<inventory item=\"oilcan\" owner=\"zarin\"/>"
            "<inventory item=\"phone_pim\" owner=\"tamsel\" type=\"telephone\"/>"
            "<inventory item=\"pencil\" owner=\"tamsel\" type=\"object\"/>"
            "<remove-inventory item=\"phone_zarin\" owner=\"tamsel\" type=\"telephone\"/>");
  // The granted items take entries 6, 7 and 8 in element order; removed phone_zarin had entry 1.
  EXPECT_EQ(inv().item(0, 6).name, "oilcan");
  EXPECT_EQ(inv().item(0, 6).owner, "zarin");
  EXPECT_EQ(inv().item(0, 7).type, INV_TYPE_PHONE_NUMBER);
  EXPECT_EQ(inv().item(0, 8).type, INV_TYPE_OBJECT);
  EXPECT_FALSE(inv().item(0, 1).present);  // phone_zarin
}

TEST_F(InventoryModel, KnowledgeItemsAreNoMore) {
  // The "knowledge" type is fatal while the location is read.
  EXPECT_DEATH(world("", "<inventory item=\"fact\" owner=\"tamsel\" type=\"knowledge\"/>"),
               "knowledge inventory no more");
}

// --- Speech subjects -----------------------------------------------------------

struct OrderRow {
  bool classic;
  std::vector<std::string> expected;
};

class SubjectOrder : public InventoryModel, public testing::WithParamInterface<OrderRow> {};

// Text subjects before item subjects, equal keys in the order added, the back
// subject first in the classic layout and last in the modern one.
TEST_P(SubjectOrder, TextBeforeItemsAndTheBackSubjectAtItsEnd) {
  world();
  ui().m_classicInventory = GetParam().classic;
  inv().newSpeechMenu(false);
  inv().addSubject("tin_opener", false, INV_TYPE_OBJECT);
  inv().addSubject("late", false, INV_TYPE_TEXT_SUBJECT);
  inv().addExitSubject();
  inv().addSubject("roof", false, INV_TYPE_TEXT_SUBJECT);
  inv().addSubject("pencil", false, INV_TYPE_OBJECT);
  inv().addSubject("late", false, INV_TYPE_TEXT_SUBJECT);  // once only
  EXPECT_EQ(speechOrder(), GetParam().expected);
  // The stored type of entry 2 differs between the layouts, while both show text before items.
  EXPECT_EQ(inv().item(inv().level(), 2).type, GetParam().classic ? INV_TYPE_TEXT_SUBJECT : INV_TYPE_OBJECT);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SubjectOrder,
    testing::Values(OrderRow{true, {"back_button", "late", "roof", "tin_opener", "pencil"}},
                    OrderRow{false, {"late", "roof", "tin_opener", "pencil", "back_button"}}));

TEST_F(InventoryModel, ACulledSubjectAddedAgainIsShownUngreyedInItsPlace) {
  world();
  inv().newSpeechMenu(false);
  for (const char* name : {"a", "b", "c"}) inv().addSubject(name, false, INV_TYPE_TEXT_SUBJECT);
  inv().setSubjectGreyed("b", true);
  // b is greyed and then culled. Adding it again puts it back between a and c and clears its
  // greying.
  inv().cullSubject("b");
  EXPECT_EQ(speechOrder(), (std::vector<std::string>{"a", "c"}));
  inv().addSubject("b", false, INV_TYPE_TEXT_SUBJECT);
  EXPECT_EQ(speechOrder(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(inv().item(inv().level(), 1).greyed);
}

TEST_F(InventoryModel, ALevelOfTheBackSubjectAndGreyedSubjectsHasNoneLeftAndStaysInactive) {
  world();
  inv().newSpeechMenu(true);
  inv().addExitSubject();
  inv().addSubject("a", false, INV_TYPE_TEXT_SUBJECT);
  inv().addSubject("x", false, INV_TYPE_OBJECT);
  EXPECT_TRUE(inv().hasSubjectsLeft());
  // a was the level's only text subject, so greying it leaves only the item subject x.
  inv().setSubjectGreyed("a", true);
  // Only an item subject is left: the loop-subject test counts text subjects.
  EXPECT_FALSE(inv().hasLoopSubjectsLeft());
  inv().setSubjectGreyed("a", false);
  EXPECT_FALSE(inv().hasSubjectsLeft());  // the level went inactive
  // A culled (invisible) subject still counts on an active level.
  inv().newSpeechMenu(false);
  inv().addSubject("b", false, INV_TYPE_TEXT_SUBJECT);
  inv().cullSubject("b");
  // On an active level a culled subject still counts, but greyed ones do not.
  EXPECT_TRUE(inv().hasSubjectsLeft());
  inv().setSubjectGreyed("b", true);
  EXPECT_FALSE(inv().hasSubjectsLeft());
}

TEST_F(InventoryModel, AChosenSubjectCountsItsUsesIntoUseCount) {
  world();
  inv().newSpeechMenu(false);
  inv().addSubject("late", false, INV_TYPE_TEXT_SUBJECT);
  // Set by hand, as though the player had picked "late".
  inv().m_touchedName = "late";
  g_globalVars->setGVar("use_count", 7);
  // A name other than the touched one leaves use_count and the match flag unchanged.
  EXPECT_FALSE(inv().isChosenSubject("roof"));
  EXPECT_EQ(global("use_count"), 7);
  EXPECT_FALSE(inv().m_subjectMatched);
  // The first match resets use_count from 7 to 0, and the repeat raises it to 1. The history
  // counts tamsel-none-late once after both matches.
  EXPECT_TRUE(inv().isChosenSubject("late"));
  EXPECT_EQ(global("use_count"), 0);
  EXPECT_TRUE(inv().m_subjectMatched);
  EXPECT_TRUE(inv().isChosenSubject("late"));
  EXPECT_EQ(global("use_count"), 1);
  EXPECT_EQ(g_speechHistory->count("tamsel-none-late"), 1);
  // A new level forgets the match.
  inv().newSpeechMenu(false);
  EXPECT_FALSE(inv().m_subjectMatched);
}

TEST_F(InventoryModel, SpeechMenusNestToLevelSixteenAndTheLevelNeverFallsBelowOne) {
  world();
  // Lowering from level 1 stays at 1.
  inv().lowerLevel();
  EXPECT_EQ(inv().level(), 1);
  // Levels 2 to MAX_inv_level are each opened by one newSpeechMenu; the next call dies.
  for (int i = 2; i <= MAX_inv_level; ++i) inv().newSpeechMenu(false);
  EXPECT_EQ(inv().level(), MAX_inv_level);
  inv().addSubject("deep", false, INV_TYPE_TEXT_SUBJECT);
  EXPECT_DEATH(inv().newSpeechMenu(false), "speech menu nested too deep");
  EXPECT_FALSE(inv().item(0, 0).name.empty());  // the carried items are untouched
  // Clearing returns to level 1 and empties the deepest level.
  inv().clearSpeechMenus();
  EXPECT_EQ(inv().level(), 1);
  EXPECT_FALSE(inv().item(MAX_inv_level, 0).present);
}

TEST_F(InventoryModel, AStartedLoopNeedsASubjectOtherThanTheBackSubject) {
  world();
  inv().newSpeechMenu(false);
  inv().addExitSubject();
  // The back subject alone does not count; \\? escapes the question mark in the death-test regex.
  EXPECT_DEATH(inv().requireSubjects(), "START_SPEECH_LOOP before any subjects added to speech menu\\?!");
  inv().addSubject("a", false, INV_TYPE_TEXT_SUBJECT);
  inv().requireSubjects();
}

TEST_F(InventoryModel, MenuEntriesGoToBlockOneOnce) {
  world();
  // A name already listed is ignored, so block 1 holds options and save once each.
  g_systemMenu->addMenuEntry("system-menu-options");
  g_systemMenu->addMenuEntry("system-menu-save");
  g_systemMenu->addMenuEntry("system-menu-options");
  EXPECT_EQ(g_systemMenu->item(1, 0).name, "system-menu-options");
  EXPECT_EQ(g_systemMenu->item(1, 1).name, "system-menu-save");
  EXPECT_FALSE(g_systemMenu->item(1, 2).present);
  // Entries 2 to MAX_inv_items - 1 fill block 1, so the next entry is fatal.
  for (int i = 2; i < MAX_inv_items; ++i) g_systemMenu->addMenuEntry(("e" + std::to_string(i)).c_str());
  EXPECT_DEATH(g_systemMenu->addMenuEntry("more"), "Too many items in BASE_alt_menu - can't fit more");
}

// --- Saved state ---------------------------------------------------------------

TEST_F(InventoryModel, SavedItemsComeBackInTheirOrderUnderNewTimestamps) {
  world();
  give("tamsel", {"pencil", "oilcan"});
  inv().removeItem("tamsel", "pencil");
  // pencil had entry 6 with timestamp 6 and oilcan entry 7 with timestamp 7. The save lists
  // oilcan/7 before sardine_tin/8, in timestamp order rather than entry order.
  give("tamsel", {"sardine_tin"});  // entry 6, timestamp 8
  KZ8::XMLElement parent("body");
  inv().save(&parent);
  std::vector<std::string> saved;
  for (KZ8::XMLElement* e = parent.FirstChildElement("inventory"); e; e = e->NextSiblingElement("inventory"))
    saved.push_back(std::string(e->Attribute("item")) + "/" + e->Attribute("timestamp"));
  EXPECT_EQ(saved, (std::vector<std::string>{"tamsel_phone/0", "phone_zarin/1", "phone_oskavendrill/2", "zarin_phone/3",
                                             "phone_tamsel/4", "phone_wendok/5", "oilcan/7", "sardine_tin/8"}));
  const KZ8::XMLElement* first = parent.FirstChildElement("inventory");
  EXPECT_STREQ(first->Attribute("owner"), "tamsel");
  EXPECT_STREQ(first->Attribute("type"), "object");
  // A handset is written with phone "yes" and the others with "false"; object and phone-number
  // types are written as "object" and "telephone".
  EXPECT_STREQ(first->Attribute("phone"), "yes");
  EXPECT_STREQ(first->NextSiblingElement()->Attribute("type"), "telephone");
  EXPECT_STREQ(first->NextSiblingElement()->Attribute("phone"), "false");

  // The restore of a saved game: the carried items cleared, then the saved ones.
  inv().clear();
  KZ8::XMLElement nameless("inventory");
  nameless.SetAttribute("item", "ghost");
  // An element with no owner is skipped, and the count of 8 afterwards shows it.
  inv().restoreItem(&nameless);  // no owner: nothing
  for (KZ8::XMLElement* e = parent.FirstChildElement("inventory"); e; e = e->NextSiblingElement("inventory"))
    inv().restoreItem(e);
  EXPECT_EQ(carriedOrder(), (std::vector<std::string>{"tamsel_phone", "oilcan", "sardine_tin"}));
  EXPECT_EQ(inv().item(0, 6).name, "oilcan");
  // Restored in saved order, so oilcan takes entry 6 with the new timestamp 6 and sardine_tin
  // follows with 7.
  EXPECT_EQ(inv().item(0, 6).order, 6);
  EXPECT_TRUE(inv().item(0, 0).phone);
  EXPECT_EQ(inv().item(0, 1).type, INV_TYPE_PHONE_NUMBER);
  EXPECT_EQ(presentCount(), 8);
}

// --- "globals/inventory.xml" -----------------------------------------------------

TEST_F(InventoryModel, TheConnectableNamesComeFromTheFileAndAMissingFileGivesNone) {
  addFile("globals/inventory.xml",
          "<inventory><!-- the combinable ones --><connectable-item>pencil</connectable-item>"
          "<other>oilcan</other><connectable-item>blank_label</connectable-item></inventory>");
  world();
  // The XML comment and the other element are skipped, so only the two connectable-item names
  // count.
  EXPECT_EQ(inv().connectableCount(), 2);
  EXPECT_TRUE(inv().isConnectable("pencil"));
  EXPECT_FALSE(inv().isConnectable("oilcan"));
  give("tamsel", {"blank_label", "oilcan"});
  // The flag is set on the entry when the item is given: blank_label is in entry 6 and oilcan in
  // entry 7.
  EXPECT_TRUE(inv().item(0, 6).connectable);
  EXPECT_FALSE(inv().item(0, 7).connectable);
  // The file feeds only the inventory; the system menu holds no names.
  EXPECT_EQ(g_systemMenu->connectableCount(), 0);
}

TEST_F(InventoryModel, WithoutTheFileNothingIsConnectable) {
  world();
  EXPECT_EQ(inv().connectableCount(), 0);
}

struct DamagedFile {
  const char* what;
  std::string xml;
  const char* message;
};

void PrintTo(const DamagedFile& row, std::ostream* out) { *out << row.what; }

// A file of n connectable names, item0 to item<n-1>.
std::string manyNames(int n) {
  std::string xml = "<inventory>";
  for (int i = 0; i < n; ++i) xml += "<connectable-item>item" + std::to_string(i) + "</connectable-item>";
  return xml + "</inventory>";
}

class DamagedInventoryFile : public InventoryModel, public testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedInventoryFile, EndsInTheFatalErrorNamingTheFile) {
  addFile("globals/inventory.xml", GetParam().xml);
  // Each message starts with the file's path; the broken-XML case matches on that prefix alone.
  EXPECT_DEATH(world(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedInventoryFile,
    testing::Values(
        DamagedFile{"65 names", manyNames(65), "globals/inventory.xml: m_num_connectables<MAX_inv_connectables"},
        DamagedFile{"a text under the root", "<inventory>loose<connectable-item>a</connectable-item></inventory>",
                    "globals/inventory.xml: node->Type\\(\\) == KZ8::XMLNode::TINYXML_ELEMENT"},
        DamagedFile{"an empty item", "<inventory><connectable-item/></inventory>",
                    "globals/inventory.xml: <connectable-item> on line 1 names no item"},
        DamagedFile{"broken XML", "<inventory><connectable-item>a</inventory>", "globals/inventory.xml: "}));

TEST_F(InventoryModel, SixtyFourNamesFit) {
  addFile("globals/inventory.xml", manyNames(64));
  world();
  EXPECT_EQ(inv().connectableCount(), 64);
  EXPECT_TRUE(inv().isConnectable("item63"));
}

}  // namespace
}  // namespace kz8test
