// Chapter 1 of the demo's story, played through as a person would, on the demo
// data in the engine's own process: the hall's opening, the three things on the
// desk, an examined item, the phone's contacts, a combination that fails and
// one that works, the conversation with
// Zarin (a nested topic level, an item shown to her, topics that grey out and
// one that appears), Pim's sardine scene, the key from the cushion and the
// archive door that it opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "audio/audio_manager.h"
#include "engine/chapter_fixture.h"
#include "engine/demo_places.h"
#include "engine/game.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "support/test_support.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/game_object.h"
#include "world/location.h"

namespace kz8test {
namespace {

class ChapterOne : public ChapterTest {
 protected:
  // Talks to Zarin until her topic menu is open.
  void startConversation() {
    ASSERT_TRUE(untilPlayable()) << state();
    ASSERT_TRUE(clickObject("zarin"));
    ASSERT_TRUE(stepUntil([this] { return menuOpen(); })) << "Zarin's topics; " << state();
  }
  // Picks a topic and waits for the menu to come back (or the talk to end).
  void choose(const char* subject) {
    SCOPED_TRACE(subject);
    ASSERT_TRUE(clickEntry(subject)) << "not offered";
    ASSERT_TRUE(stepUntil([this] { return !menuOpen(); }, 100)) << "the choice was not taken";
    ASSERT_TRUE(stepUntil([this] { return menuOpen() || g_sceneManager->runnerCount() == 0; })) << state();
  }
  // The inventory comes back after an examine or combination scene: a press
  // beside its entries closes it.
  void closeInventory() {
    ASSERT_TRUE(stepUntil([] { return g_inventory->isOpen() && g_ui->m_mode == UI_MODE_INVENTORY; }, 200))
        << "the inventory is back";
    click(640, 200);
    ASSERT_TRUE(untilPlayable()) << state();
  }
  bool offered(const char* subject) const {
    int x = 0, y = 0;
    return entryPoint(subject, &x, &y);
  }
};

TEST_F(ChapterOne, PlaysFromTheOpeningToTheOpenArchiveDoor) {
  // The opening: the camera visits the tablet case while Tamsel and Zarin talk.
  ASSERT_TRUE(untilPlayable()) << "the opening ends; " << state();
  for (const char* key : {"gal_tam_intro_1", "gal_zar_intro_1", "gal_tam_intro_2", "gal_zar_intro_2", "gal_tam_intro_3"})
    EXPECT_TRUE(said(key)) << key;
  EXPECT_EQ(global("gallery_intro_done"), 1);

  // A look at Pim first: the sardine scene remembers it.
  ASSERT_TRUE(clickObject("pim", true));
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_TRUE(said("gal_tam_pim_look_1"));

  // The three things on the desk go into Tamsel's inventory, each announced.
  struct Pickup {
    const char* item;
    const char* line;
    const char* taken;
  };
  for (const Pickup& p : {Pickup{"sardine_tin", "gal_tam_take_tin_1", "tin_taken"},
                          Pickup{"pencil", "gal_tam_take_pencil_1", "pencil_taken"},
                          Pickup{"blank_label", "gal_tam_take_label_1", "label_taken"}}) {
    SCOPED_TRACE(p.item);
    ASSERT_TRUE(untilPlayable()) << state();
    ASSERT_TRUE(clickObject(p.item));
    bool announced = false;
    ASSERT_TRUE(stepUntil([&] {
      for (int i = 0; i < g_inventory->announceCount(); ++i)
        if (g_inventory->announcement(i) == p.item) announced = true;
      return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn;
    }));
    EXPECT_TRUE(g_inventory->playerHolds(p.item));
    EXPECT_TRUE(announced);
    EXPECT_TRUE(said(p.line));
    EXPECT_EQ(global(p.taken), 1);
    EXPECT_FALSE(g_location->findObject(p.item)->m_live) << "gone from the desk";
  }

  // A right click on an item examines it; the inventory comes back after.
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(openInventory());
  ASSERT_TRUE(clickEntry("sardine_tin", true));
  ASSERT_TRUE(stepUntil([] { return g_sceneManager->runnerCount() == 0; })) << state();
  EXPECT_TRUE(said("glob_tam_tin_1"));
  closeInventory();

  // The handset opens the contacts; Zarin is in the same hall, so no call.
  ASSERT_TRUE(openInventory());
  ASSERT_TRUE(clickEntry("tamsel_phone"));
  ASSERT_TRUE(stepUntil([this] {
    int x = 0, y = 0;
    return g_ui->m_mode == UI_MODE_INVENTORY && entryPoint("phone_zarin", &x, &y);
  }, 200)) << "the contacts; " << state();
  EXPECT_TRUE(offered("phone_oskavendrill"));
  ASSERT_TRUE(clickEntry("phone_zarin"));
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_TRUE(said("ph_tam_zar_near_1"));

  // Pencil on tin: no such combination, the failure sound and a shrug.
  ASSERT_TRUE(openInventory());
  ASSERT_TRUE(combine("pencil", "sardine_tin"));
  EXPECT_EQ(g_audioManager->channelSound(UI_SFX_CHANNEL), "UI_item_combine_fail");
  ASSERT_TRUE(stepUntil([] { return g_sceneManager->runnerCount() == 0; }));
  EXPECT_TRUE(said("glob_tam_combine_fail_1") || said("glob_tam_combine_fail_2"));
  EXPECT_TRUE(g_inventory->playerHolds("pencil"));
  EXPECT_TRUE(g_inventory->playerHolds("sardine_tin"));
  closeInventory();

  // The first talk with Zarin: no tin opener topic yet.
  startConversation();
  EXPECT_TRUE(said("gal_tam_zar_hello_1"));
  EXPECT_TRUE(said("gal_zar_hello_1"));
  for (const char* subject : {"subj_late", "subj_tablet", "subj_pim", "back_button", "sardine_tin", "pencil"})
    EXPECT_TRUE(offered(subject)) << subject;
  EXPECT_FALSE(offered("subj_opener"));
  EXPECT_FALSE(offered("subj_roof"));
  EXPECT_FALSE(entryGreyed("subj_late"));
  choose("subj_late");
  EXPECT_TRUE(said("gal_tam_zar_late_1"));
  EXPECT_TRUE(said("gal_zar_late_1"));
  ASSERT_TRUE(menuOpen());

  // About the tablet: its own level with its own Goodbye; both questions, then
  // the level closes by itself and the outer topics return.
  choose("subj_tablet");
  ASSERT_TRUE(menuOpen());
  EXPECT_TRUE(offered("subj_tablet_age"));
  EXPECT_TRUE(offered("subj_tablet_read"));
  EXPECT_TRUE(offered("back_button"));
  EXPECT_FALSE(offered("subj_pim")) << "the outer level is hidden";
  choose("subj_tablet_age");
  EXPECT_TRUE(said("gal_zar_age_1"));
  choose("subj_tablet_read");
  EXPECT_TRUE(said("gal_zar_read_1"));
  EXPECT_FALSE(said("gal_zar_read_2")) << "not before the telegram";
  ASSERT_TRUE(menuOpen());
  EXPECT_TRUE(offered("subj_pim")) << "back on the outer level";

  // The tin shown to her: she mentions her opener.
  choose("sardine_tin");
  EXPECT_TRUE(said("gal_zar_item_tin_1"));
  EXPECT_EQ(global("knows_opener"), 1);
  // Another item has no answer of its own: the shrug of the globals script.
  choose("pencil");
  EXPECT_TRUE(said("glob_zar_shrug_1"));
  choose("subj_pim");
  EXPECT_TRUE(said("gal_zar_pim_1"));
  choose("back_button");
  EXPECT_TRUE(said("gal_tam_zar_bye_1"));
  ASSERT_TRUE(untilPlayable()) << state();

  // The second talk: the tin opener is offered now; the question of the first
  // talk is asked once more.
  startConversation();
  EXPECT_FALSE(entryGreyed("subj_late"));
  choose("subj_late");
  ASSERT_TRUE(offered("subj_opener"));
  choose("subj_opener");
  EXPECT_TRUE(said("gal_zar_opener_1"));
  EXPECT_TRUE(g_inventory->playerHolds("tin_opener"));
  ASSERT_TRUE(menuOpen());
  EXPECT_FALSE(offered("subj_opener")) << "culled";
  choose("back_button");
  ASSERT_TRUE(untilPlayable()) << state();

  // Opener on tin: the success sound; the open tin, and the opener back with
  // its owner.
  ASSERT_TRUE(openInventory());
  ASSERT_TRUE(combine("tin_opener", "sardine_tin"));
  EXPECT_EQ(g_audioManager->channelSound(UI_SFX_CHANNEL), "UI_item_combine_success");
  ASSERT_TRUE(stepUntil([] { return g_sceneManager->runnerCount() == 0; }));
  closeInventory();
  EXPECT_TRUE(said("glob_tam_combine_sardines_1"));
  EXPECT_TRUE(g_inventory->playerHolds("open_sardines"));
  EXPECT_FALSE(g_inventory->playerHolds("sardine_tin"));
  EXPECT_FALSE(g_inventory->playerHolds("tin_opener"));

  // The open tin on Pim: he leaves the cushion for his dish, and there is the key.
  ASSERT_TRUE(openInventory());
  ASSERT_TRUE(useOn("open_sardines", "pim"));
  ASSERT_TRUE(untilPlayable(6000)) << "the sardine scene ends; " << state();
  for (const char* key : {"gal_tam_pim_sardines_1", "gal_pim_3", "gal_tam_pim_3", "gal_tam_pim_4"})
    EXPECT_TRUE(said(key)) << key;
  EXPECT_EQ(global("pim_moved"), 1);
  EXPECT_EQ(global("pim_fed"), 1);
  EXPECT_EQ(global("key_visible"), 1);
  EXPECT_FALSE(g_inventory->playerHolds("open_sardines"));
  GameObject* pim = g_location->findObject("pim");
  EXPECT_LT(pim->givePosition()->x, 900.0f) << "at his dish";
  EXPECT_GT(pim->givePosition()->y, 960.0f);

  // A third talk: the question asked twice is greyed, and with Pim off the
  // cushion neither the opener nor the missing key is a topic any more.
  startConversation();
  EXPECT_TRUE(entryGreyed("subj_late"));
  EXPECT_FALSE(offered("subj_pim"));
  EXPECT_FALSE(offered("subj_opener"));
  choose("back_button");
  ASSERT_TRUE(untilPlayable()) << state();

  // The key: picked up from the cushion, then used on the archive door.
  ASSERT_TRUE(clickObject("archive_key"));
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_TRUE(g_inventory->playerHolds("archive_key"));
  EXPECT_EQ(global("key_visible"), 0);
  ASSERT_TRUE(openInventory());
  ASSERT_TRUE(useOn("archive_key", "door_archive"));
  ASSERT_TRUE(stepUntil([] { return g_location && g_location->name() == ARCHIVE; }, 6000)) << "through the door";
  EXPECT_EQ(global("archive_open"), 1);
  EXPECT_TRUE(said("gal_tam_door_open_1"));
  EXPECT_TRUE(said("gal_zar_door_open_1"));
  EXPECT_FALSE(g_inventory->playerHolds("archive_key"));
  ASSERT_EQ(g_game->m_pushedLocations, std::vector<std::string>{HALL});
}

// The story's sources: every line a script says has its English text (a
// missing key shows "Line not found!" in play), and every scene a script
// gosubs into exists where the gosub looks for it.
std::string demoFolder() { return sourcePath("demo/"); }

// A folder's scripts as the build joins them.
std::string scriptsOf(const std::string& folder) {
  std::string joined;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".kasm") joined += readFile(entry.path().string()) + "\n";
  return joined;
}

std::set<std::string> matches(const std::string& text, const char* pattern) {
  std::set<std::string> found;
  std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1]);
  return found;
}

TEST(StorySources, EveryLineHasItsTextAndEveryGosubItsScene) {
  const std::string demo = demoFolder();
  std::string texts = readFile(demo + "languages/english.tsv");
  if (std::filesystem::is_directory(demo + "languages/english"))
    for (const auto& entry : std::filesystem::directory_iterator(demo + "languages/english"))
      if (entry.path().extension() == ".tsv") texts += "\n" + readFile(entry.path().string());
  const std::set<std::string> keys = matches(texts, "(?:^|\n)([^#\t\n][^\t\n]*)\t");
  ASSERT_FALSE(keys.empty());

  const std::string globals = scriptsOf(demo + "globals");
  const std::set<std::string> globalScenes = matches(globals, "\\.script \"([^\"]+)\"");
  std::vector<std::string> folders = {demo + "globals"};
  for (const auto& entry : std::filesystem::directory_iterator(demo + "locations")) folders.push_back(entry.path());
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    const std::string source = scriptsOf(folder);
    for (const std::string& key : matches(source, "\\sk\"([^\"\n]+)\"")) EXPECT_TRUE(keys.count(key)) << key;
    const std::set<std::string> own = matches(source, "\\.script \"([^\"]+)\"");
    for (const std::string& scene : matches(source, "call gosub_local_scene \"([^\"]+)\""))
      EXPECT_TRUE(own.count(scene)) << scene;
    for (const std::string& scene : matches(source, "call gosub_global_scene \"([^\"]+)\""))
      EXPECT_TRUE(globalScenes.count(scene)) << scene;
  }
}

}  // namespace
}  // namespace kz8test
