// Saved games with the real manager on the demo data, in the engine's own
// process on the headless System: saving from a running game and restoring
// it (the body comes back the same, the music and the looping effect wait,
// paused, until the menu music stops), the profile a damaged "profile_number"
// leads to, the main menu after a restart (Restore enabled by the first save,
// Continue for the autosave), Continue on an autosave that cannot be restored,
// and the save-failed page after a failing write. Then the whole check on the
// real SDL/OpenGL platform with injected input: save from the menu over the
// game, restart, restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "core/safe_file.h"
#include "core/text_table.h"
#include "engine/carried_items.h"
#include "engine/demo_window_fixture.h"
#include "engine/engine_fixture.h"
#include "engine/game.h"
#include "engine/save_body.h"
#include "graphics/screen_effects.h"
#include "menus/game_services.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "saves/save_file.h"
#include "saves/save_file_manager.h"
#include "script/global_vars.h"
#include "support/test_support.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

// The lines a restore changes on purpose: the play time, the session count
// and the idle counters it resets. Besides, the restored hall starts its
// begin scene again, as every load of a location does, and that scene counts
// itself (the global "scene_count" and its speech-history key) once more.
// The carried items come back in their order under new timestamps, counted
// from 0 again without the gaps of items put down.
std::string withoutRestoreChanges(const std::string& body) {
  static const std::regex TIMESTAMP(" timestamp=\"[0-9]*\"");
  static const std::regex CHANGED(
      "\t<(time|sessions)>[0-9]*</(time|sessions)>\n|\t<flag name=\"(tamsel|zarin)_idle_counter\" value=\"[0-9]*\" />\n"
      "|\t<flag name=\"scene_count\" value=\"[0-9]*\" />\n"
      "|\t<speech-history flag=\"scene-[a-z0-9_]*-begin-[a-z_]*\" value=\"[0-9]*\" />\n");
  return std::regex_replace(std::regex_replace(body, CHANGED, ""), TIMESTAMP, "");
}

class SavesEngine : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
  }

  // Start-up on the demo data.
  void start() {
    startEngine(KZ8_DEMO_DATA);
  }

  // A new process would start with the menu's first page; in this one the
  // page of the last run is still set.
  void restart() {
    kz8_shutdown();
    m_started = false;
    start();
    setMainMenuPage(0);
  }

  void toMainMenu() {
    frame();
    for (int i = 0; i < 200 && g_screenEffects->inEffect(); ++i) frame();
    ASSERT_EQ(stack(), Modes({MODE_MENU}));
  }

  void press(const char* key) { ASSERT_TRUE(clickMenuButton(key, [this] { frame(); })) << "no button " << key; }

  // New game from the main menu, until the hall has loaded.
  void newGameInTheHall() {
    toMainMenu();
    press("main_menu_new_game");
    press("main_menu_straight_to_game");
    for (int i = 0; i < 200 && g_modeStack->topMode() != MODE_GAME; ++i) frame();
    frame();
    ASSERT_NE(g_location, nullptr);
    ASSERT_EQ(g_location->name(), NEW_GAME_LOCATION);
  }

  // A developer start in the hall (its opening skipped), until the player may act.
  void playInTheHall() {
    toMainMenu();
    newGame(NEW_GAME_LOCATION, 1);
    g_screenEffects->start(FADE_DOWN, 0.5f);  // as the menu's button fades it
    for (int i = 0; i < 300 && !(g_modeStack->topMode() == MODE_GAME && g_gameServices->interfaceTakesInput()); ++i)
      frame();
    ASSERT_TRUE(g_gameServices->interfaceTakesInput()) << "the player may act";
  }

  // Escape during play, until the menu over the game shows the button.
  void escapeToMenu(const char* button) {
    system()->queueInput({640, 360, INPUT_KEY_DOWN, UI_KEY_ESCAPE});
    for (int i = 0; i < 200 && !(g_modeStack->topMode() == MODE_MENU && menuButton(button) &&
                                 !g_screenEffects->inEffect());
         ++i)
      frame();
  }

  // The pointer onto the button, then a press and a release there.
  void click(const MenuButton& button) {
    system()->queueMouseMove(button.getX() + 2, button.getY() + 2);
    frame();
    system()->queueInput({button.getX() + 2, button.getY() + 2, INPUT_LEFT_DOWN, 0});
    frame();
    system()->queueInput({button.getX() + 2, button.getY() + 2, INPUT_LEFT_UP, 0});
  }

  Mega& tamsel() { return *dynamic_cast<Mega*>(g_location->findObject("tamsel")); }
};

TEST_F(SavesEngine, ARestoredGameSavesTheSameBodyAndItsSoundsWaitForTheGame) {
  start();
  newGameInTheHall();
  g_globalVars->setGVar("telegram_solved", 1);
  g_globalVars->setGVar("last_dropped_x", 321);
  // Taken after what a new game carries, out of name order; the first is put
  // down again, so the order comes from the timestamps, gaps and all.
  std::vector<std::string> items = carriedItems();
  for (const char* item : {"blank_label", "sardine_tin", "pencil", "archive_key"})
    ASSERT_TRUE(g_inventory->addItem("tamsel", item, INV_TYPE_OBJECT, false));
  g_inventory->removeItem("tamsel", "blank_label");
  items.insert(items.end(), {"sardine_tin", "pencil", "archive_key"});
  ASSERT_EQ(carriedItems(), items);
  tamsel().setPositionAndDirection(900.0f, 800.0f, "sw");
  g_game->m_pushedLocations.push_back("scene_02_archive");
  ASSERT_TRUE(g_audioManager->playMusic("MENU_01_168", 0.6f, true, 0.0f));
  g_audioManager->playSfx("chime_1", 2, 0.4f, true);
  ASSERT_TRUE(g_audioManager->isMusicPlaying());

  ASSERT_TRUE(g_gameServices->saveToSlot(3));
  const std::string saved = g_saveFileManager->slot(3).readFile();
  ASSERT_NE(saved.find("<music name=\"MENU_01_168\" loop=\"1\" volume=\"0.6\" />"), std::string::npos) << saved;
  ASSERT_NE(saved.find("<sfx name=\"chime_1\" channel=\"2\" volume=\"0.4\" />"), std::string::npos) << saved;

  // The menu is open over the game when a restore is chosen.
  g_audioManager->startMenuMusic();
  ASSERT_TRUE(g_gameServices->restoreSlot(3));
  EXPECT_FALSE(g_audioManager->isMusicPlaying()) << "paused until the game shows";
  EXPECT_EQ(tamsel().givePosition()->x, 900.0f);
  EXPECT_EQ(tamsel().givePosition()->y, 800.0f);
  EXPECT_EQ(g_game->m_pushedLocations, std::vector<std::string>({"scene_02_archive"}));
  EXPECT_EQ(g_globalVars->getGVar("last_dropped_x"), 321);
  EXPECT_EQ(carriedItems(), items);

  g_audioManager->stopMenuMusic();  // the game shows again
  EXPECT_TRUE(g_audioManager->isMusicPlaying());
  ASSERT_TRUE(g_gameServices->saveToSlot(4));
  const std::string again = g_saveFileManager->slot(4).readFile();
  EXPECT_EQ(withoutRestoreChanges(again), withoutRestoreChanges(saved));
  EXPECT_NE(again, saved) << "the session count went up";
}

// Saves the slot scan lists whose restore would stop the engine once the
// running game is gone (the achievements' fatal errors, the inventory's, the
// player's first interaction, the location the game goes back to, the phone's
// handset): each restore is refused before, and the game plays on; from the
// menu, its page says the game could not be restored.
TEST_F(SavesEngine, ARestoreThatWouldStopTheEngineIsRefusedAndPlayGoesOn) {
  start();
  ASSERT_NO_FATAL_FAILURE(playInTheHall());
  ASSERT_TRUE(g_gameServices->saveToSlot(5));
  const std::string saved = g_saveFileManager->slot(5).readFile();
  auto withChildren = [&](const std::string& children) {
    std::string body = saved;
    body.insert(body.rfind("</tl3_save_game>"), children);
    return body;
  };
  auto playedBy = [&](const std::string& player) {
    std::string body = saved;
    const std::string element = "<player_name>tamsel</player_name>";
    size_t at = body.find(element);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) body.replace(at, element.size(), "<player_name>" + player + "</player_name>");
    return body;
  };
  std::string items;
  for (int i = 0; i <= MAX_inv_items; ++i)
    items += "\t<inventory owner=\"tamsel\" item=\"thing_" + std::to_string(i) + "\" type=\"object\" />\n";
  const std::pair<const char*, std::string> cases[] = {
      {"an achievement the data lacks", withChildren("\t<achievement name=\"ACH_NOBODY\" percent=\"100\" />\n")},
      {"an achievement above 100", withChildren("\t<achievement name=\"ACH_TUTORIAL\" percent=\"101\" />\n")},
      {"a player that is nobody", playedBy("nobody")},
      {"a player that is a character but no player", playedBy("pim")},
      {"more items than the inventory holds", withChildren(items)},
      {"a location to go back to that does not exist", withChildren("\t<pop_location>nowhere</pop_location>\n")},
      {"a phone without a handset", withChildren("\t<flag name=\"tamsel_phone\" value=\"9\" />\n")},
  };
  Game* running = g_game;
  Location* location = g_location;
  for (const auto& [what, body] : cases) {
    SCOPED_TRACE(what);
    writeFile(m_user.file("TL3Save_0.005"), kz8_pack_save_game(body, 1));
    EXPECT_FALSE(g_gameServices->restoreSlot(5));
    EXPECT_EQ(g_game, running);
    EXPECT_EQ(g_location, location);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(g_modeStack->topMode(), MODE_GAME);
  }

  // The slot is listed (its record is the save's), so the menu offers it.
  escapeToMenu("main_menu_restore");
  press("main_menu_restore");
  ASSERT_EQ(mainMenuPage(), PAGE_RESTORE);
  MenuButton* slot = nullptr;
  for (MenuElement* element : g_menuManager->top()->elements()) {
    auto* button = dynamic_cast<MenuButton*>(element);
    if (button && button->isEnabled() && button->getValue() == 5) slot = button;
  }
  ASSERT_NE(slot, nullptr);
  click(*slot);
  for (int i = 0; i < 5; ++i) frame();
  ASSERT_EQ(mainMenuPage(), PAGE_CONFIRM_RESTORE);
  press("main_menu_yes");
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(mainMenuPage(), PAGE_RESTORE_FAILED);
  EXPECT_EQ(g_game, running);
  EXPECT_EQ(g_location, location);
}

TEST_F(SavesEngine, AProfileNumberOutOfRangeSavesIntoProfileZero) {
  writeFile(m_user.file(CONFIG_FILE_NAME), "profile_number=7\n");
  start();
  newGameInTheHall();
  ASSERT_TRUE(g_gameServices->saveToSlot(1));
  EXPECT_TRUE(fileExists(m_user.file("TL3Save_0.001")));
  EXPECT_TRUE(fileExists(m_user.file("TL3Save_0.001.history"))) << "the player history goes beside it";
  EXPECT_FALSE(fileExists(m_user.file("TL3Save_7.001")));
}

TEST_F(SavesEngine, AfterARestartTheMenuOffersRestoreAndContinue) {
  start();
  toMainMenu();
  ASSERT_NE(menuButton("main_menu_restore"), nullptr);
  EXPECT_FALSE(menuButton("main_menu_restore")->isEnabled()) << "no save yet";
  EXPECT_EQ(menuButton("main_menu_continue"), nullptr);
  restart();
  newGameInTheHall();
  tamsel().setPositionAndDirection(700.0f, 820.0f, "e");
  ASSERT_TRUE(kz8_autosave());
  restart();

  toMainMenu();
  ASSERT_NE(menuButton("main_menu_restore"), nullptr);
  EXPECT_TRUE(menuButton("main_menu_restore")->isEnabled());
  ASSERT_NE(menuButton("main_menu_continue"), nullptr);
  EXPECT_EQ(kz8_slot_caption(g_saveFileManager->profileSlot(0, 0)), "The Gallery Hall - 0% - 0:00");
  press("main_menu_continue");
  for (int i = 0; i < 200 && g_modeStack->topMode() != MODE_GAME; ++i) frame();
  ASSERT_EQ(g_modeStack->topMode(), MODE_GAME);
  EXPECT_EQ(g_location->name(), NEW_GAME_LOCATION);
  EXPECT_EQ(tamsel().givePosition()->x, 700.0f);
  EXPECT_EQ(g_game->m_sessions, 2);
}

TEST_F(SavesEngine, ContinueOnAnAutosaveThatCannotBeRestoredTurnsItselfOff) {
  // Listed (the scan reads four elements) but naming no location of the data.
  const std::string body =
      "<?xml version=\"1.0\" ?>\n<tl3_save_game>\n\t<version>1</version>\n"
      "\t<location>nowhere</location>\n\t<location-name-ref>location_name_nowhere</location-name-ref>\n"
      "</tl3_save_game>\n";
  writeFile(m_user.file("TL3Save_0.000"), kz8_pack_save_game(body, 1));
  start();
  toMainMenu();
  ASSERT_NE(menuButton("main_menu_continue"), nullptr);
  press("main_menu_continue");
  ASSERT_NE(menuButton("main_menu_continue"), nullptr);
  EXPECT_FALSE(menuButton("main_menu_continue")->isEnabled());
  EXPECT_EQ(g_game, nullptr);
  EXPECT_EQ(stack(), Modes({MODE_MENU}));
}

TEST_F(SavesEngine, AWriteThatFailsDuringASaveFromTheMenuShowsTheSaveFailedPage) {
  start();
  ASSERT_NO_FATAL_FAILURE(playInTheHall());
  escapeToMenu("main_menu_save");
  press("main_menu_save");
  ASSERT_EQ(mainMenuPage(), PAGE_SAVE);

  // The tests run as root, which writes into a read-only folder: the fault
  // comes from the writer instead.
  kz8_safe_file_ops().write = [](const void*, size_t, FILE*) -> size_t { return 0; };
  const std::string unused = TextTable::get("menu_unused");
  MenuButton* slot = nullptr;
  for (MenuElement* element : g_menuManager->top()->elements()) {
    auto* button = dynamic_cast<MenuButton*>(element);
    if (!slot && button && button->isEnabled() && button->label().getText() == unused) slot = button;
  }
  ASSERT_NE(slot, nullptr);
  const int slotNumber = slot->getValue();
  click(*slot);
  frame();
  kz8_reset_safe_file_ops();
  EXPECT_EQ(mainMenuPage(), PAGE_SAVE_FAILED);
  EXPECT_FALSE(g_saveFileManager->isSlotUsed(slotNumber));
  EXPECT_FALSE(fileExists(m_user.file("TL3Save_0.00" + std::to_string(slotNumber))));
  EXPECT_FALSE(fileExists(m_user.file("TL3Save_0.00" + std::to_string(slotNumber) + ".tmp")));
}

// ---------------------------------------------------------------------------
// The save check on screen: the real SDL/OpenGL platform (Xvfb in the test
// run), the real clock and injected mouse and key events.
// ---------------------------------------------------------------------------

using SaveCheckOnScreen = DemoWindowTest;

TEST_F(SaveCheckOnScreen, AGameSavedFromTheMenuIsRestoredAfterARestart) {
  using namespace onscreen;
  start();
  ASSERT_TRUE(click("main_menu_new_game"));
  ASSERT_TRUE(click("main_menu_straight_to_game"));
  ASSERT_TRUE(runSkippingLines([this] { return inGame() && g_gameServices->interfaceTakesInput(); }, 60))
      << "the hall's opening ends and the player may act";
  auto* tamsel = dynamic_cast<Mega*>(g_location->findObject("tamsel"));
  ASSERT_NE(tamsel, nullptr);
  tamsel->setPositionAndDirection(1000.0f, 820.0f, "ne");
  g_globalVars->setGVar("last_dropped_y", 77);

  // Escape leads to the menu over the game; Save, then the first free slot.
  pushKey(SDLK_ESCAPE);
  ASSERT_TRUE(runUntil([] { return g_modeStack->topMode() == MODE_MENU && keyButton("main_menu_save"); }));
  ASSERT_TRUE(click("main_menu_save"));
  const std::string unused = TextTable::get("menu_unused");
  ASSERT_TRUE(click([&] { return findButton([&](const std::string& text) { return text == unused; }); }));
  ASSERT_TRUE(runUntil([] { return g_saveFileManager->isSlotUsed(1); }, 5)) << "slot 1 holds the game";
  const std::string caption = g_saveFileManager->slotCaption(1);
  EXPECT_EQ(caption.rfind("The Gallery Hall - 0% - 0:0", 0), 0u) << caption;

  stop();
  start();
  ASSERT_TRUE(click("main_menu_restore"));
  ASSERT_TRUE(click([&] { return findButton([&](const std::string& text) { return text == caption; }); }));
  ASSERT_TRUE(runUntil([this] { return inGame(); }));
  tamsel = dynamic_cast<Mega*>(g_location->findObject("tamsel"));
  EXPECT_EQ(g_location->name(), NEW_GAME_LOCATION);
  EXPECT_EQ(tamsel->givePosition()->x, 1000.0f);
  EXPECT_EQ(tamsel->givePosition()->y, 820.0f);
  EXPECT_EQ(g_globalVars->getGVar("last_dropped_y"), 77);
  EXPECT_EQ(g_game->m_sessions, 2);
}

// The archive, entered at a developer start: a game with an item taken and
// the hall on the return stack is saved from the menu, and after a restart
// comes back through the restore page; the autosave taken beside it comes
// back through Continue after another restart.
TEST_F(SaveCheckOnScreen, AGameSavedInTheArchiveIsRestoredAndContinuedAfterARestart) {
  using namespace onscreen;
  start();
  newGame("scene_02_archive", 1);
  g_globalVars->setGVar("archive_visited", 1);  // no first-visit scene
  g_screenEffects->start(FADE_DOWN, 0.5f);
  ASSERT_TRUE(runSkippingLines([this] { return inGame() && g_gameServices->interfaceTakesInput(); }, 60));
  ASSERT_EQ(g_location->name(), "scene_02_archive");
  auto* tamsel = dynamic_cast<Mega*>(g_location->findObject("tamsel"));
  ASSERT_NE(tamsel, nullptr);
  tamsel->setPositionAndDirection(520.0f, 640.0f, "w");
  g_globalVars->setGVar("last_dropped_x", 45);
  ASSERT_TRUE(g_inventory->addItem("tamsel", "matches", INV_TYPE_OBJECT, false));
  g_game->m_pushedLocations = {"scene_01_gallery_interior"};
  g_game->setPercent(20);
  ASSERT_TRUE(kz8_autosave());

  pushKey(SDLK_ESCAPE);
  ASSERT_TRUE(runUntil([] { return g_modeStack->topMode() == MODE_MENU && keyButton("main_menu_save"); }));
  ASSERT_TRUE(click("main_menu_save"));
  const std::string unused = TextTable::get("menu_unused");
  ASSERT_TRUE(click([&] { return findButton([&](const std::string& text) { return text == unused; }); }));
  ASSERT_TRUE(runUntil([] { return g_saveFileManager->isSlotUsed(1); }, 5)) << "slot 1 holds the game";
  const std::string caption = g_saveFileManager->slotCaption(1);
  EXPECT_EQ(caption.rfind("The Archive - 20% - 0:0", 0), 0u) << caption;
  EXPECT_EQ(g_saveFileManager->slotCaption(0).rfind("The Archive - 20% - 0:0", 0), 0u);

  const auto expectArchiveState = [](const char* how) {
    SCOPED_TRACE(how);
    ASSERT_EQ(g_location->name(), "scene_02_archive");
    auto* restored = dynamic_cast<Mega*>(g_location->findObject("tamsel"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->givePosition()->x, 520.0f);
    EXPECT_EQ(restored->givePosition()->y, 640.0f);
    EXPECT_EQ(g_globalVars->getGVar("last_dropped_x"), 45);
    EXPECT_TRUE(g_inventory->playerHolds("matches"));
    EXPECT_EQ(g_game->m_pushedLocations, std::vector<std::string>({"scene_01_gallery_interior"}));
    EXPECT_EQ(g_game->m_percent, 20);
  };

  stop();
  start();
  ASSERT_TRUE(click("main_menu_restore"));
  ASSERT_TRUE(click([&] { return findButton([&](const std::string& text) { return text == caption; }); }));
  ASSERT_TRUE(runUntil([this] { return inGame(); }));
  expectArchiveState("restored from the restore page");

  stop();
  start();
  ASSERT_TRUE(click("main_menu_continue"));
  ASSERT_TRUE(runUntil([this] { return inGame(); }));
  expectArchiveState("continued");
}

}  // namespace
}  // namespace kz8test
