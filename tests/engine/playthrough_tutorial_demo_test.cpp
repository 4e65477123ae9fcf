// The demo's tutorial played as a player plays it on the real window: the
// tutorial chosen from the main menu's New game page, lessons T1 to T12 with
// every input an SDL event where a player would give it (the things of the
// hall where the drawn frame shows them, the satchel button, inventory entries,
// the Continue button from the tutorial text's own layout), the lines clicked
// through; after each Continue no greyed button stays, the view drags while
// the camera lesson asks for it, the way out shows daylight and the game menu
// opens over no tutorial text; and the end at the main menu with the settings the tutorial put aside given back, in this
// process (a story game after it autosaves again and plays with the player's
// layout) and in "kz8.ini" after a restart. Escape half way and closing the
// window during a lesson must leave the settings the same way.
#include <gtest/gtest.h>

#include <SDL.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "core/text_table.h"
#include "engine/demo_places.h"
#include "engine/game.h"
#include "engine/playthrough_story.h"
#include "engine/tutorial_screen.h"
#include "graphics/screen_effects.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "saves/save_file_manager.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

constexpr const char* ACH_TUTORIAL = "ACH_TUTORIAL";

bool continueClickable() {
  return g_ui && g_ui->m_mode == UI_MODE_TUTORIAL && g_ui->m_tutorialContinueButton &&
         g_ui->m_tutorialContinueButton->isEnabled() && !g_screenEffects->inEffect();
}

// The open menu screen shows a text with the key's words.
bool menuShowsText(const char* key) {
  MenuScreen* screen = g_menuManager ? g_menuManager->top() : nullptr;
  if (!screen) return false;
  for (MenuElement* element : screen->elements()) {
    auto* text = dynamic_cast<MenuText*>(element);
    if (text && !dynamic_cast<MenuButton*>(element) && text->getText() == TextTable::get(key)) return true;
  }
  return false;
}

// The main menu with no game behind it, faded in.
bool atTheMainMenu() { return !g_game && g_modeStack->topMode() == MODE_MENU && !g_screenEffects->inEffect(); }

// Pixels of the frame in the tutorial text's yellow.
int tutorialTextPixels(const Frame& frame) {
  int count = 0;
  for (size_t i = 0; i + 3 < frame.size(); i += 4)
    count += frame[i] > 200 && frame[i + 1] > 200 && frame[i + 2] < 60;
  return count;
}

// r + g + b of the frame's pixels around a logical point, on average.
int brightnessAround(const Frame& frame, int x, int y) {
  const int scale = g_system->displayWidth() / g_system->logicalWidth();
  int sum = 0, count = 0;
  for (int dy = -10; dy <= 10; ++dy)
    for (int dx = -10; dx <= 10; ++dx, ++count) sum += brightness(frame, (x + dx) * scale, (y + dy) * scale);
  return sum / count;
}

// A line "key=" in the settings file's text.
bool iniHas(const std::string& ini, const char* key) {
  return ("\n" + ini).find("\n" + std::string(key) + "=") != std::string::npos;
}

class TutorialPlaythrough : public DemoStory {
 protected:
  // The engine started on settings the player left with the classic
  // inventory layout chosen or not.
  void startWith(bool classic) {
    writeFile(m_user.file(CONFIG_FILE_NAME), classic ? "fullscreen=0\nclassic_inv=1\n" : "fullscreen=0\n");
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(g_configManager->hasKey("classic_inv"), classic);
  }

  // New game, then "Play the tutorial" on its page, into the first lesson's
  // location with the tutorial's settings in force.
  void chooseTutorial(bool classic) {
    ASSERT_TRUE(clickButton("main_menu_new_game"));
    ASSERT_TRUE(run([] { return onscreen::keyButton("main_menu_straight_to_tutorial") != nullptr; }, 10))
        << state();
    EXPECT_EQ(menuShowsText("menu_newgame_info_mouse"), !g_configManager->hasKey("played_tutorial"));
    ASSERT_TRUE(clickButton("main_menu_straight_to_tutorial"));
    ASSERT_TRUE(run([this] { return inGame() && g_ui && g_location->name() == TUTORIAL; }, 30)) << state();
    EXPECT_EQ(g_configManager->getInt("played_tutorial"), 1);
    EXPECT_TRUE(g_game->m_inTutorial);
    EXPECT_TRUE(g_game->m_tutorialMode);
    EXPECT_FALSE(g_game->m_autosaveAllowed);
    EXPECT_FALSE(g_configManager->hasKey("classic_inv")) << "the tutorial teaches the modern layout";
    EXPECT_EQ(g_configManager->hasKey("was_classic_inv"), classic);
    EXPECT_FALSE(g_ui->m_classicInventory);
  }

  // The fixture's state with the lesson's step and the tutorial's lines.
  std::string where() const {
    std::string text = state() + (g_globalVars ? ", tut_step " + std::to_string(tutStep()) : "") + ", lines:";
    for (const std::string& line : tutorialLines()) text += " [" + line + "]";
    return text;
  }

  // Until a lesson waits on its Continue button; true when its lines are
  // these keys' texts.
  ::testing::AssertionResult lessonWaits(std::initializer_list<const char*> keys, int seconds = 60) {
    if (!run(continueClickable, seconds)) return ::testing::AssertionFailure() << "no Continue: " << where();
    if (tutorialLines() != textsOf(keys)) return ::testing::AssertionFailure() << "other lines: " << where();
    return ::testing::AssertionSuccess();
  }

  // A click in the middle of the Continue button, where its layout put it:
  // the lesson goes on (its button goes, or its lines change).
  void clickContinue() {
    const MenuElement* button = g_ui->m_tutorialContinueButton;
    if (!button) return;
    const std::vector<std::string> lines = tutorialLines();
    note("continue");
    click(static_cast<int>(button->getX() + button->getWidth() / 2),
          static_cast<int>(button->getY() + button->getHeight() / 2));
    const bool waitsStill = g_ui->m_mode == UI_MODE_TUTORIAL && g_ui->m_tutorialContinueButton == button &&
                            button->isEnabled() && tutorialLines() == lines;
    EXPECT_FALSE(waitsStill) << "the Continue click did not take; " << where();
  }

  // After its Continue the lesson keeps on the screen only what it asks the
  // player to do: these keys' texts, and no greyed button.
  ::testing::AssertionResult asksStill(std::initializer_list<const char*> keys) {
    if (greyedContinueShows()) return ::testing::AssertionFailure() << "a greyed Continue: " << where();
    if (tutorialLines() != textsOf(keys)) return ::testing::AssertionFailure() << "other lines: " << where();
    return ::testing::AssertionSuccess();
  }

  void clickSatchel() {
    note("satchel");
    click(static_cast<int>(g_ui->m_inventoryButton->centreX()), static_cast<int>(g_ui->m_inventoryButton->centreY()));
  }

  // T4's drag: the left button held still on empty floor until the view
  // follows the pointer, drawn across, and let go. The view starts on Tamsel
  // in the middle of the hall, with room to move either way: the bust she has
  // just looked at moves across the screen with it.
  void dragTheView() {
    const Camera& camera = g_location->m_camera;
    const float before = camera.scrollX();
    SeenPatch bust;
    ASSERT_TRUE(seenPatch("bust_founder", &bust)) << where();
    const int y = 650, x = 900, toX = 400;
    mouse(SDL_MOUSEMOTION, x, y);
    frames(2);
    mouse(SDL_MOUSEBUTTONDOWN, x, y);
    ASSERT_TRUE(run([] { return g_ui->m_mode == UI_MODE_CAMERA_DRAG; }, 5)) << where();
    for (int i = 1; i <= 5; ++i) {
      mouse(SDL_MOUSEMOTION, x + (toX - x) * i / 5, y);
      frames(2);
    }
    EXPECT_NE(camera.scrollX(), before) << "the view follows the pointer";
    mouse(SDL_MOUSEBUTTONUP, toX, y);
    ASSERT_TRUE(untilPlayable()) << where();
    SeenPatch moved;
    ASSERT_TRUE(seenPatch("bust_founder", &moved)) << where();
    EXPECT_LE(moved.x, bust.x - 200) << "the bust seen at x " << bust.x << ", then " << moved.x;
  }

  void lessonsOneToSeven();
  void lessonsEightToTwelve();
};

// T1 to T7: from the welcome to the polished duster made in the inventory.
void TutorialPlaythrough::lessonsOneToSeven() {
  // T1: the welcome, the satchel hidden.
  note("T1");
  ASSERT_TRUE(lessonWaits({"tut_welcome_1", "tut_walk_1"}));
  EXPECT_FALSE(g_ui->m_inventoryButton->isEnabled());
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  EXPECT_EQ(tutStep(), 1);
  EXPECT_TRUE(asksStill({"tut_walk_2"}));

  // T2: a floor click walks Tamsel.
  note("T2");
  const Mega& tamsel = static_cast<const Mega&>(*g_location->findObject("tamsel"));
  const float startX = tamsel.m_feet.x;
  click(900, 650);
  ASSERT_TRUE(lessonWaits({"tut_look_1", "tut_look_2"}));
  EXPECT_TRUE(run([&] { return tamsel.m_feet.x != startX; }, 5)) << "she walks";

  // T3: the bust's name under the pointer, then a look at it (her voiced line
  // clicked through).
  note("T3");
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  SeenPatch bust;
  ASSERT_TRUE(bringIntoView("bust_founder", &bust)) << where();
  mouse(SDL_MOUSEMOTION, bust.x, bust.y);
  EXPECT_TRUE(run([] { return storyGlobal("tut_hovered") == 1; }, 5)) << "the tutor saw the name shown";
  ASSERT_TRUE(clickObject("bust_founder", true)) << where();
  ASSERT_TRUE(lessonWaits({"tut_camera_1", "tut_camera_2"}));
  EXPECT_EQ(storyGlobal("tut_looked"), 1);

  // T4 and T5: the camera lesson, the view dragged while it asks for that,
  // then the pickup lesson and the two things on the bench picked up.
  note("T4");
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  EXPECT_TRUE(asksStill({"tut_camera_3"}));
  dragTheView();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(lessonWaits({"tut_pickup_1"}));
  note("T5");
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  EXPECT_TRUE(asksStill({"tut_pickup_1"}));
  for (const char* item : {"feather_duster", "polish_tin"}) {
    SCOPED_TRACE(item);
    ASSERT_TRUE(clickObject(item)) << where();
    // The second pickup ends in the inventory lesson, which waits at once.
    ASSERT_TRUE(run([item] { return g_inventory->playerHolds(item) && (playable() || continueClickable()); }, 60))
        << where();
  }

  // T6: the inventory lesson shows the satchel, which opens the inventory
  // while the lesson still waits.
  note("T6");
  ASSERT_TRUE(lessonWaits({"tut_inv_1"}));
  clickContinue();
  ASSERT_TRUE(run([] { return g_ui->m_inventoryButton->isEnabled(); }, 5)) << where();
  EXPECT_EQ(g_ui->m_mode, UI_MODE_TUTORIAL);
  EXPECT_TRUE(run([] { return !greyedContinueShows(); }, 5)) << where();
  clickSatchel();
  ASSERT_TRUE(run([] { return tutorialLines() == textsOf({"tut_combine_1", "tut_combine_2"}) && inventoryReady(); }))
      << where();
  EXPECT_EQ(tutStep(), 6);

  // T7: a look at an item, then the polish on the duster.
  note("T7");
  ASSERT_TRUE(clickEntry("feather_duster", true)) << where();
  ASSERT_TRUE(run([] { return g_ui->m_mode != UI_MODE_INVENTORY || g_sceneManager->runnerCount() > 0; }, 5))
      << "the examine starts; " << where();
  ASSERT_TRUE(run(inventoryReady)) << where();
  ASSERT_TRUE(combine("polish_tin", "feather_duster")) << where();
  ASSERT_TRUE(run([] { return g_inventory->playerHolds("polished_duster") && inventoryReady(); })) << where();
}

// T8 to T12: the duster on the bust, the talk with Pim, the east door, the
// game menu at the top edge and the last Continue, to the main menu.
void TutorialPlaythrough::lessonsEightToTwelve() {
  // T8: the inventory closed, the use lesson; the polished duster carried
  // onto the bust.
  note("T8");
  click(640, 80);
  ASSERT_TRUE(lessonWaits({"tut_use_1"}));
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  EXPECT_TRUE(asksStill({"tut_use_1"}));
  ASSERT_TRUE(useOn("polished_duster", "bust_founder")) << where();

  // T9: Pim's two picture topics; with both said the talk is over.
  ASSERT_TRUE(lessonWaits({"tut_talk_1"}, 90));
  EXPECT_EQ(storyGlobal("tut_dusted"), 1);
  EXPECT_FALSE(g_inventory->playerHolds("polished_duster"));
  note("T9");
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  EXPECT_TRUE(asksStill({"tut_talk_1"}));
  ASSERT_TRUE(clickObject("pim")) << where();
  ASSERT_TRUE(run([this] { return menuOpen(); })) << where();
  ASSERT_TRUE(choose("subj_tut_hello")) << where();
  ASSERT_TRUE(menuOpen()) << where();
  ASSERT_TRUE(clickEntry("subj_tut_dinner")) << where();
  ASSERT_TRUE(lessonWaits({"tut_exit_1"}));
  EXPECT_EQ(storyGlobal("tut_talked"), 1);

  // T10: out through the east arch, which shows daylight, and in again by
  // the west door, where the menu lesson waits.
  note("T10");
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  EXPECT_TRUE(asksStill({"tut_exit_1"}));
  const size_t entered = m_locations.size();
  SeenPatch arch;
  ASSERT_TRUE(bringIntoView("door_east", &arch)) << where();
  EXPECT_GT(brightnessAround(drawnFrame(), arch.x, arch.y), 450) << "the way out shows the day outside";
  ASSERT_TRUE(clickObject("door_east")) << where();
  ASSERT_TRUE(lessonWaits({"tut_menu_1"}));
  EXPECT_FALSE(g_game->m_changePending);
  EXPECT_EQ(m_locations.size(), entered + 1) << "the location loaded again";
  EXPECT_EQ(static_cast<const Mega&>(*g_location->findObject("tamsel")).m_feet.x, 300.0f) << "by the west door";
  EXPECT_FALSE(g_ui->m_classicInventory) << "the rebuilt interface keeps the modern layout";

  // T11: after Continue, the game menu at the top edge, with its hints
  // entry, over no tutorial text; it closes below.
  note("T11");
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  EXPECT_TRUE(asksStill({}));
  mouse(SDL_MOUSEMOTION, 640, 3);
  ASSERT_TRUE(run([] { return g_ui->m_mode == UI_MODE_SYSTEM_MENU; }, 10)) << where();
  EXPECT_EQ(g_ui->tutorialTextBottom(), 0.0f) << "the tutorial's panel under the menu";
  EXPECT_EQ(tutorialTextPixels(drawnFrame()), 0) << "the tutorial's text under the menu";
  bool hints = false;
  for (int i = 0; i < g_systemMenu->slotCount(); ++i) hints = hints || g_systemMenu->slot(i).name == SYSTEM_MENU_HINTS;
  EXPECT_TRUE(hints);
  mouse(SDL_MOUSEMOTION, 640, 500);
  ASSERT_TRUE(run([] { return g_ui->m_mode == UI_MODE_PLAY; }, 10)) << where();

  // T12: Escape, the last Continue, the spoken goodbye, and the main menu.
  note("T12");
  ASSERT_TRUE(lessonWaits({"tut_menu_2"}));
  clickContinue();
  ASSERT_TRUE(run(atTheMainMenu, 90)) << where();
  EXPECT_TRUE(m_modes.count(MODE_QUIT_GAME)) << "end_game quits to the menu";
}

int stepsTo100(const std::vector<AchievementStep>& steps, const char* id) {
  int count = 0;
  for (const AchievementStep& step : steps) count += step.id == id && step.to == 100;
  return count;
}

// The player had chosen the classic layout: the tutorial plays with the
// modern one and gives the classic one back at its end; the next game, in the
// same process, saves itself again and shows the classic layout, and after a
// restart "kz8.ini" holds the classic layout and no trace of the tutorial's.
TEST_F(TutorialPlaythrough, EveryLessonToTheMainMenuWithTheSettingsPutBack) {
  startWith(true);
  chooseTutorial(true);
  ASSERT_FALSE(HasFatalFailure());
  lessonsOneToSeven();
  ASSERT_FALSE(HasFatalFailure());
  lessonsEightToTwelve();
  ASSERT_FALSE(HasFatalFailure());

  EXPECT_EQ(m_locations, (std::vector<std::string>{TUTORIAL, TUTORIAL}));
  EXPECT_EQ(stepsTo100(m_achievementSteps, ACH_TUTORIAL), 1) << "Quick Study earned once";
  EXPECT_TRUE(g_configManager->hasKey("classic_inv")) << "the player's layout is back";
  EXPECT_FALSE(g_configManager->hasKey("was_classic_inv"));
  EXPECT_FALSE(g_saveFileManager->isSlotUsed(0)) << "no autosave in the tutorial";
  EXPECT_EQ(onscreen::keyButton("main_menu_continue"), nullptr);

  // A story game next: no tutorial, the classic layout, and the autosave
  // after its opening (slot 0, with Continue on the main menu).
  note("story");
  newGame();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(g_game->m_tutorialMode);
  EXPECT_FALSE(g_game->m_inTutorial);
  EXPECT_TRUE(g_game->m_autosaveAllowed);
  EXPECT_TRUE(g_ui->m_classicInventory);
  // The pointer up from the movie's skip button, out of the classic band at
  // the bottom edge (its open inventory holds the autosave back).
  mouse(SDL_MOUSEMOTION, 640, 300);
  ASSERT_TRUE(run([] { return g_saveFileManager->isSlotUsed(0); }, 120)) << "the autosave; " << state();
  EXPECT_TRUE(tutorialLines().empty());

  note("restart");
  stop();
  const std::string ini = readFile(m_user.file(CONFIG_FILE_NAME));
  EXPECT_TRUE(iniHas(ini, "classic_inv")) << ini;
  EXPECT_FALSE(iniHas(ini, "was_classic_inv")) << ini;
  EXPECT_TRUE(iniHas(ini, "played_tutorial")) << ini;
  start();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(g_configManager->hasKey("classic_inv"));
  EXPECT_FALSE(g_configManager->hasKey("was_classic_inv"));
  EXPECT_NE(onscreen::keyButton("main_menu_continue"), nullptr) << "the story's autosave";
  ASSERT_TRUE(clickButton("main_menu_new_game"));
  ASSERT_TRUE(run([] { return onscreen::keyButton("main_menu_straight_to_tutorial") != nullptr; }, 10));
  EXPECT_FALSE(menuShowsText("menu_newgame_info_mouse")) << "played once, the page no longer offers it as new";
}

// Without the classic layout, Escape half way (at the look lesson) leaves the
// tutorial for the main menu: no classic layout is made up, none of the
// tutorial's keys stay behind, and "Quick Study" waits for the last lesson.
TEST_F(TutorialPlaythrough, EscapeHalfWayLeavesTheModernLayoutAsItWas) {
  startWith(false);
  chooseTutorial(false);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(lessonWaits({"tut_welcome_1", "tut_walk_1"}));
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  click(900, 650);
  ASSERT_TRUE(lessonWaits({"tut_look_1", "tut_look_2"}));

  key(SDLK_ESCAPE);
  ASSERT_TRUE(run(atTheMainMenu, 30)) << where();
  EXPECT_TRUE(m_modes.count(MODE_QUIT_GAME));
  EXPECT_EQ(stepsTo100(m_achievementSteps, ACH_TUTORIAL), 0);
  EXPECT_FALSE(g_configManager->hasKey("classic_inv"));
  EXPECT_FALSE(g_configManager->hasKey("was_classic_inv"));
  EXPECT_FALSE(g_saveFileManager->isSlotUsed(0));

  stop();
  const std::string ini = readFile(m_user.file(CONFIG_FILE_NAME));
  EXPECT_FALSE(iniHas(ini, "classic_inv")) << ini;
  EXPECT_FALSE(iniHas(ini, "was_classic_inv")) << ini;
  start();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(g_configManager->hasKey("classic_inv"));
}

// The window closed during the first lesson ends the process there: the
// settings it writes keep the player's classic layout, and the next start
// shows it.
TEST_F(TutorialPlaythrough, ClosingTheWindowInALessonKeepsTheClassicLayout) {
  startWith(true);
  chooseTutorial(true);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(lessonWaits({"tut_welcome_1", "tut_walk_1"}));
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  note("window closed");
  ASSERT_TRUE(run([] { return g_system->shouldQuit(); }, 5)) << where();
  stop();
  const std::string ini = readFile(m_user.file(CONFIG_FILE_NAME));
  EXPECT_TRUE(iniHas(ini, "classic_inv")) << ini;
  EXPECT_FALSE(iniHas(ini, "was_classic_inv")) << ini;
  start();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(g_configManager->hasKey("classic_inv"));
}

}  // namespace
}  // namespace kz8test
