/*
 * Builds the chapter fixtures on top of DemoGameTest and supplies the helpers that drive the
 * running demo game through queued input. DemoInterfaceTest::SetUp creates the scene manager and
 * player history only when they are absent and remembers which it made, so TearDown deletes just
 * those after shutting the engine down. Each step advances one frame and then scans the current
 * location's objects for speech actions, recording each key once in m_lines and in first-noted
 * order in m_order. Object clicks lock the camera on a hotspot to turn world coordinates into a
 * screen point and release the lock afterwards; inventory helpers read the laid-out slots
 * directly.
 */
#include "engine/chapter_fixture.h"

#include <cmath>
#include <cstdlib>

#include "audio/audio_manager.h"
#include "core/folders.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/achievements.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/location_functions.h"
#include "world/mega.h"
#include "world/object_functions.h"
#include "world/player_history.h"

namespace kz8test {

void DemoInterfaceTest::SetUp() {
  DemoGameTest::SetUp();
  // A skipped base setup stops here, before any global is created or any function table installed.
  if (IsSkipped()) return;
  // What the life cycle makes for the interface (harmless once it does).
  if (!g_sceneManager) {
    g_sceneManager = new SceneManager();
    m_ownScenes = true;
  }
  // The script function tables are installed on every setup, once the scene manager exists,
  // whether it was made here or earlier.
  kz8_install_scene_functions();
  kz8_install_object_functions();
  kz8_install_location_functions();
  if (!g_playerHistory) {
    g_playerHistory = new PlayerHistoryManager();
    m_ownHistory = true;
  }
  kz8_install_ui_script_functions();
  kz8_install_inventory_functions();
  kz8_install_ui_tutorial();
  // No recordings: every line lasts as long as its text asks on the simulated
  // clock (a voice would play on the real one).
  g_audioManager->setSpeechLanguage("none");
}

void DemoInterfaceTest::TearDown() {
  // Shutdown runs only when the game was started, and the flag is cleared before the owned globals
  // are deleted.
  if (m_started) kz8_shutdown();
  m_started = false;
  // Only globals created in SetUp are deleted, so ones that existed beforehand survive the test.
  if (m_ownScenes) {
    delete g_sceneManager;
    g_sceneManager = nullptr;
  }
  if (m_ownHistory) {
    delete g_playerHistory;
    g_playerHistory = nullptr;
  }
  DemoGameTest::TearDown();
}

void ChapterTest::SetUp() {
  DemoInterfaceTest::SetUp();
  if (IsSkipped()) return;
  // New game, "Start the story": the hall, after the fade.
  ASSERT_TRUE(newGameFromMainMenu("main_menu_straight_to_game", 34));
  // The story opens with the prologue's message (game modes 5 and 6); the hall
  // shows once its fade up after the message is over.
  for (int i = 0; i < 1000 && !(g_modeStack->topMode() == MODE_GAME && g_ui && g_location && !g_screenEffects->inEffect());
       ++i)
    step(16);
  // The wait gives up after 1000 frames of 16 ms; these assertions then report which condition
  // never held.
  ASSERT_EQ(g_modeStack->topMode(), MODE_GAME);
  ASSERT_NE(g_ui, nullptr);
  ASSERT_NE(g_location, nullptr);
}

void noteSpeechLines(std::set<std::string>* lines) {
  if (!g_location) return;
  // Every slot is scanned, and the action count is capped at MAX_ACTIONS and the string count at
  // MAX_ACTION_STRINGS, so larger stored counts never index past the arrays.
  for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
    GameObject& object = g_location->slot(static_cast<int>(i));
    for (uint32_t a = 0; a < object.m_actionCount && a < static_cast<uint32_t>(MAX_ACTIONS); ++a) {
      const GameObjectAction& action = object.m_actions[a];
      // Speech kinds are treated as the contiguous range from ACTION_SPEAK to
      // ACTION_OUT_OF_VIEW_SPEECH; any other kind is skipped.
      if (action.kind < ACTION_SPEAK || action.kind > ACTION_OUT_OF_VIEW_SPEECH) continue;
      for (int s = 0; s < action.numStrings && s < MAX_ACTION_STRINGS; ++s)
        if (!action.strings[s].empty()) lines->insert(action.strings[s]);
    }
  }
}

int achievementPercent(const char* id) {
  for (int i = 0; i < g_achievements->count(); ++i)
    if (g_achievements->entry(i).id == id) return g_achievements->entry(i).percent;
  // -1 marks an id with no entry, apart from any real percentage.
  return -1;
}

int global(const char* name) { return g_globalVars->getGVar(name); }

// Lines are gathered after the frame, so a line queued and gone within one frame is never noted;
// insert(...).second is true only for a new key, which keeps m_order free of duplicates.
void ChapterTest::step(uint32_t ms) {
  frame(ms);
  std::set<std::string> now;
  noteSpeechLines(&now);
  for (const std::string& line : now)
    if (m_lines.insert(line).second) m_order.push_back(line);
}

void ChapterTest::forgetLines() {
  m_lines.clear();
  m_order.clear();
}

std::string ChapterTest::linesNoted() const {
  std::string text;
  // Keys are joined by single spaces with none leading: noted a then b gives "a b".
  for (const std::string& line : m_order) text += (text.empty() ? "" : " ") + line;
  return text;
}

// All five conditions must hold on the same frame; false if limit frames of the default 34 ms pass
// first.
bool ChapterTest::untilPlayable(int limit) {
  return stepUntil(
      [] {
        return g_sceneManager->runnerCount() == 0 && g_ui && g_ui->m_inputOn && g_ui->m_mode == UI_MODE_PLAY &&
               !g_screenEffects->inEffect();
      },
      limit);
}

void ChapterTest::moveTo(int x, int y) {
  // One 16 ms frame after queuing the move lets the interface update its hover before any press.
  system()->queueMouseMove(x, y);
  step(16);
}

void ChapterTest::click(int x, int y, bool right) {
  moveTo(x, y);
  // A 50 ms frame between press and release lets the game see the button held, then a 16 ms frame
  // follows the release.
  system()->queueInput({x, y, right ? INPUT_RIGHT_DOWN : INPUT_LEFT_DOWN, 0});
  step(50);
  system()->queueInput({x, y, right ? INPUT_RIGHT_UP : INPUT_LEFT_UP, 0});
  step(16);
}

bool ChapterTest::hotspotPoint(const char* name, int* x, int* y) {
  GameObject* object = g_location ? g_location->findObject(name) : nullptr;
  const WorldPoint* hotspot = object ? object->giveHotspot() : nullptr;
  if (!hotspot) return false;
  Camera& camera = g_location->m_camera;
  // Locking the camera's x on the hotspot and stepping one frame scrolls the view before the point
  // is read; that point adds the scroll and is nudged 2 px right and 1 down, so screen (100, 50)
  // with scroll (-30, 0) gives (72, 51).
  camera.m_x.setLock(SCROLL_LOCK_COORD, kz8_world_to_screen_x(hotspot->x));
  step(16);
  *x = static_cast<int>(std::lround(kz8_world_to_screen_x(hotspot->x) + camera.scrollX())) + 2;
  *y = static_cast<int>(std::lround(kz8_world_to_screen_y(hotspot->y) + camera.scrollY())) + 1;
  return true;
}

// Whether the interface names the object with the pointer at (x, y).
static bool namesAt(const char* name, int x, int y) {
  // Setting the pointer directly and forcing updateHover tests a point without queuing input or
  // advancing a frame.
  g_ui->m_pointerX = static_cast<float>(x);
  g_ui->m_pointerY = static_cast<float>(y);
  g_ui->updateHover();
  return g_ui->m_hoveredObject != NO_OBJECT && g_location->slot(g_ui->m_hoveredObject).m_name == name;
}

bool ChapterTest::namingPoint(const char* name, int* x, int* y) {
  if (!hotspotPoint(name, x, y)) return false;
  const float pointerX = g_ui->m_pointerX, pointerY = g_ui->m_pointerY;
  bool found = namesAt(name, *x, *y);
  // Another thing over the hotspot point (the key on the cushion): the
  // nearest point around it that names the object.
  for (int reach = 4; !found && reach <= 240; reach += 4)
    for (int dy = -reach; !found && dy <= reach; dy += 4)
      for (int dx = -reach; !found && dx <= reach; dx += 4) {
        // Only points on the square ring at distance reach are tried, in 4 px steps, so rings grow
        // from 4 to 240 px and the first hit on the smallest ring wins; reach 4 tries 8 points,
        // reach 8 tries 16.
        if (std::abs(dx) != reach && std::abs(dy) != reach) continue;
        if (namesAt(name, *x + dx, *y + dy)) {
          *x += dx;
          *y += dy;
          found = true;
        }
      }
  // Restoring the saved pointer and hover keeps the probing from changing what the game sees next.
  g_ui->m_pointerX = pointerX;
  g_ui->m_pointerY = pointerY;
  g_ui->updateHover();
  return found;
}

bool ChapterTest::clickObject(const char* name, bool right) {
  int x = 0, y = 0;
  if (!namingPoint(name, &x, &y)) {
    // The camera lock set while finding the point is released on failure here and again after the
    // click.
    g_location->m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
    return false;
  }
  moveTo(x, y);
  GameObject* hovered = g_ui->m_hoveredObject == NO_OBJECT ? nullptr : &g_location->slot(g_ui->m_hoveredObject);
  // The click happens only if the hover after the real move still names the object; otherwise
  // false, with no click.
  const bool onIt = hovered && hovered->m_name == name;
  if (onIt) click(x, y, right);
  g_location->m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
  return onIt;
}

bool ChapterTest::openInventory() {
  // The key is queued as a key-down flag; up to 200 frames are then allowed for the panel to open.
  system()->queueFlags(INPUT_KEY_DOWN, UI_KEY_INVENTORY);
  step(16);
  return stepUntil([] { return g_inventory->isOpen() && g_ui->m_mode == UI_MODE_INVENTORY; }, 200);
}

bool ChapterTest::entryPoint(const char* name, int* x, int* y) const {
  // The first slot with that name wins; its centre is the rounded midpoint, so x 100 and width 60
  // give 130.
  for (int i = 0; i < g_inventory->slotCount(); ++i) {
    const InventorySlot& slot = g_inventory->slot(i);
    if (slot.name != name) continue;
    *x = static_cast<int>(std::lround(slot.x + slot.width / 2));
    *y = static_cast<int>(std::lround(slot.y + slot.height / 2));
    return true;
  }
  return false;
}

bool ChapterTest::entryGreyed(const char* name) const {
  for (int i = 0; i < g_inventory->slotCount(); ++i)
    if (g_inventory->slot(i).name == name) return g_inventory->slot(i).greyed;
  // A name not shown reports false, the same as a shown entry that is not greyed.
  return false;
}

bool ChapterTest::clickEntry(const char* name, bool right) {
  int x = 0, y = 0;
  if (!entryPoint(name, &x, &y)) return false;
  click(x, y, right);
  return true;
}

bool ChapterTest::combine(const char* item, const char* target) {
  int x = 0, y = 0;
  if (!clickEntry(item)) return false;
  // The item click must put the interface in held-item mode, or no drop is attempted.
  if (g_ui->m_mode != UI_MODE_ITEM_HELD) return false;
  if (!entryPoint(target, &x, &y)) return false;
  click(x, y);
  return true;
}

bool ChapterTest::useOn(const char* item, const char* object) {
  if (!clickEntry(item)) return false;
  if (g_ui->m_mode != UI_MODE_ITEM_HELD) return false;
  // Out above the panel with the button up: the panel closes and the item is
  // carried into the scene; then over the object and a press there.
  const InventoryPanel& panel = g_inventory->panel();
  // The pointer goes 40 px above the panel's top at its horizontal centre, with up to 50 frames
  // allowed for the carried mode.
  moveTo(static_cast<int>((panel.left + panel.right) / 2), static_cast<int>(panel.top) - 40);
  stepUntil([] { return g_ui->m_mode == UI_MODE_ITEM_CARRIED; }, 50);
  if (g_ui->m_mode != UI_MODE_ITEM_CARRIED) return false;
  int x = 0, y = 0;
  const bool found = namingPoint(object, &x, &y);
  if (found) click(x, y);
  g_location->m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
  return found;
}

std::string ChapterTest::state() const {
  std::string text = "scenes " + std::to_string(g_sceneManager->runnerCount()) + ", mode " +
                     std::to_string(g_ui->m_mode) + ", input " + (g_ui->m_inputOn ? "on" : "off");
  text += ", inventory state " + std::to_string(g_inventory->state());
  text += ", last lines:";
  // Only the last six noted lines are listed, or all of them when fewer were noted.
  for (size_t i = m_order.size() > 6 ? m_order.size() - 6 : 0; i < m_order.size(); ++i) text += " " + m_order[i];
  return text;
}

bool ChapterTest::menuOpen() const {
  // Besides the mode and the open flag, at least one laid-out slot is required.
  return g_ui->m_mode == UI_MODE_SPEECH_MENU && g_inventory->isOpen() && g_inventory->slotCount() > 0;
}

}  // namespace kz8test
