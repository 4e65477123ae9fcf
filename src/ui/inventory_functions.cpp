// The script functions of the speech-subject menus and the carried items. The
// function table has checked each call's count and context before its effect
// runs here. The engine installs them at start-up.
#include <string>

#include "core/log.h"
#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/game_record.h"
#include "world/speech_history.h"

namespace {

constexpr uint8_t GO_ON = 0;
constexpr uint8_t YIELD = 1;

// Scripts run only in a game, which owns the inventory.
Inventory& inventory() {
  if (!g_inventory) kz8_fatal("the carried inventory is asked for outside a game");
  return *g_inventory;
}

std::string playerName() { return g_gameRecord->m_activePlayerName; }

// The first location's init scripts run before the game has made its
// interface, so the effects below that reach it ask whether it is there yet.

uint8_t newCustomSpeechMenu(unsigned argc, int32_t*, const char**) {
  inventory().newSpeechMenu(argc > 0);
  return GO_ON;
}

uint8_t newCustomSpeechMenuWithExit(unsigned argc, int32_t*, const char**) {
  inventory().newSpeechMenu(argc > 0);
  inventory().addExitSubject();
  return GO_ON;
}

// (subject[, most uses]): a text subject, greyed once it has been chosen
// most uses - 1 times on this clicked object by this player.
uint8_t subject(unsigned argc, int32_t* ints, const char** strings) {
  inventory().addSubject(strings[0], false, INV_TYPE_TEXT_SUBJECT);
  if (argc < 2) return GO_ON;
  std::string clicked = g_ui ? g_ui->giveClickedObjectName() : "none";
  std::string key = playerName() + "-" + clicked + "-" + strings[0];
  if (g_speechHistory->has(key) && g_speechHistory->count(key) >= ints[1] - 1)
    inventory().setSubjectGreyed(strings[0], true);
  return GO_ON;
}

// Opens the menu and makes the scene wait for the player's choice; an item on
// the pointer flies back instead and the scene goes on.
uint8_t startCustomSpeechMenu(unsigned, int32_t*, const char**) {
  if (inventory().heldState() == HELD_ON_POINTER) {
    inventory().releaseItem();
    return GO_ON;
  }
  if (g_ui) g_ui->openSpeechMenu();
  g_sceneManager->waitForSpeechMenu();
  inventory().startSpeechMenu();
  return YIELD;
}

uint8_t endSpeechMenu(unsigned, int32_t*, const char**) {
  inventory().endSpeechMenu();
  return GO_ON;
}

uint8_t cullSubject(unsigned, int32_t*, const char** strings) {
  inventory().cullSubject(strings[0]);
  return YIELD;
}

uint8_t unGrey(unsigned, int32_t*, const char** strings) {
  inventory().setSubjectGreyed(strings[0], false);
  return YIELD;
}

uint8_t addAllInvToSpeechMenu(unsigned, int32_t*, const char**) {
  inventory().addCarriedItemsToSpeechMenu();
  return YIELD;
}

uint8_t addExitButton(unsigned, int32_t*, const char**) {
  inventory().addExitSubject();
  return GO_ON;
}

uint8_t addToInv(unsigned, int32_t*, const char** strings) {
  if (!inventory().addItem(strings[0], strings[1], INV_TYPE_OBJECT, false)) return GO_ON;
  if (g_ui) g_ui->pulseInventoryButton();
  inventory().announceItem(strings[1]);
  return GO_ON;
}

uint8_t addPhoneNumber(unsigned, int32_t*, const char** strings) {
  inventory().addItem(strings[0], strings[1], INV_TYPE_PHONE_NUMBER, false);
  if (g_ui) g_ui->pulseInventoryButton();
  return GO_ON;
}

// ([owner,] item): the current player's item when no owner is given.
uint8_t removeFromInv(unsigned argc, int32_t*, const char** strings) {
  if (argc == 1)
    inventory().removeItem(playerName().c_str(), strings[0]);
  else
    inventory().removeItem(strings[0], strings[1]);
  return GO_ON;
}

uint8_t dismissInventory(unsigned, int32_t*, const char**) {
  if (g_ui) g_ui->closeInventory();
  return GO_ON;
}

// Shut at once, and not back after the scene.
uint8_t closeInv(unsigned, int32_t*, const char**) {
  inventory().closeAtOnce();
  if (g_ui) g_ui->cancelInventoryReopen();
  return GO_ON;
}

}  // namespace

void kz8_install_inventory_functions() {
  kz8_set_script_effect("new_custom_speech_menu", newCustomSpeechMenu);
  kz8_set_script_effect("new_custom_speech_menu_with_exit", newCustomSpeechMenuWithExit);
  kz8_set_script_effect("subject", subject);
  kz8_set_script_effect("start_custom_speech_menu", startCustomSpeechMenu);
  kz8_set_script_effect("end_speech_menu", endSpeechMenu);
  kz8_set_script_effect("cull_subject", cullSubject);
  kz8_set_script_effect("un_grey", unGrey);
  kz8_set_script_effect("add_all_inv_to_speech_menu", addAllInvToSpeechMenu);
  kz8_set_script_effect("add_exit_button", addExitButton);
  kz8_set_script_effect("add_to_inv", addToInv);
  kz8_set_script_effect("add_phone_number", addPhoneNumber);
  kz8_set_script_effect("remove_from_inv", removeFromInv);
  kz8_set_script_effect("dismiss_inventory", dismissInventory);
  kz8_set_script_effect("close_inv", closeInv);
}
