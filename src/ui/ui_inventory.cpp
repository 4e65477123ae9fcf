// The inventory's and the speech menu's UI modes (8 to 19): opening and
// closing the carried items, examining, the phone contacts, picking up,
// combining, carrying an item into the scene and choosing a subject.
#include <string>

#include "audio/audio_manager.h"
#include "core/log.h"
#include "menus/menu_screen.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"
#include "world/player_history.h"

namespace {

constexpr const char* SOUND_INSPECT = "UI_item_inventory_inspect";
constexpr const char* SOUND_MENU_CLICK = "UI_menu_click";
constexpr const char* SOUND_COMBINE_SUCCESS = "UI_item_combine_success";
constexpr const char* SOUND_COMBINE_FAIL = "UI_item_combine_fail";
constexpr const char* SOUND_DROP = "UI_item_inventory_drop";
constexpr float MENU_CLICK_VOLUME = 0.025f;
constexpr float ITEM_VOLUME = 0.05f;
constexpr float COMBINE_FAIL_VOLUME = 0.1f;
constexpr const char* MISSING_LOOKAT = "missing_lookat";
constexpr const char* MAP_CLOSEUP = "scene_00_map_velmo_closeup";
constexpr int32_t STAND_WITH_RESET = 1;

void playSound(const char* name, float volume) {
  g_audioManager->playSfx(name, UI_SFX_CHANNEL, volume, false);
}

void addHistory(int32_t type) {
  g_playerHistory->addEvent(type);
}

void closeBoth() {
  g_inventory->close();
  g_systemMenu->close();
}

// The player stops before an examine or combine scene.
void resetPlayer() {
  if (!g_location->m_playerFound) return;
  GameObject* player = g_location->givePlayerObject();
  player->resetActions();
  player->pushAction(ACTION_STAND);
  player->nextAction();
}

// A globals-script scene by name; false when the script has none.
bool startGlobalScene(const std::string& name) {
  KessaScript* globals = g_gameRecord->globalsScript();
  if (!globals->hasScript(name.c_str())) return false;
  return g_sceneManager->addScene(globals->getScript(name.c_str()), true);
}

const std::string& playerName() { return g_gameRecord->m_activePlayerName; }

void stepOpenInventory(UI& ui, Inventory& inventory);
void examineTouched(UI& ui, Inventory& inventory);
void stepItemHeld(UI& ui, Inventory& inventory);
void combineTouched(UI& ui, Inventory& inventory);
void stepItemCarried(UI& ui, Inventory& inventory);
void stepSpeechMenu(UI& ui, Inventory& inventory);

}  // namespace

// ---------------------------------------------------------------------------
// The mode steps
// ---------------------------------------------------------------------------

void UI::stepInventoryMode() {
  Inventory& inventory = *g_inventory;
  switch (m_mode) {
    case UI_MODE_INVENTORY_OPENING:
      stepRings();
      if (inventory.isOpen() && !m_leftDown)
        m_mode = UI_MODE_INVENTORY;
      else if (inventory.isClosed())
        m_mode = UI_MODE_WAIT_RELEASE;
      break;
    case UI_MODE_INVENTORY:
      stepOpenInventory(*this, inventory);
      break;
    case UI_MODE_INVENTORY_RELEASE:
      stepRings();
      if (!m_leftDown && !m_rightDown && m_inputOn) {
        m_mode = UI_MODE_INVENTORY;
        m_pressTimer = 0.0f;
      }
      break;
    case UI_MODE_ITEM_PICKED:
      if (!m_leftDown) m_mode = UI_MODE_ITEM_HELD;
      m_pressTimer += m_dt;
      if (m_pressTimer > UI_CLICK_SECONDS) {
        m_mode = UI_MODE_INVENTORY_RELEASE;
        inventory.clearHeld();
      }
      break;
    case UI_MODE_ITEM_HELD:
      stepItemHeld(*this, inventory);
      break;
    case UI_MODE_ITEM_CARRIED:
      stepItemCarried(*this, inventory);
      break;
    case UI_MODE_SPEECH_MENU_OPENING:
      if (!m_leftDown) m_mode = UI_MODE_SPEECH_MENU;
      break;
    default:
      stepSpeechMenu(*this, inventory);
      break;
  }
}

namespace {

// Mode 9: examine, the phone contacts, picking up, closing.
void stepOpenInventory(UI& ui, Inventory& inventory) {
  ui.stepRings();
  if (!ui.m_inputOn) return;
  if (inventory.isClosed()) ui.m_mode = UI_MODE_WAIT_RELEASE;
  // The modern layout shows the system menu beside the items.
  ui.systemMenuClick();
  bool phoneView = inventory.visualType() == MENU_PHONE;
  if (inventory.hitTest(ui.m_pointerX, ui.m_pointerY)) {
    if (ui.rightDownOrTapped() || (ui.leftDownOrTapped() && phoneView)) {
      examineTouched(ui, inventory);
    } else if (ui.leftDownOrTapped() && inventory.touchedIsPhone()) {
      if (inventory.visualType() == MENU_SPEECH || inventory.isSelectedGreyed()) return;
      playSound(SOUND_MENU_CLICK, MENU_CLICK_VOLUME);
      inventory.setVisualType(MENU_PHONE);
      ui.m_mode = UI_MODE_INVENTORY_RELEASE;
    } else if (ui.leftDownOrTapped()) {
      ui.m_mode = UI_MODE_ITEM_PICKED;
      inventory.pickUp(ui.m_pointerX, ui.m_pointerY);
    }
    return;
  }
  if (ui.m_classicInventory && !inventory.panelContains(ui.m_pointerX, ui.m_pointerY)) ui.closeInventory();
  if (ui.leftDownOrTapped() || ui.rightDownOrTapped()) {
    ui.closeInventory();
    playSound(UI_SOUND_INTERACT, UI_INTERACT_VOLUME);
  }
}

// The touched item's "<item>_examine", else "missing_lookat". When neither
// exists no scene takes over, so input stays on and the inventory stays open.
void examineTouched(UI& ui, Inventory& inventory) {
  playSound(SOUND_INSPECT, ITEM_VOLUME);
  std::string name = inventory.touchedName() + "_examine";
  resetPlayer();
  bool started = startGlobalScene(name) || startGlobalScene(MISSING_LOOKAT);
  g_playerHistory->addInventoryLook(inventory.touchedName().c_str());
  ui.m_mode = UI_MODE_INVENTORY_RELEASE;
  if (!started) return;
  ui.disable();
  if (inventory.visualType() != MENU_PHONE) ui.reopenInventoryAfterScene();
  closeBoth();
}

// Mode 15: the held item over the inventory; dropped back, combined, or
// carried out of the panel.
void stepItemHeld(UI& ui, Inventory& inventory) {
  ui.stepRings();
  auto leaveWhenOutside = [&] {
    if (inventory.panelContains(ui.m_pointerX, ui.m_pointerY)) return;
    ui.m_mode = UI_MODE_ITEM_CARRIED;
    inventory.dismiss();
    g_systemMenu->close();
  };
  if (!ui.leftDownOrTapped()) {
    leaveWhenOutside();
    return;
  }
  if (!inventory.hitTest(ui.m_pointerX, ui.m_pointerY)) {
    playSound(SOUND_DROP, ITEM_VOLUME);
    inventory.releaseItem();
    ui.m_mode = UI_MODE_INVENTORY_RELEASE;
    leaveWhenOutside();
    return;
  }
  combineTouched(ui, inventory);
}

// The item under the pointer first: B + "_" + A + "_combine" for A held on B,
// else "missing_combine_" + player. Without any script the inventory goes on.
void combineTouched(UI& ui, Inventory& inventory) {
  std::string name = inventory.touchedName() + "_" + inventory.heldItemName() + "_combine";
  resetPlayer();
  bool started = false;
  if (startGlobalScene(name)) {
    started = true;
    playSound(SOUND_COMBINE_SUCCESS, ITEM_VOLUME);
  } else {
    started = startGlobalScene("missing_combine_" + playerName());
    playSound(SOUND_COMBINE_FAIL, COMBINE_FAIL_VOLUME);
  }
  if (started) {
    ui.disable();
    closeBoth();
  }
  ui.m_mode = UI_MODE_INVENTORY_RELEASE;
  inventory.releaseItem();
  if (started) ui.reopenInventoryAfterScene();
  g_playerHistory->addCombine(inventory.touchedName().c_str(), inventory.heldItemName().c_str());
}

// Mode 16: the next left press uses the item on the hovered object, or puts
// it back.
void stepItemCarried(UI& ui, Inventory& inventory) {
  ui.updateHover();
  if (!ui.leftDownOrTapped()) return;
  if (ui.m_hoveredObject == NO_OBJECT)
    playSound(SOUND_DROP, ITEM_VOLUME);
  else
    ui.interact(UI_VERB_CARRY);
  ui.m_mode = UI_MODE_WAIT_RELEASE;
  inventory.releaseItem();
}

// Mode 19: a subject chosen resumes the scene that waits for the menu.
void stepSpeechMenu(UI& ui, Inventory& inventory) {
  ui.m_hudScreen->update(ui.m_dt);
  ui.stepRings();
  if (inventory.isClosed()) {
    ui.m_mode = UI_MODE_WAIT_RELEASE;
    return;
  }
  if (inventory.visualType() != MENU_SPEECH) return;
  bool touched = inventory.hitTestSubject(ui.m_pointerX, ui.m_pointerY);
  if (!touched || !ui.leftDownOrTapped()) return;
  playSound(SOUND_MENU_CLICK, MENU_CLICK_VOLUME);
  inventory.greyChosenSubject();
  ui.disable();
  ui.disableBackButton();
  inventory.close();
  ui.m_mode = UI_MODE_WAIT_RELEASE;
  g_sceneManager->resumeSpeechMenuRunner();
  if (inventory.touchedName() == BACK_SUBJECT) {
    inventory.endSpeechMenu();
    inventory.m_backChosen = true;
    addHistory(UIM_SPEECH_EXIT);
  } else {
    g_playerHistory->addSpeechChoice(inventory.touchedName().c_str());
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

// From the HUD button, the "i" key and the classic bottom band. A scene that
// holds the player ends, and the player stands.
void UI::openInventory() {
  g_inventory->clearSpeechMenus();
  m_mode = UI_MODE_INVENTORY_OPENING;
  g_inventory->openCarried();
  m_pressTimer = 0.0f;
  m_hoveredObject = NO_OBJECT;
  m_locationBackButton->setEnabled(false);
  m_inventoryButton->m_state = UI_BUTTON_OPENING;
  m_inventoryButton->setEnabled(false);
  if (!g_location->m_playerFound) return;
  GameObject* player = g_location->givePlayerObject();
  if (!g_sceneManager->isObjectInScene(player->m_name.c_str())) return;
  g_sceneManager->killScenesWithObject(player->m_name.c_str());
  player->pushAction(ACTION_RESET_TO_STAND);
  player->addIntArg(STAND_WITH_RESET);
}

void UI::closeInventory() {
  m_inventoryButton->m_state = UI_BUTTON_CLOSING;
  closeBoth();
  m_mode = UI_MODE_WAIT_RELEASE;
}

// A scene that opened the inventory (open or opening) keeps it as it left it.
void UI::reopenInventories() {
  if (g_inventory->isOpen() || g_inventory->state() == INV_OPENING) return;
  g_inventory->reopen();
  if (!kz8_classic_inventory()) g_systemMenu->open(MENU_LIST);
}

// Input comes back for the choice; the menu's mode waits for the release.
void UI::openSpeechMenu() {
  m_mode = UI_MODE_SPEECH_MENU_OPENING;
  m_inputOn = true;
}

void UI::allowInventoryCue() {
  m_inventoryCueAllowed = true;
  m_inventoryButton->setEnabled(true);
}

bool UI::hintsAvailable() const {
  if (g_location->name() == MAP_CLOSEUP) return false;
  return m_hintsOn;
}
