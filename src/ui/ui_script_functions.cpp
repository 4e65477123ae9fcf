// The script functions that only switch the in-game interface: input off, the
// HUD buttons and their filter, the inventory cue, the clicked object, the
// telescope view and the screen capture. The function table has checked the
// counts and the context before an effect runs. The engine installs them at start-up.
#include "core/hash.h"
#include "script/script_error.h"
#include "script/script_functions.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"

namespace {

// The interface is made at the game's first location change, after that
// location's init scripts have run: until then g_ui is null and the effects
// that reach it do nothing.

GameObject* findObject(const char* name, const char* function) {
  GameObject* object = g_location->findObjectByHash(kz8_hash(name));
  if (!object) scriptError("can't find object [%s] in #%s\n", name, function);
  return object;
}

// () takes input away now; (object) when the object's queue reaches it.
uint8_t uiOff(unsigned argc, int32_t* ints, const char** strings) {
  if (argc == 0) {
    if (g_ui) g_ui->disable();
    return 0;
  }
  scriptTrace("#ui-off %s", strings[0]);
  findObject(strings[0], "ui-off")->pushAction(ACTION_INPUT_OFF);
  return 0;
}

uint8_t hideUiButton(unsigned argc, int32_t* ints, const char** strings) {
  g_gameRecord->m_buttonFilter = ints[0];
  return 0;
}

uint8_t allowInvCue(unsigned argc, int32_t* ints, const char** strings) {
  if (g_ui) g_ui->allowInventoryCue();
  return 0;
}

uint8_t addBackButton(unsigned argc, int32_t* ints, const char** strings) {
  if (g_ui) g_ui->showBackButton();
  return 0;
}

uint8_t removeBackButton(unsigned argc, int32_t* ints, const char** strings) {
  if (g_ui) g_ui->hideBackButton();
  return 0;
}

uint8_t setInteractObject(unsigned argc, int32_t* ints, const char** strings) {
  if (g_ui) g_ui->setClickedObject(strings[0]);
  return 0;
}

uint8_t startTelescopeMode(unsigned argc, int32_t* ints, const char** strings) {
  if (argc == 1) findObject(strings[0], "start_telescope_mode")->m_telescopeView = true;
  g_gameRecord->m_telescopeMode = true;
  return 0;
}

// The game's next drawn frame is captured and thrown away.
uint8_t takePostcard(unsigned argc, int32_t* ints, const char** strings) {
  if (g_ui) g_ui->requestScreenshot();
  return 0;
}

}  // namespace

void kz8_install_ui_script_functions() {
  kz8_set_script_effect("ui_off", uiOff);
  kz8_set_script_effect("hide_ui_button", hideUiButton);
  kz8_set_script_effect("allow_inv_cue", allowInvCue);
  kz8_set_script_effect("add_back_button", addBackButton);
  kz8_set_script_effect("remove_back_button", removeBackButton);
  kz8_set_script_effect("set_interact_object", setInteractObject);
  kz8_set_script_effect("start_telescope_mode", startTelescopeMode);
  kz8_set_script_effect("take_postcard", takePostcard);
  // "ui_on" (input comes back when the scene ends) and "stop_walk_hands" do
  // nothing: the table's own defaults.
}
