// Chapters 4 and 5 of the demo's story, on the demo data in the engine's own
// process: a game arranged as after chapter 3 is saved through the engine's
// saved-game writer and restored, then played by clicks as a person would:
// Zarin takes over and climbs to the roof, oils and aligns the telescope's
// collars, phones the lighthouse dark and finds the Lantern Star; back in the
// hall Tamsel writes the new label and puts it on the tablet's case, and the
// finale runs through the ending movie and the credits to the main menu,
// whose Continue brings back the finished game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/mode_stack.h"
#include "engine/chapter_fixture.h"
#include "engine/demo_places.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "menus/game_services.h"
#include "menus/main_menu.h"
#include "saves/save_file_manager.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "support/test_support.h"
#include "system/movie_player.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/achievements.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/pushed_megas.h"

namespace kz8test {
namespace {

constexpr int SLOT = 3;

// The story's state when the map is marked: the hall's and the archive's
// puzzles done, the tablet read, three fifths of the game.
const std::pair<const char*, int> AFTER_CHAPTER_3[] = {
    {"gallery_intro_done", 1}, {"gallery_entry", 1},   {"knows_opener", 1},   {"pim_moved", 1},
    {"pim_fed", 1},            {"archive_open", 1},    {"tin_taken", 1},      {"pencil_taken", 1},
    {"label_taken", 1},        {"archive_visited", 1}, {"archive_lit", 1},    {"matches_state", 2},
    {"telegram_solved", 1},    {"telegram_read", 1},   {"cuneform_solved", 1}, {"tablet_read", 1},
    {"map_marked", 1},         {"seen_painting", 1},   {"seen_bust", 1},      {"seen_plaque", 1},
    {"seen_clock", 1},         {"seen_atlas", 1},
};
// Earned in chapters 1 to 3 (the mouse hole is left for this test to find).
const std::pair<const char*, int> EARNED_BEFORE[] = {
    {"ACH_CAT_WHISPERER", 100}, {"ACH_CODEBREAKER", 100}, {"ACH_TABLET_READER", 100},
    {"ACH_CURIOUS", 100},       {"ACHIEVEMENT_GAME_COMPLETE", 60},
};

Mega* mega(const char* name) { return g_location ? dynamic_cast<Mega*>(g_location->findObject(name)) : nullptr; }

bool hotspotPolyLive(const char* object, const char* poly) {
  GameObject* found = g_location->findObject(object);
  for (const PolyArea& area : found->m_hotspotPolys)
    if (area.name() == poly) return area.live();
  return false;
}

// A movie of a few frames that remembers which movies were asked for.
class RecordedMovie : public MoviePlayer {
 public:
  bool load(const char* name) override {
    loaded.push_back(name);
    m_left = 30;
    return true;
  }
  bool update(float) override { return --m_left > 0; }
  bool render(float) override { return true; }
  std::vector<std::string> loaded;

 private:
  int m_left = 0;
};

class ChaptersFourAndFive : public ChapterTest {
 protected:
  // The new story's hall, changed into the state after chapter 3, then saved
  // and restored through the game's own slots.
  void startChapterFour() {
    ASSERT_TRUE(untilPlayable()) << "the opening ends; " << state();
    for (const auto& [name, value] : AFTER_CHAPTER_3) g_globalVars->setGVar(name, value);
    for (const auto& [id, percent] : EARNED_BEFORE) g_achievements->setPercent(id, percent);
    g_game->setPercent(60);
    for (const char* item : {"pencil", "blank_label", "telegram"})
      g_inventory->addItem("tamsel", item, INV_TYPE_OBJECT, false);
    g_game->setLocation(HALL);  // the hall as the map's pin left it
    ASSERT_TRUE(stepUntil([] { return !g_game->m_changePending; }, 300));
    ASSERT_TRUE(untilPlayable()) << state();

    ASSERT_TRUE(g_gameServices->saveToSlot(SLOT));
    EXPECT_EQ(kz8_slot_caption(g_saveFileManager->profileSlot(0, SLOT)).rfind("The Gallery Hall - 60%", 0), 0u)
        << kz8_slot_caption(g_saveFileManager->profileSlot(0, SLOT));
    // Another game in between, so that the restore has something to replace.
    g_globalVars->setGVar("map_marked", 0);
    g_inventory->removeItem("tamsel", "pencil");
    ASSERT_TRUE(g_gameServices->restoreSlot(SLOT));
    ASSERT_TRUE(stepUntil([] { return g_modeStack->topMode() == MODE_GAME && g_location; }, 300));
    ASSERT_TRUE(untilPlayable()) << state();
    ASSERT_EQ(g_location->name(), HALL);
    for (const auto& [name, value] : AFTER_CHAPTER_3) EXPECT_EQ(global(name), value) << name;
    for (const char* item : {"pencil", "blank_label", "telegram"}) EXPECT_TRUE(g_inventory->playerHolds(item)) << item;
    for (const auto& [id, percent] : EARNED_BEFORE) EXPECT_EQ(achievementPercent(id), percent) << id;
    EXPECT_EQ(g_game->m_percent, 60);
    EXPECT_EQ(g_game->m_activePlayerName, "tamsel");
    EXPECT_NE(g_location->findObject("pim")->m_animName, "pim_sleep") << "Pim is awake";
  }

  void choose(const char* subject) {
    SCOPED_TRACE(subject);
    ASSERT_TRUE(clickEntry(subject)) << "not offered";
    ASSERT_TRUE(stepUntil([this] { return !menuOpen(); }, 100)) << "the choice was not taken";
    ASSERT_TRUE(stepUntil([this] { return menuOpen() || g_sceneManager->runnerCount() == 0; })) << state();
  }

  // A collar lifted with a click on it and put down a number of columns along
  // its track with a second click.
  bool slide(const char* collar, int column) {
    int x = 0, y = 0;
    if (!hotspotPoint(collar, &x, &y)) return false;
    click(x, y);
    if (g_ui->m_mode != UI_MODE_LIFT_DRAG) return false;
    const int now = global((std::string(collar) + "_now").c_str());
    click(x + static_cast<int>(std::lround(kz8_world_to_screen_x(72.0f * static_cast<float>(column - now)))), y);
    g_location->m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
    return true;
  }

  bool phone(const char* contact) {
    if (!openInventory()) return false;
    const std::string handset = g_game->m_activePlayerName + "_phone";
    if (!clickEntry(handset.c_str())) return false;
    int x = 0, y = 0;
    if (!stepUntil([&] { return g_ui->m_mode == UI_MODE_INVENTORY && entryPoint(contact, &x, &y); }, 200)) return false;
    return clickEntry(contact);
  }

  void playTheHallToTheLadder();
  void playTheRoof();
  void playTheReturn();
  void playTheFinale();

  PushedMega m_tamselSaved, m_pimSaved;
  RecordedMovie* m_movie = nullptr;
};

// Chapter 4 in the hall: the mouse hole found, the ladder tried by Tamsel,
// Zarin asked to go up; as Zarin, the climb.
void ChaptersFourAndFive::playTheHallToTheLadder() {
  ASSERT_TRUE(clickObject("mousehole"));
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_EQ(achievementPercent("ACH_SECRET_MOUSEHOLE"), 100);

  ASSERT_TRUE(clickObject("ladder_roof"));
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_TRUE(said("gal_tam_ladder_2"));

  ASSERT_TRUE(clickObject("zarin"));
  ASSERT_TRUE(stepUntil([this] { return menuOpen(); })) << "Zarin's topics; " << state();
  choose("subj_roof");
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_TRUE(said("gal_zar_roof_2"));
  EXPECT_EQ(g_game->m_activePlayerName, "zarin");
  EXPECT_EQ(global("current_player"), 1);
  EXPECT_FALSE(g_location->findObject("zarin")->m_hotspotLive) << "the player has no hotspot";
  EXPECT_TRUE(g_location->findObject("tamsel")->m_hotspotLive) << "Tamsel can be talked to";
  EXPECT_TRUE(g_inventory->playerHolds("oilcan")) << "Zarin's own inventory";

  Mega* tamsel = mega("tamsel");
  Mega* pim = mega("pim");
  const WorldPoint tamselAt = *tamsel->givePosition(), pimAt = *pim->givePosition();
  ASSERT_TRUE(clickObject("ladder_roof"));
  ASSERT_TRUE(stepUntil([] { return global("roof_entry") == 1; }, 300)) << state();
  // The hall's walkers are saved where they stand, Zarin left out.
  ASSERT_EQ(g_pushedMegas->locationName(), HALL);
  std::set<std::string> saved;
  for (const PushedMega& entry : g_pushedMegas->entries()) {
    saved.insert(entry.mega);
    if (entry.mega == "tamsel") m_tamselSaved = entry;
    if (entry.mega == "pim") m_pimSaved = entry;
  }
  EXPECT_EQ(saved, (std::set<std::string>{"tamsel", "pim"}));
  EXPECT_FLOAT_EQ(m_tamselSaved.x, tamselAt.x);
  EXPECT_FLOAT_EQ(m_tamselSaved.y, tamselAt.y);
  EXPECT_NEAR(m_pimSaved.x, pimAt.x, 40.0f) << "Pim wanders until the climb saves him";
  // Tamsel calls after her at once; the ladder creaks only once Zarin is there.
  EXPECT_TRUE(said("gal_tam_careful_1"));
  EXPECT_NE(g_audioManager->channelSound(g_audioManager->mapSfxChannel(0)), "ladder_creak");
  bool creaked = false;
  ASSERT_TRUE(stepUntil([&] {
    creaked = creaked || g_audioManager->channelSound(g_audioManager->mapSfxChannel(0)) == "ladder_creak";
    return g_location && g_location->name() == ROOF;
  }, 3000)) << state();
  EXPECT_TRUE(creaked);
  EXPECT_TRUE(said("gal_zar_ladder_go_1"));
  EXPECT_TRUE(said("gal_zar_ladder_go_2")) << "Zarin saw Tamsel try the ladder";
  EXPECT_EQ(g_game->m_pushedLocations, std::vector<std::string>{HALL});
}

// Chapter 4 on the roof.
void ChaptersFourAndFive::playTheRoof() {
  ASSERT_TRUE(untilPlayable(6000)) << "the arrival; " << state();
  EXPECT_TRUE(said("roof_tam_oov_1")) << "Tamsel shouts up the hatch";
  // The tall roof is seen from the bottom of its picture.
  Camera& camera = g_location->m_camera;
  const float bottom = -(kz8_world_to_screen_y(2160.0f) - static_cast<float>(g_system->logicalHeight()));
  EXPECT_NE(camera.m_y.lockMode, SCROLL_LOCK_NONE);
  EXPECT_NEAR(camera.scrollY(), bottom, 0.5f);

  // The oil frees the collars; each is slid into the home column.
  ASSERT_TRUE(openInventory());
  ASSERT_TRUE(useOn("oilcan", "telescope"));
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_EQ(global("rings_oiled"), 1);
  for (const char* collar : {"ring_outer", "ring_middle", "ring_inner"}) {
    SCOPED_TRACE(collar);
    EXPECT_EQ(global("rings_aligned"), 0) << "not before the last collar";
    ASSERT_TRUE(slide(collar, 2));
    ASSERT_TRUE(untilPlayable()) << state();
  }
  EXPECT_EQ(global("rings_aligned"), 1);
  for (const char* prefix : {"outer_col", "middle_col", "inner_col"})
    for (int column = 0; column < 5; ++column)
      EXPECT_EQ(global((std::string(prefix) + std::to_string(column)).c_str()), column == 2 ? 1 : 0)
          << prefix << column;

  // Wendok dims the lighthouse: its light off, the beam's layer exchanged.
  ASSERT_TRUE(phone("phone_wendok"));
  ASSERT_TRUE(untilPlayable(6000)) << state();
  EXPECT_EQ(global("lighthouse_dark"), 1);
  EXPECT_FALSE(g_location->m_lights[0].isLit());
  const std::vector<std::string> layers(g_location->m_backgroundLayers,
                                        g_location->m_backgroundLayers + g_location->m_backgroundCount);
  EXPECT_NE(std::find(layers.begin(), layers.end(), "roof_harbour_dark"), layers.end());
  EXPECT_EQ(std::find(layers.begin(), layers.end(), "roof_harbour_beam"), layers.end());
  // A second call asks for nothing more.
  ASSERT_TRUE(phone("phone_wendok"));
  ASSERT_TRUE(untilPlayable(6000)) << state();
  EXPECT_TRUE(said("glob_zar_wen_again_1"));

  // The eyepiece: the camera is free to look up; the star awards and returns.
  ASSERT_TRUE(clickObject("telescope"));
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(g_game->m_telescopeMode);
  EXPECT_EQ(camera.m_y.lockMode, SCROLL_LOCK_NONE);
  ASSERT_TRUE(clickObject("lantern_star")) << "the star in the eyepiece";
  ASSERT_TRUE(stepUntil([] { return g_location && g_location->name() == HALL; }, 6000)) << state();
  EXPECT_EQ(global("star_seen"), 1);
  EXPECT_EQ(achievementPercent("ACH_STARGAZER"), 100);
  EXPECT_EQ(g_game->m_percent, 80);
}

// Chapter 5 begins: the hall as Zarin left it, and the game handed back.
void ChaptersFourAndFive::playTheReturn() {
  // Where the climb left them (Pim soon wanders off again).
  ASSERT_TRUE(stepUntil([] { return !g_game->m_changePending && g_location->name() == HALL; }, 100));
  EXPECT_FLOAT_EQ(mega("tamsel")->givePosition()->x, m_tamselSaved.x);
  EXPECT_FLOAT_EQ(mega("tamsel")->givePosition()->y, m_tamselSaved.y);
  EXPECT_FLOAT_EQ(mega("pim")->givePosition()->x, m_pimSaved.x);
  EXPECT_FLOAT_EQ(mega("pim")->givePosition()->y, m_pimSaved.y);
  ASSERT_TRUE(untilPlayable(6000)) << state();
  for (const char* key : {"gal_zar_back_1", "gal_tam_back_1", "gal_zar_back_2"}) EXPECT_TRUE(said(key)) << key;
  EXPECT_EQ(g_game->m_activePlayerName, "tamsel");
  EXPECT_EQ(global("current_player"), 0);
  EXPECT_TRUE(g_game->m_pushedLocations.empty());
  EXPECT_EQ(g_pushedMegas->locationName(), PUSHED_MEGAS_RESTORED_LOCATION);
  EXPECT_TRUE(g_location->findObject("zarin")->m_hotspotLive);
  EXPECT_FALSE(g_location->findObject("tamsel")->m_hotspotLive);
  // The autosave of the return (the roof's own were taken at 60 %).
  EXPECT_EQ(kz8_slot_caption(g_saveFileManager->profileSlot(0, 0)).rfind("The Gallery Hall - 80%", 0), 0u)
      << kz8_slot_caption(g_saveFileManager->profileSlot(0, 0));
}

// The label written and put on the case; the ending to the main menu.
void ChaptersFourAndFive::playTheFinale() {
  // Tamsel thanks Wendok for the minute of dark (his number from the professor).
  g_inventory->addItem("tamsel", "phone_wendok", INV_TYPE_PHONE_NUMBER, false);
  ASSERT_TRUE(phone("phone_wendok"));
  ASSERT_TRUE(untilPlayable(6000)) << state();
  EXPECT_TRUE(said("glob_tam_wen_thanks_1"));
  EXPECT_FALSE(said("ph_tam_wen_1")) << "no promise to call back";
  ASSERT_TRUE(openInventory());
  ASSERT_TRUE(combine("pencil", "blank_label"));
  ASSERT_TRUE(stepUntil([] { return g_sceneManager->runnerCount() == 0; })) << state();
  EXPECT_TRUE(said("glob_tam_combine_label_1"));
  ASSERT_TRUE(g_inventory->playerHolds("new_label"));
  ASSERT_TRUE(stepUntil([] { return g_inventory->isOpen() && g_ui->m_mode == UI_MODE_INVENTORY; }, 200));
  EXPECT_TRUE(hotspotPolyLive("tablet_case", "poly_case"));
  EXPECT_FALSE(hotspotPolyLive("tablet_case", "poly_case_label"));

  // A stand-in for the movie player (the platform owns it): the ending is
  // asked for by name and lasts a few frames.
  m_movie = new RecordedMovie();
  system()->setMoviePlayer(m_movie);
  ASSERT_TRUE(useOn("new_label", "tablet_case"));
  // Pim jumps onto the plinth (once his wander is over): unscaled, drawn
  // over the case.
  Mega* pim = mega("pim");
  ASSERT_TRUE(stepUntil([pim] { return pim->givePosition()->x == 1930.0f; }, 3000)) << state();
  EXPECT_TRUE(pim->m_scalingOff);
  EXPECT_GT(pim->m_ySort, g_location->findObject("tablet_case")->m_ySort) << "drawn over the case";
  EXPECT_GT(g_location->m_camera.m_zoom, 0.0f) << "the scene zoom on the case";
  EXPECT_EQ(global("label_done"), 1);
  EXPECT_FALSE(hotspotPolyLive("tablet_case", "poly_case"));
  EXPECT_TRUE(hotspotPolyLive("tablet_case", "poly_case_label"));
  EXPECT_FALSE(g_inventory->playerHolds("new_label"));

  // The game's end: credits (modes 10 and 11), then the main menu alone.
  // The achievements are the game's: they are read while it still runs.
  std::set<int> modes;
  std::vector<std::string> unearned;
  bool complete = false, scaledAgain = false;
  ASSERT_TRUE(stepUntil([&] {
    modes.insert(g_modeStack->topMode());
    if (g_modeStack->topMode() == MODE_MOVIE && g_location) scaledAgain = !pim->m_scalingOff;
    if (!complete && g_game && g_game->m_percent == 100) {
      complete = true;
      for (int i = 0; i < g_achievements->count(); ++i)
        if (g_achievements->entry(i).percent < 100) unearned.push_back(g_achievements->entry(i).id);
    }
    return !g_game && stack() == std::vector<int>({MODE_MENU});
  }, 20000)) << "top mode " << g_modeStack->topMode();
  EXPECT_TRUE(complete) << "the whole story: 100 %";
  EXPECT_TRUE(scaledAgain) << "Pim keeps his scale line after the jump";
  EXPECT_EQ(m_movie->loaded, std::vector<std::string>{"ending"});
  // The tutorial's own achievement belongs to the tutorial's game.
  EXPECT_EQ(unearned, std::vector<std::string>{"ACH_TUTORIAL"});
  EXPECT_TRUE(said("gal_tam_end_2"));
  EXPECT_TRUE(said("gal_tam_end_mouse_1")) << "the mouse hole was found";
  EXPECT_TRUE(modes.count(MODE_END_GAME));
  EXPECT_TRUE(modes.count(MODE_AFTER_CREDITS));

  // The finale saved the whole story as it put the label on: Continue brings
  // back the hall after the ending, with every share of the game counted,
  // the label on the case and the interface's buttons back.
  const std::string caption = kz8_slot_caption(g_saveFileManager->profileSlot(0, 0));
  EXPECT_EQ(caption.rfind("The Gallery Hall - 100%", 0), 0u) << caption;
  ASSERT_TRUE(stepUntil([] { return menuButton("main_menu_continue") && !g_screenEffects->inEffect(); }, 600))
      << "the main menu offers Continue";
  ASSERT_TRUE(clickMenuButton("main_menu_continue", [this] { step(16); }));
  ASSERT_TRUE(stepUntil([] { return g_game && g_modeStack->topMode() == MODE_GAME && g_location; }, 600))
      << "top mode " << g_modeStack->topMode();
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_EQ(achievementPercent("ACHIEVEMENT_GAME_COMPLETE"), 100);
  EXPECT_EQ(g_game->m_percent, 100);
  EXPECT_EQ(global("label_done"), 1);
  EXPECT_FALSE(g_inventory->playerHolds("new_label"));
  EXPECT_EQ(g_game->m_buttonFilter, 0) << "the satchel and the menu are back";
}

TEST_F(ChaptersFourAndFive, PlayFromTheSavedStartOfChapterFourToTheMainMenuAfterTheCredits) {
  startChapterFour();
  if (HasFatalFailure()) return;
  // Before the tablet is read the label cannot be written: only a line.
  g_globalVars->setGVar("tablet_read", 0);
  ASSERT_TRUE(openInventory());
  ASSERT_TRUE(combine("pencil", "blank_label"));
  ASSERT_TRUE(stepUntil([] { return g_sceneManager->runnerCount() == 0; })) << state();
  EXPECT_TRUE(said("glob_tam_combine_label_2"));
  EXPECT_FALSE(g_inventory->playerHolds("new_label"));
  EXPECT_TRUE(g_inventory->playerHolds("blank_label"));
  g_globalVars->setGVar("tablet_read", 1);
  ASSERT_TRUE(stepUntil([] { return g_inventory->isOpen() && g_ui->m_mode == UI_MODE_INVENTORY; }, 200));
  click(640, 200);
  ASSERT_TRUE(untilPlayable()) << state();

  playTheHallToTheLadder();
  if (HasFatalFailure()) return;
  playTheRoof();
  if (HasFatalFailure()) return;
  playTheReturn();
  if (HasFatalFailure()) return;
  playTheFinale();
}

// Every sound a demo script plays by name has its recipe (a sound missing from
// the archive would only be silence in play).
TEST(StorySounds, EverySoundAScriptPlaysHasItsRecipe) {
  const std::string demo = sourcePath("demo/");
  const std::regex playSfx("call play_sfx (?:\"[^\"]+\" )?[0-9]+ \"([^\"]+)\"");
  int found = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(demo)) {
    if (entry.path().extension() != ".kasm") continue;
    const std::string source = readFile(entry.path().string());
    for (auto it = std::sregex_iterator(source.begin(), source.end(), playSfx); it != std::sregex_iterator(); ++it) {
      ++found;
      EXPECT_TRUE(std::filesystem::exists(demo + "audio/sfx/" + (*it)[1].str() + ".synth"))
          << (*it)[1] << " in " << entry.path().filename();
    }
  }
  EXPECT_GT(found, 0) << "the pattern finds the scripts' sounds";
}

}  // namespace
}  // namespace kz8test
