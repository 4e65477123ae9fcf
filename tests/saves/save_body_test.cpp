// The saved-game body: the exact text of a small prepared game, the write and
// restore round trip, and one table of restores holding the format's edge
// cases (comments, order, missing attributes) and the bodies a hand-edited or
// damaged file can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "audio/audio_manager.h"
#include "engine/game.h"
#include "engine/save_body.h"
#include "saves/restore_check.h"
#include "save_body_text.h"
#include "saves_fixture.h"
#include "script/global_vars.h"
#include "ui/inventory.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "world/achievements.h"
#include "world/game_object.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/pushed_megas.h"
#include "world/speech_history.h"

namespace kz8test {
namespace {

// Two hints keyed on the global "a": H_A stands while a is 0, H_B while a is 1. SetUp hands them
// to a fresh Hints so prepare and the restore table can name both ids.
const char* const HINTS =
    "<hints><hint id=\"H_A\"><equals global=\"a\" value=\"0\"/></hint>"
    "<hint id=\"H_B\"><equals global=\"a\" value=\"1\"/></hint></hints>";

// The carried items in their order, as "owner item type phone".
std::vector<std::string> carried() {
  // Looks at every index below MAX_inv_items of g_inventory->item(0, ...) and keeps only those
  // marked present.
  std::vector<const InventoryItem*> items;
  for (int i = 0; i < MAX_inv_items; ++i)
    if (g_inventory->item(0, i).present) items.push_back(&g_inventory->item(0, i));
  // Sorting by each item's order field lists the items in carried order, not in slot order, so two
  // inventories holding the same items in different slots still compare equal.
  std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->order < b->order; });
  std::vector<std::string> out;
  for (const InventoryItem* item : items)
    out.push_back(item->owner + " " + item->name + " " + std::to_string(item->type) + " " + (item->phone ? "1" : "0"));
  return out;
}

// Linear search by id; -1 means the id is not in g_achievements.
int achievementPercent(const char* id) {
  for (int i = 0; i < g_achievements->count(); ++i)
    if (g_achievements->entry(i).id == id) return g_achievements->entry(i).percent;
  return -1;
}

// Every owner of a section exists: the Game makes the carried items and the
// achievements, the engine keeps the hints and both puzzles for the process.
class SaveBody : public SavesTest {
 protected:
  // The base SetUp runs first. Each global below is deleted before it is replaced, so nothing an
  // earlier test left in the hints or either puzzle reaches this one.
  void SetUp() override {
    SavesTest::SetUp();
    delete g_hints;
    g_hints = new Hints(HINTS);
    delete g_minigame_encryption;
    g_minigame_encryption = new MinigameEncryption();
    delete g_minigame_cuneform;
    g_minigame_cuneform = new MinigameCuneform();
  }

  // A game in "room" with something in every section this engine owns.
  void prepare() {
    // Each assignment that follows fills one section, so the written body has an element of each
    // kind and APreparedGameIsWrittenExactly can pin all of them.
    Game& game = startGame("room");
    // Written back unchanged as <time>61000</time>.
    game.setPlayTime(61000);
    game.m_percent = 20;
    game.m_hintsRevealed = 2;
    game.m_sessions = 3;
    game.m_gameNum = 5;
    game.m_buttonFilter = 1;
    // The stack is written in this order as two pop_location elements.
    game.m_pushedLocations = {"attic", "room"};
    game.m_activePlayerName = "tamsel";
    g_globalVars->setGVar("a", 7);
    g_speechHistory->set("look-tamsel-obj0-room", 2);
    // The location name and the one entry become pushed_mega_location and a pushed_mega element,
    // whose hotspot flag is written as "true".
    g_pushedMegas->setLocationName("attic");
    g_pushedMegas->add("pim", 10, 20, 3, true);
    // obj0 must exist in room. Its offset and hotspot come out as extra-coord-info with x="5"
    // y="-6" hotspotx="100" hotspoty="200".
    GameObject* moved = g_location->findObject("obj0");
    moved->m_positionOffset = WorldPoint{5.0f, -6.0f};
    *moved->giveHotspot() = WorldPoint{100.0f, 200.0f};
    // A looping track at 0.75 is written as loop="1" volume="0.75".
    g_audioManager->playMusic("theme", 0.75f, true, 0.0f);
    // Only drip reaches the expected body: wind and knock are played but have no sfx element.
    g_audioManager->playSfx("drip", 2, 0.5f, true);
    g_audioManager->playSfx("wind", 5, 0.5f, true);    // channels above 3 are not saved
    g_audioManager->playSfx("knock", 1, 0.5f, false);  // nor sounds that end
    g_hints->setStartHint("H_A");
    g_hints->restoreHistoryEntry("H_B", 3);
    // Clearing first leaves exactly the two items added next. Their timestamps 0 and 1 follow the
    // order they are added in.
    g_inventory->clear();  // the handsets a new game starts with
    g_inventory->addItem("tamsel", "key", 0, false);
    // Type 2 with phone true is written as type="telephone" phone="yes". The key's type 0 and
    // false are written as "object" and "false".
    g_inventory->addItem("zarin", "phone", 2, true);
    g_achievements->setPercent("count", 40);
    g_minigame_encryption->setupText("ab ba", "test");  // open: its rows are written
    // The selected character 'b' is written by its code, selected="98".
    g_minigame_encryption->restoreSelected('b');
  }

  // Restores body into a fresh game, as restoreGame does after its checks.
  bool restore(const std::string& text) {
    // Only g_game is replaced here. The other services keep whatever the test or an earlier
    // restore left, so each restore must overwrite what it owns.
    delete g_game;
    g_game = new Game(g_system);
    // The result is false for a body that cannot be read, and the table asserts it true before
    // running a case's check.
    return restoreSaveGameXml(*g_game, text);
  }
};

// The expected text fixes the order of the elements as well as their values. For example, gameUID
// holds m_gameNum, hints holds m_hintsRevealed, and location-name-ref holds location_name_room for
// the location room.
TEST_F(SaveBody, APreparedGameIsWrittenExactly) {
  prepare();
  const std::string expected =
      "<?xml version=\"1.0\" ?>\n"
      "<tl3_save_game>\n"
      "\t<version>1</version>\n"
      "\t<time>61000</time>\n"
      "\t<platform>linux</platform>\n"
      "\t<percent>20</percent>\n"
      "\t<hints>2</hints>\n"
      "\t<sessions>3</sessions>\n"
      "\t<gameUID>5</gameUID>\n"
      "\t<flag name=\"a\" value=\"7\" />\n"
      "\t<speech-history flag=\"look-tamsel-obj0-room\" value=\"2\" />\n"
      "\t<location>room</location>\n"
      "\t<location-name-ref>location_name_room</location-name-ref>\n"
      "\t<button-filter>1</button-filter>\n"
      "\t<pop_location>attic</pop_location>\n"
      "\t<pop_location>room</pop_location>\n"
      "\t<player_name>tamsel</player_name>\n"
      "\t<hint-start initial=\"H_A\" />\n"
      "\t<hint-history hint=\"H_B\" answer=\"3\" />\n"
      "\t<pushed_mega_location>attic</pushed_mega_location>\n"
      "\t<pushed_mega mega=\"pim\" x=\"10\" y=\"20\" dir=\"3\" hotspot=\"true\" />\n"
      "\t<extra-coord-info object=\"obj0\" x=\"5\" y=\"-6\" hotspotx=\"100\" hotspoty=\"200\" />\n"
      "\t<inventory owner=\"tamsel\" item=\"key\" timestamp=\"0\" type=\"object\" phone=\"false\" />\n"
      "\t<inventory owner=\"zarin\" item=\"phone\" timestamp=\"1\" type=\"telephone\" phone=\"yes\" />\n"
      "\t<achievement name=\"count\" percent=\"40\" />\n"
      "\t<music name=\"theme\" loop=\"1\" volume=\"0.75\" />\n"
      "\t<sfx name=\"drip\" channel=\"2\" volume=\"0.5\" />\n"
      "\t<encryption-selected selected=\"98\" />\n"
      "</tl3_save_game>\n";
  EXPECT_EQ(writeSaveGameXml(*g_game), expected);
}

// A track that does not loop, with the fixture's stream marked not playing, leaves no music
// element even though the manager still names theme.
TEST_F(SaveBody, MusicIsWrittenOnlyWhilePlayingWithAName) {
  startGame("room");
  g_audioManager->playMusic("theme", 0.5f, false, 0.0f);
  m_music->playing = false;
  EXPECT_EQ(writeSaveGameXml(*g_game).find("<music"), std::string::npos);
}

// A player saves from the menu: its music pauses the game's track, and a paused
// track does not count as playing, yet the save must keep it.
TEST_F(SaveBody, MusicHeldByTheMenuMusicIsWritten) {
  // The track is playing before the menu music starts, so the menu music is holding a track that
  // was really running.
  startGame("room");
  g_audioManager->playMusic("theme", 0.5f, true, 0.0f);
  m_music->playing = true;
  g_audioManager->startMenuMusic();
  m_music->playing = false;  // paused
  EXPECT_NE(writeSaveGameXml(*g_game).find("<music name=\"theme\" loop=\"1\""), std::string::npos);
  // Once the menu music stops, nothing holds the track any longer. With m_music->playing still
  // false, the body then has no music element.
  g_audioManager->stopMenuMusic();
  EXPECT_EQ(writeSaveGameXml(*g_game).find("<music"), std::string::npos) << "stopped, not held";
}

// Restoring the written body and writing it again must give the same text, element for element.
TEST_F(SaveBody, ARestoredGameWritesTheSameBody) {
  prepare();
  const std::string saved = writeSaveGameXml(*g_game);
  ASSERT_TRUE(restore(saved));
  EXPECT_EQ(writeSaveGameXml(*g_game), saved);
  // The sounds wait, paused, for the menu music to stop.
  EXPECT_TRUE(m_music->paused);
  EXPECT_EQ(m_music->path, "audio/music/theme.ogg");
  // drip comes back looping on its saved channel 2.
  EXPECT_TRUE(g_audioManager->channelLoop(2));
}

// ---------------------------------------------------------------------------
// The table of restores
// ---------------------------------------------------------------------------

struct RestoreCase {
  // Shown by SCOPED_TRACE, so a failed expectation names its case.
  const char* name;
  // The whole document, built with body() around the case's children.
  std::string body;
  // Runs after the body has restored into a fresh Game. It gets the case itself.
  std::function<void(const RestoreCase&)> check;
};

TEST_F(SaveBody, RestoresFollowTheDocumentAndSkipWhatTheyCannotUse) {
  // Records what the current game writes, restores the other body and expects the same text. Two
  // bodies that should mean the same are thus compared through their written form.
  auto restoredAs = [this](const std::string& other) {
    std::string mine = writeSaveGameXml(*g_game);
    EXPECT_TRUE(restore(other));
    EXPECT_EQ(writeSaveGameXml(*g_game), mine);
  };
  // The plain body that the comment and version cases must restore as.
  const std::string base = "\t<percent>30</percent>\n\t<flag name=\"a\" value=\"3\" />\n\t<location>room</location>\n";
  const std::vector<RestoreCase> cases = {
      {"a comment between elements restores as without it",
       body("\t<percent>30</percent>\n\t<!-- a note -->\n\t<flag name=\"a\" value=\"3\" "
            "/>\n\t<location>room</location>\n"),
       [&](const RestoreCase&) { restoredAs(body(base)); }},
      {"version and platform have no effect", body("\t<version>9</version>\n\t<platform>amiga</platform>\n" + base),
       [&](const RestoreCase&) { restoredAs(body(base)); }},
      {"an inventory item before the location is lost",
       body("\t<inventory owner=\"tamsel\" item=\"early\" />\n\t<location>room</location>\n"
            "\t<inventory owner=\"tamsel\" item=\"key\" type=\"telephone\" phone=\"yes\" />\n"),
       [](const RestoreCase&) { EXPECT_EQ(carried(), std::vector<std::string>({"tamsel key 2 1"})); }},
      {"inventory without owner or item is skipped",
       body("\t<location>room</location>\n\t<inventory item=\"key\" />\n\t<inventory owner=\"tamsel\" />\n"
            "\t<inventory owner=\"\" item=\"key\" />\n"),
       [](const RestoreCase&) { EXPECT_TRUE(carried().empty()); }},
      {"music without volume plays at 0, paused",
       body("\t<location>room</location>\n\t<music name=\"theme\" loop=\"1\" />\n"),
       [this](const RestoreCase&) {
         // Without a volume attribute, the track and the stream both get 0, and the stream still
         // loops and waits paused.
         EXPECT_EQ(g_audioManager->currentMusic(), "theme");
         EXPECT_EQ(g_audioManager->musicTrackVolume(), 0.0f);
         EXPECT_EQ(m_music->volume, 0.0f);
         EXPECT_TRUE(m_music->loop);
         EXPECT_TRUE(m_music->paused);
       }},
      {"music with an unreadable volume and no loop",
       body("\t<location>room</location>\n\t<music name=\"theme\" volume=\"loud\" />\n"),
       [this](const RestoreCase&) {
         // The unreadable "loud" reads as 0, and a missing loop attribute leaves looping off.
         EXPECT_EQ(m_music->volume, 0.0f);
         EXPECT_FALSE(m_music->loop);
       }},
      {"three pop_location make a stack of three in order",
       body("\t<location>room</location>\n\t<pop_location>a</pop_location>\n\t<pop_location>b</pop_location>\n"
            "\t<pop_location>c</pop_location>\n\t<pop_location></pop_location>\n"),
       [](const RestoreCase&) {
         // The fourth, empty pop_location is not kept, so the stack holds three.
         EXPECT_EQ(g_game->m_pushedLocations, std::vector<std::string>({"a", "b", "c"}));
       }},
      {"the completion percentage", body("\t<percent>100</percent>\n\t<location>room</location>\n"),
       [](const RestoreCase&) { EXPECT_EQ(g_game->m_percent, 100); }},
      {"empty elements and missing attributes read as empty and 0",
       body("\t<time />\n\t<location>room</location>\n\t<player_name />\n\t<flag name=\"b\" />\n"
            "\t<flag value=\"4\" />\n\t<flag name=\"undefined_global\" value=\"4\" />\n"
            "\t<speech-history value=\"3\" />\n\t<speech-history flag=\"k\" />\n"),
       [](const RestoreCase&) {
         // An empty <time /> reads as 0 and an empty player_name as "". flag b without a value
         // sets 0. The speech-history entry without a flag is skipped and k without a value counts
         // 0, so k is the only count.
         EXPECT_EQ(g_game->m_playTime, 0);
         EXPECT_EQ(g_game->m_activePlayerName, "");
         EXPECT_EQ(g_globalVars->getGVar("b"), 0);
         EXPECT_EQ(g_speechHistory->counts(), (std::map<std::string, int32_t>{{"k", 0}}));
       }},
      {"effects loop on channels the effects use, paused; others are skipped",
       body("\t<location>room</location>\n\t<sfx name=\"drip\" channel=\"2\" volume=\"0.5\" />\n"
            "\t<sfx name=\"speech\" channel=\"9\" volume=\"1\" />\n\t<sfx name=\"far\" channel=\"-1\" />\n"
            "\t<sfx name=\"huge\" channel=\"100000\" />\n"),
       [](const RestoreCase&) {
         // drip on channel 2 keeps its loop and its volume 0.5. Channel 9 stays silent, and
         // channels -1 and 100000 are skipped.
         EXPECT_EQ(g_audioManager->channelSound(2), "drip");
         EXPECT_TRUE(g_audioManager->channelLoop(2));
         EXPECT_EQ(g_audioManager->channelVolume(2), 0.5f);
         EXPECT_EQ(g_audioManager->channelSound(9), "");
       }},
      {"saved character positions: a direction outside 0 to 7 is dropped",
       body("\t<location>room</location>\n\t<pushed_mega_location>attic</pushed_mega_location>\n"
            "\t<pushed_mega mega=\"pim\" x=\"1\" y=\"2\" dir=\"8\" hotspot=\"true\" />\n"
            "\t<pushed_mega mega=\"pim\" x=\"3\" y=\"4\" dir=\"-1\" />\n"
            "\t<pushed_mega mega=\"zarin\" x=\"5\" y=\"6\" dir=\"7\" hotspot=\"true\" />\n"),
       [](const RestoreCase&) {
         // dir 8 and dir -1 are dropped, so only zarin's entry survives with dir 7 and its
         // hotspot.
         EXPECT_EQ(g_pushedMegas->locationName(), "attic");
         ASSERT_EQ(g_pushedMegas->entries().size(), 1u);
         EXPECT_EQ(g_pushedMegas->entries()[0].mega, "zarin");
         EXPECT_EQ(g_pushedMegas->entries()[0].dir, 7);
         EXPECT_TRUE(g_pushedMegas->entries()[0].hotspot);
       }},
      {"moved objects come back; objects the location lacks are skipped",
       body("\t<extra-coord-info object=\"obj1\" x=\"9\" y=\"9\" />\n\t<location>room</location>\n"
            "\t<extra-coord-info object=\"obj1\" x=\"-4\" y=\"8\" hotspotx=\"30\" hotspoty=\"40\" />\n"
            "\t<extra-coord-info object=\"ghost\" x=\"1\" y=\"1\" />\n\t<feet object=\"ghost\" x=\"1\" y=\"1\" "
            "dir=\"n\" />\n"),
       [](const RestoreCase&) {
         // The extra-coord-info before the location is lost, so obj1 takes the second one: offset
         // (-4, 8) and hotspot (30, 40). Both elements naming ghost are skipped.
         GameObject* object = g_location->findObject("obj1");
         EXPECT_EQ(object->m_positionOffset.x, -4.0f);
         EXPECT_EQ(object->m_positionOffset.y, 8.0f);
         EXPECT_EQ(object->giveHotspot()->x, 30.0f);
         EXPECT_EQ(object->giveHotspot()->y, 40.0f);
       }},
      {"hints, achievements and the puzzles reach their owners; entries without their key do not",
       body(
           "\t<location>room</location>\n\t<hint-start initial=\"H_B\" />\n\t<hint-history hint=\"H_A\" answer=\"3\" />\n"
           "\t<hint-history answer=\"1\" />\n\t<achievement name=\"count\" percent=\"40\" />\n\t<achievement "
           "percent=\"1\" />\n"
           "\t<encryption initial=\"65601\" user=\"66\" />\n\t<encryption-selected selected=\"98\" />\n"
           "\t<cuneform cune=\"3\" word=\"5\" />\n\t<cuneform cune=\"30\" word=\"5\" />\n"
           "\t<cuneform-selected cune=\"7\" />\n"),
       [](const RestoreCase&) {
         // The history entry without a hint and the achievement without a name are both passed
         // over.
         EXPECT_EQ(g_hints->startHintId(), "H_B");
         ASSERT_EQ(g_hints->history().size(), 1u);
         EXPECT_EQ(g_hints->history()[0].id, "H_A");
         EXPECT_EQ(g_hints->history()[0].answers, 3);
         EXPECT_EQ(achievementPercent("count"), 40);
         // The cipher of the one pending guess is 65601 - 65536 = 65, and its guess is 66.
         ASSERT_EQ(g_minigame_encryption->pendingGuesses().size(), 1u);
         EXPECT_EQ(g_minigame_encryption->pendingGuesses()[0].cipher, 65);  // 16 bits of 65601
         EXPECT_EQ(g_minigame_encryption->pendingGuesses()[0].guess, 66);
         EXPECT_EQ(g_minigame_encryption->selected(), 'b');
         // Of the two placements, cune 30 is dropped and cune 3 stays. The selected tile is 7.
         ASSERT_EQ(g_minigame_cuneform->pendingPlacements().size(), 1u) << "a tile out of the table is dropped";
         EXPECT_EQ(g_minigame_cuneform->selectedTile(), 7);
       }},
      {"a second location replaces the first", body("\t<location>attic</location>\n\t<location>room</location>\n"),
       [](const RestoreCase&) {
         // With two location elements the last one wins, both for g_location and for the game's
         // m_locationName.
         EXPECT_EQ(g_location->name(), "room");
         EXPECT_EQ(g_game->m_locationName, "room");
       }},
  };
  // The cases run in list order within this one test. ASSERT_TRUE stops the loop at the first body
  // that fails to restore.
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(restore(c.body));
    c.check(c);
  }
}

// The running game stays as it is. Its location and its playing music must survive each refused
// body.
TEST_F(SaveBody, ABodyThatCannotBeReadChangesNothing) {
  startGame("room");
  Location* before = g_location;
  m_music->playing = true;
  for (const std::string& text :
       {std::string("<tl3_save_game><percent>1</tl3_save_game>"), body("\ttext\n\t<location>attic</location>\n")}) {
    EXPECT_FALSE(restoreSaveGameXml(*g_game, text)) << text;
    EXPECT_EQ(g_location, before);
    EXPECT_TRUE(m_music->playing);
  }
}

// kz8_save_body_restorable only reads the text. A body is refused if it has no location, an empty
// one or one the data lacks (cellar), even after a good one, or if it has stray text or is cut
// off.
TEST_F(SaveBody, OnlyBodiesThatNameAnExistingLocationAreRestorable) {
  const std::pair<std::string, bool> cases[] = {
      {body("\t<location>room</location>\n"), true},
      {body("\t<percent>4</percent>\n"), false},
      {body("\t<location></location>\n"), false},
      {body("\t<location>cellar</location>\n"), false},
      {body("\t<location>room</location>\n\t<location>cellar</location>\n"), false},
      {body("\tstray\n\t<location>room</location>\n"), false},
      {"<tl3_save_game>", false},
  };
  for (const auto& [text, restorable] : cases) EXPECT_EQ(kz8_save_body_restorable(text), restorable) << text;
}

// What the restore would stop the engine on, once the running game is gone,
// is refused by the check before: a completion percentage above 100, a
// player that is no character, an achievement the data lacks or above 100 (a
// percentage one may pass it), more carried items than the inventory holds, a
// location to go back to that does not exist, a phone type without a handset.
TEST_F(SaveBody, BodiesWhoseRestoreWouldStopTheEngineAreNotRestorable) {
  // Builds count inventory elements named i0, i1, ... for one owner. Calling it again repeats
  // names from i0.
  auto items = [](int count, const char* owner = "tamsel") {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += std::string("\t<inventory owner=\"") + owner + "\" item=\"i" + std::to_string(i) + "\" />\n";
    return text;
  };
  const std::string room = "\t<location>room</location>\n";
  // tamsel is the only player this world accepts. A completion percentage of 101 is refused before
  // or after the location. The achievement count may hold 250.
  const std::pair<std::string, bool> cases[] = {
      {room + "\t<player_name>tamsel</player_name>\n", true},
      {room + "\t<player_name>zarin</player_name>\n", false},  // no fallbacks in this world
      {room + "\t<player_name>none</player_name>\n", false},
      {room + "\t<player_name></player_name>\n", false},
      {room + "\t<percent>100</percent>\n", true},
      {room + "\t<percent>101</percent>\n", false},
      {"\t<percent>101</percent>\n" + room, false},
      {room + "\t<achievement name=\"first\" percent=\"100\" />\n", true},
      {room + "\t<achievement name=\"first\" percent=\"101\" />\n", false},
      {room + "\t<achievement name=\"count\" percent=\"250\" />\n", true},
      {room + "\t<achievement name=\"ghost\" percent=\"10\" />\n", false},
      {room + "\t<achievement percent=\"10\" />\n", true},  // passed over
      {room + items(MAX_inv_items), true},
      {room + items(MAX_inv_items + 1), false},
      {room + items(MAX_inv_items) + items(1), true},  // the same item again
      {room + items(MAX_inv_items / 2) + items(MAX_inv_items / 2, "zarin") + items(1, "zarin"), true},
      {items(MAX_inv_items + 1) + room, true},  // the location empties them
      {room + "\t<pop_location>attic</pop_location>\n", true},
      {room + "\t<pop_location>cellar</pop_location>\n", false},
      {room + "\t<pop_location></pop_location>\n", true},  // not kept
      {room + "\t<flag name=\"tamsel_phone\" value=\"2\" />\n", true},
      {room + "\t<flag name=\"tamsel_phone\" value=\"3\" />\n", false},
      {room + "\t<flag name=\"zarin_phone\" value=\"-1\" />\n", false},
  };
  // Each case's children are wrapped in the declaration and root by body().
  for (const auto& [children, restorable] : cases) EXPECT_EQ(kz8_save_body_restorable(body(children)), restorable) << children;
}

}  // namespace
}  // namespace kz8test
