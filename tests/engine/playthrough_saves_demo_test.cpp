// The demo's whole story in full screen on the 1920 x 1080 screen (a display
// size unlike the 1280 x 720 logical size), with the intro watched to its end
// and a save at every point of the story, each restored once: by turns after
// the engine is stopped and started again (from the main menu's Restore page)
// and during play (the menu opened over the game, its Restore page, Yes). Each
// restored game must bring back what the save held: the location, the
// characters' feet and the current player, both players' inventories, the
// script globals, the return stack, the open puzzle's moves, the music and the
// percentage; and the story is played on from it, so every restored save
// reaches the credits. The cipher is saved from the menu opened over it; the
// cuneform by its own autosave, which the main menu lists as slot 0 and its
// Continue resumes. A puzzle comes back open, with its moves back and, for the
// cipher, its guesses drawn: the player goes on without opening it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "core/text_table.h"
#include "engine/demo_frame.h"
#include "engine/game.h"
#include "engine/playthrough_story.h"
#include "graphics/screen_effects.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "saves/save_file_manager.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

constexpr int SCREEN_WIDTH = 1920;  // the Xvfb screen the test run gives
constexpr int SCREEN_HEIGHT = 1080;
constexpr int LOGICAL_WIDTH = 1280;
constexpr int LOGICAL_HEIGHT = 720;
constexpr int FIRST_MANUAL_SLOT = 1;  // slot 0 is the autosave
constexpr int MANUAL_SLOTS = 8;

// Globals a restore need not bring back: the idle counters, which it puts
// back to 0 (the idle remarks start again); the scratch registers that the
// latest count or script test leaves, which the restored location's first
// scenes write again; and the dice that logic scripts throw every frame.
const char* const UNSAVED_GLOBALS[] = {"tamsel_idle_counter", "zarin_idle_counter", "scene_count", "look_count",
                                       "click_count", "use_count", "result", "tmp", "thunder_roll", "pim_mood",
                                       "quip"};

struct Feet {
  std::string name;
  int x = 0;  // a save keeps the feet as whole pixels
  int y = 0;
  int direction = 0;
  bool operator==(const Feet&) const = default;
};

struct Carried {
  std::string owner;
  std::string item;
  int type = 0;
  bool phone = false;
  bool operator==(const Carried&) const = default;
};

// What a save must bring back, read from the running game.
struct Snapshot {
  std::string location;
  std::string player;
  std::vector<Feet> feet;         // live walking characters, in slot order
  std::vector<Carried> carried;   // both players' items, in the order taken
  std::map<std::string, int> globals;
  std::vector<std::string> pushed;
  std::string music;              // the game music that plays, or empty
  int percent = 0;
  int sessions = 0;
  bool cipherOpen = false;
  std::vector<std::pair<int, int>> guesses;  // (cipher letter, guess)
  int cipherSelected = 0;
  bool cuneformOpen = false;
  std::vector<std::pair<int, int>> placements;  // (tile, slot)
  bool tileSelected = false;
  int selectedTile = 0;
};

std::vector<std::pair<int, int>> cipherGuesses() {
  std::vector<std::pair<int, int>> result;
  for (const CipherLetter& letter : g_minigame_encryption->letters())
    if (letter.guessed) result.emplace_back(letter.cipher, letter.guess);
  return result;
}

std::vector<std::pair<int, int>> cuneformPlacements() {
  std::vector<std::pair<int, int>> result;
  const std::vector<CuneformTile>& tiles = g_minigame_cuneform->tiles();
  for (size_t i = 0; i < tiles.size(); ++i)
    if (tiles[i].placed) result.emplace_back(static_cast<int>(i), tiles[i].slot);
  return result;
}

std::vector<Carried> carriedEntries() {
  std::vector<const InventoryItem*> present;
  for (const InventoryItem& entry : g_inventory->m_blocks[0])
    if (entry.present) present.push_back(&entry);
  std::stable_sort(present.begin(), present.end(),
                   [](const InventoryItem* a, const InventoryItem* b) { return a->order < b->order; });
  std::vector<Carried> result;
  for (const InventoryItem* entry : present) result.push_back({entry->owner, entry->name, entry->type, entry->phone});
  return result;
}

std::vector<Feet> characterFeet() {
  std::vector<Feet> feet;
  for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
    Mega& mega = g_location->slot(static_cast<int>(i));
    if (!mega.m_live || !mega.m_walking) continue;
    const WorldPoint* at = mega.givePosition();
    feet.push_back({mega.m_name, static_cast<int>(std::trunc(at->x)), static_cast<int>(std::trunc(at->y)),
                    mega.m_direction});
  }
  return feet;
}

Snapshot takeSnapshot() {
  Snapshot s;
  s.location = g_location->name();
  s.player = g_game->m_activePlayerName;
  s.feet = characterFeet();
  s.carried = carriedEntries();
  for (const auto& [name, var] : g_globalVars->all()) s.globals[name] = var.value;
  for (const char* scratch : UNSAVED_GLOBALS) s.globals.erase(scratch);
  s.pushed = g_game->m_pushedLocations;
  if (g_audioManager->isMusicPlaying()) s.music = g_audioManager->currentMusic();
  s.percent = g_game->m_percent;
  s.sessions = g_game->m_sessions;
  s.cipherOpen = g_minigame_encryption->isActive();
  if (s.cipherOpen) {
    s.guesses = cipherGuesses();
    s.cipherSelected = g_minigame_encryption->selected();
  }
  s.cuneformOpen = g_minigame_cuneform->isActive();
  if (s.cuneformOpen) {
    s.placements = cuneformPlacements();
    s.tileSelected = g_minigame_cuneform->tileSelected();
    s.selectedTile = g_minigame_cuneform->selectedTile();
  }
  return s;
}

std::string describe(const std::vector<Feet>& feet) {
  std::string text;
  for (const Feet& f : feet)
    text += f.name + " (" + std::to_string(f.x) + ", " + std::to_string(f.y) + ") dir " +
            std::to_string(f.direction) + "; ";
  return text;
}

std::string describe(const std::vector<Carried>& carried) {
  std::string text;
  for (const Carried& c : carried) text += c.owner + ":" + c.item + (c.phone ? " (phone)" : "") + "; ";
  return text;
}

std::string describe(const std::map<std::string, int>& before, const std::map<std::string, int>& after) {
  std::string text;
  for (const auto& [name, value] : before) {
    const auto it = after.find(name);
    if (it == after.end() || it->second != value)
      text += name + " " + std::to_string(value) + " -> " + (it == after.end() ? "?" : std::to_string(it->second)) +
              "; ";
  }
  return text;
}

// The game settled after a restore or a menu: no scene, input on, no fade, in
// play or in an open puzzle.
bool atRest() {
  return g_modeStack->topMode() == MODE_GAME && g_game && !g_game->m_fadeInPending && !g_game->m_changePending &&
         g_location && g_sceneManager && g_sceneManager->runnerCount() == 0 && g_ui && g_ui->m_inputOn &&
         !g_screenEffects->inEffect() &&
         (g_ui->m_mode == UI_MODE_PLAY || g_ui->m_mode == UI_MODE_CIPHER || g_ui->m_mode == UI_MODE_CUNEFORM);
}

// How a slot's caption starts: the location's name and the percentage.
std::string captionStart(int percent) {
  return std::string(TextTable::get(g_location->nameKey().c_str())) + " - " + std::to_string(percent) + "%";
}

bool menuShown() { return g_modeStack->topMode() == MODE_MENU && !g_screenEffects->inEffect(); }

// The row of the slot on the open save or restore page, when enabled.
MenuButton* slotRow(int slot, const std::string& label) {
  MenuScreen* screen = g_menuManager ? g_menuManager->top() : nullptr;
  if (!screen) return nullptr;
  for (MenuElement* element : screen->elements()) {
    auto* button = dynamic_cast<MenuButton*>(element);
    if (button && button->isEnabled() && button->getValue() == slot && button->label().getText() == label)
      return button;
  }
  return nullptr;
}

class SavesPlaythrough : public DemoStory {
 protected:
  void SetUp() override {
    DemoStory::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The settings of a player who chose full screen.
    writeFile(m_user.file(CONFIG_FILE_NAME), "fullscreen=1\n");
  }

  void atPoint(StoryPoint point) override {
    SCOPED_TRACE(storyPointName(point));
    note(std::string("point ") + storyPointName(point));
    // By turns: after a restart at the even points, during play at the odd
    // ones; the cuneform (an even point) through its autosave.
    if (point == STORY_CUNEFORM_STARTED)
      autosaveAndContinue();
    else
      saveAndRestore(point % 2 == 0);
    if (HasFatalFailure()) return;
    ++m_restored;
  }

  void fullScreen();
  void restart();
  bool openMenuOverTheGame(const char* button);
  int saveFromTheMenu(Snapshot* before);
  bool clickSlot(int slot, const std::string& label);
  void saveAndRestore(bool afterRestart);
  void autosaveAndContinue();
  void expectPuzzleOnScreen(const Snapshot& before);
  void expectRestored(const Snapshot& before);

  int m_manualSaves = 0;
  int m_restarts = 0;
  int m_restored = 0;
};

void SavesPlaythrough::fullScreen() {
  EXPECT_EQ(g_system->displayWidth(), SCREEN_WIDTH);
  EXPECT_EQ(g_system->displayHeight(), SCREEN_HEIGHT);
  EXPECT_EQ(g_system->logicalWidth(), LOGICAL_WIDTH);
  EXPECT_EQ(g_system->logicalHeight(), LOGICAL_HEIGHT);
}

void SavesPlaythrough::restart() {
  note("restart");
  stop();
  start();
  ASSERT_FALSE(HasFatalFailure());
  ++m_restarts;
  m_locations.push_back("(restart)");
  fullScreen();
}

// Escape, until the button shows on the menu's first page.
bool SavesPlaythrough::openMenuOverTheGame(const char* button) {
  key(SDLK_ESCAPE);
  return run([button] { return menuShown() && onscreen::keyButton(button); }, 20);
}

// Into the next of the eight slots, overwriting (with Yes) once all are used;
// the menu closes by itself after its success page. Answers the slot.
// Characters that walk (Pim on his rounds) take a step in the frame the
// Escape key takes to arrive: where they stand is read again once the menu
// holds the game still, which is what the save keeps.
int SavesPlaythrough::saveFromTheMenu(Snapshot* before) {
  const int slot = FIRST_MANUAL_SLOT + m_manualSaves++ % MANUAL_SLOTS;
  const bool overwrite = g_saveFileManager->isSlotUsed(slot);
  const std::string label = overwrite ? g_saveFileManager->slotCaption(slot) : TextTable::get("menu_unused");
  if (!openMenuOverTheGame("main_menu_save")) return -1;
  before->feet = characterFeet();
  if (!clickButton("main_menu_save") || !clickSlot(slot, label)) return -1;
  if (overwrite && !clickButton("main_menu_yes")) return -1;
  if (!run([] { return onscreen::keyButton("main_menu_save") == nullptr && atRest(); }, 30)) return -1;
  return g_saveFileManager->isSlotUsed(slot) ? slot : -1;
}

bool SavesPlaythrough::clickSlot(int slot, const std::string& label) {
  MenuButton* row = nullptr;
  if (!run([&] { return (row = slotRow(slot, label)) != nullptr && !g_screenEffects->inEffect(); }, 20)) return false;
  note("slot " + std::to_string(slot) + " " + label);
  click(static_cast<int>(row->getX()) + 4, static_cast<int>(row->getY()) + 4);
  return true;
}

// A save from the menu over the game; then the engine stopped and started and
// the save restored from the main menu's Restore page, or, during play, the
// menu opened again over the game and the save restored with Yes.
void SavesPlaythrough::saveAndRestore(bool afterRestart) {
  ASSERT_TRUE(run(atRest, 60)) << state();
  Snapshot before = takeSnapshot();
  const int slot = saveFromTheMenu(&before);
  ASSERT_GE(slot, FIRST_MANUAL_SLOT) << "saved; " << state();
  const std::string caption = g_saveFileManager->slotCaption(slot);
  const std::string heading = captionStart(before.percent);
  EXPECT_EQ(caption.rfind(heading, 0), 0u) << caption;

  if (afterRestart) {
    restart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(clickButton("main_menu_restore"));
    ASSERT_TRUE(clickSlot(slot, caption));
  } else {
    // The puzzle moves on after the save; the restore must take it back.
    if (before.cipherOpen) {
      const CipherLetter next = [] {
        for (const CipherLetter& letter : g_minigame_encryption->letters())
          if (!letter.guessed) return letter;
        return CipherLetter{};
      }();
      guessLetter(next);
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_NE(cipherGuesses(), before.guesses);
    }
    ASSERT_TRUE(openMenuOverTheGame("main_menu_restore")) << state();
    ASSERT_TRUE(clickButton("main_menu_restore"));
    ASSERT_TRUE(clickSlot(slot, caption));
    ASSERT_TRUE(clickButton("main_menu_yes"));
  }
  ASSERT_TRUE(run(atRest, 90)) << "the restored game; " << state();
  expectPuzzleOnScreen(before);
  ASSERT_FALSE(HasFatalFailure());
  expectRestored(before);
}

// The cuneform's last move wrote the autosave. After a restart the Restore
// page lists it as slot 0 with its caption, and Continue resumes it.
void SavesPlaythrough::autosaveAndContinue() {
  ASSERT_TRUE(run(atRest, 60)) << state();
  ASSERT_TRUE(g_minigame_cuneform->isActive());
  const Snapshot before = takeSnapshot();
  ASSERT_TRUE(g_saveFileManager->isSlotUsed(0)) << "the moves autosaved";
  const std::string heading = captionStart(before.percent);

  restart();
  ASSERT_FALSE(HasFatalFailure());
  const std::string caption = g_saveFileManager->slotCaption(0);
  EXPECT_EQ(caption.rfind(heading, 0), 0u) << caption;
  ASSERT_TRUE(clickButton("main_menu_restore"));
  const std::string label = caption + " (" + TextTable::get("main_menu_autosave") + ")";
  EXPECT_TRUE(run([&] { return slotRow(0, label) != nullptr; }, 10)) << "slot 0 on the Restore page: " << label;
  ASSERT_TRUE(clickButton("menu_button_back"));
  ASSERT_TRUE(clickButton("main_menu_continue"));
  ASSERT_TRUE(run(atRest, 90)) << "the resumed game; " << state();
  expectPuzzleOnScreen(before);
  ASSERT_FALSE(HasFatalFailure());
  expectRestored(before);
}

// A puzzle saved open is open in the restored game, in the puzzle's mode of
// the interface; the cipher's guesses show in the drawn frame, a blue letter
// over each coded letter whose guess the save holds and over no other.
void SavesPlaythrough::expectPuzzleOnScreen(const Snapshot& before) {
  if (before.cipherOpen) {
    ASSERT_TRUE(g_minigame_encryption->isActive()) << "the cipher comes back open";
    ASSERT_EQ(g_ui->m_mode, UI_MODE_CIPHER);
    const std::vector<size_t> guessed = kz8test::cipherLettersGuessed();
    EXPECT_FALSE(guessed.empty());
    EXPECT_EQ(kz8test::cipherLettersShownGuessed(drawnFrame()), guessed)
        << "the guessed letters drawn with their guess, and no other";
  } else if (before.cuneformOpen) {
    ASSERT_TRUE(g_minigame_cuneform->isActive()) << "the cuneform comes back open";
    ASSERT_EQ(g_ui->m_mode, UI_MODE_CUNEFORM);
  }
}

void SavesPlaythrough::expectRestored(const Snapshot& before) {
  const Snapshot after = takeSnapshot();
  EXPECT_EQ(after.sessions, before.sessions + 1) << "a restored game, not the one saved";
  EXPECT_EQ(after.location, before.location);
  EXPECT_EQ(after.player, before.player);
  EXPECT_EQ(after.feet, before.feet) << describe(before.feet) << "\nrestored: " << describe(after.feet);
  EXPECT_EQ(after.carried, before.carried) << describe(before.carried) << "\nrestored: " << describe(after.carried);
  EXPECT_EQ(after.globals, before.globals) << describe(before.globals, after.globals);
  EXPECT_EQ(after.pushed, before.pushed);
  EXPECT_EQ(after.percent, before.percent);
  EXPECT_EQ(after.cipherOpen, before.cipherOpen);
  EXPECT_EQ(after.guesses, before.guesses);
  EXPECT_EQ(after.cipherSelected, before.cipherSelected);
  EXPECT_EQ(after.cuneformOpen, before.cuneformOpen);
  EXPECT_EQ(after.placements, before.placements);
  EXPECT_EQ(after.tileSelected, before.tileSelected);
  if (before.tileSelected) {
    EXPECT_EQ(after.selectedTile, before.selectedTile);
  }
  // The track waits for the menu's music to end.
  EXPECT_TRUE(run([&before] {
    const std::string now = g_audioManager->isMusicPlaying() ? g_audioManager->currentMusic() : "";
    return now == before.music;
  }, 15)) << "the music: " << before.music << ", now " << g_audioManager->currentMusic();
}

TEST_F(SavesPlaythrough, EveryPointOfTheStorySavedAndRestoredInFullScreen) {
  start();
  ASSERT_FALSE(HasFatalFailure());
  fullScreen();
  newGame(false);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(m_modes.count(MODE_MOVIE)) << "the intro";

  // The pointer lands where the game's logical point is.
  ASSERT_TRUE(untilPlayable(90)) << state();
  mouse(SDL_MOUSEMOTION, 300, 200);
  frames(3);
  EXPECT_NEAR(g_ui->m_pointerX, 300.0f, 1.0f);
  EXPECT_NEAR(g_ui->m_pointerY, 200.0f, 1.0f);

  wholeStory();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(m_restored, STORY_POINT_COUNT);
  EXPECT_EQ(m_restarts, STORY_POINT_COUNT / 2);
  fullScreen();

  note("quit");
  ASSERT_TRUE(clickButton("main_menu_quit"));
  ASSERT_TRUE(run([] { return g_system->shouldQuit(); }, 5)) << state();
  stop();
  EXPECT_NE(("\n" + readFile(m_user.file(CONFIG_FILE_NAME))).find("\nfullscreen=1\n"), std::string::npos);
}

}  // namespace
}  // namespace kz8test
