// The HUD buttons of the in-game interface: which of them may be pressed, the
// inventory button's picture and pulse, and what the buttons do (see ui.h).
#include "core/data_manager.h"
#include "core/mode_stack.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "menus/menu_screen.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/game_record.h"
#include "world/location.h"
#include "world/player_history.h"

namespace {

Animation* buttonAnimation(const UI_BUTTON* button) {
  if (!button || button->imageName().empty() || !g_resourceCaches) return nullptr;
  return g_resourceCaches->getAnimation(ResourceKey(DataManager::MENU_FOLDER, button->imageName().c_str()), 0);
}

}  // namespace

// The HUD screen's frame, whose buttons fire on a release; true when a button
// left the game mode (the interface then gives input back and stops).
bool UI::updateHud() {
  m_hudScreen->update(m_dt);
  if (g_modeStack && g_modeStack->topMode() == MODE_GAME) return false;
  enable();
  return true;
}

void UI::refreshButtons() {
  int32_t filter = g_gameRecord->m_buttonFilter;
  m_inventoryButton->setEnabled(!(filter & BUTTON_FILTER_NO_INVENTORY));
  bool backShown = g_location->m_backButtonShown;
  m_locationBackButton->setEnabled(backShown);
  m_locationBackButton->setHidden(!backShown);
}

void UI::updateInventoryButton() { m_inventoryButton->setImages(inventoryButtonName(), std::string()); }

void UI::showBackButton() {
  g_location->m_backButtonShown = true;
  m_locationBackButton->setHidden(false);
  m_locationBackButton->setEnabled(true);
}

void UI::hideBackButton() {
  g_location->m_backButtonShown = false;
  m_locationBackButton->setHidden(true);
  m_locationBackButton->setEnabled(false);
}

void UI::pulseInventoryButton() {
  m_inventoryButton->m_state = UI_BUTTON_PULSE;
  m_inventoryButton->m_pulseCycles = 0;
  m_inventoryButton->m_pulsePhase = 0.0f;
}

void UI::disableBackButton() {
  m_backButton->setEnabled(false);
  m_backButton->m_dim = false;
}

const char* UI::inventoryButtonName() {
  const bool zarin = g_gameRecord->m_activePlayerName == "zarin";
  return zarin ? "button_zarin_inventory" : "button_tamsel_inventory";
}

int UI::buttonImageWidth(const UI_BUTTON* button) {
  Animation* anim = buttonAnimation(button);
  return anim ? anim->frameWidth(button->getFrame()) : 0;
}

int UI::buttonImageHeight(const UI_BUTTON* button) {
  Animation* anim = buttonAnimation(button);
  return anim ? anim->frameHeight(button->getFrame()) : 0;
}

// ---------------------------------------------------------------------------
// Button callbacks
// ---------------------------------------------------------------------------

void UI::backButtonClicked(void* hudScreen) {
  if (g_inventory->m_exitFlag) g_playerHistory->addEvent(UIM_BACK_BUTTON);
}

void UI::inventoryButtonClicked(void* ui) {
  static_cast<UI*>(ui)->m_hudTookPress = true;
  static_cast<UI*>(ui)->openInventory();
  g_playerHistory->addEvent(UIM_START_INV);
}

void UI::locationBackButtonClicked(void* data) {
  UI* ui = static_cast<UI*>(data);
  g_sceneManager->addScene(g_location->m_backButtonScript, false);
  g_playerHistory->addEvent(UIM_BACK_BUTTON);
  // The release that fired the button also ends the press: it is no click.
  ui->m_pressTimer = 0.0f;
  ui->m_hudTookPress = true;
}
