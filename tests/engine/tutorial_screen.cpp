/*
 * Reads what the tutorial shows for the tests that play it: the text elements on its screen, the
 * texts that text keys resolve to, whether a disabled button remains among those elements, the
 * scripts' step, and whether the open inventory can take clicks.
 */
#include "engine/tutorial_screen.h"

#include "core/text_table.h"
#include "menus/menu_element.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/ui.h"

namespace kz8test {

std::vector<std::string> tutorialLines() {
  std::vector<std::string> lines;
  if (!g_ui) return lines;
  // Only MenuText elements become lines, so a Continue button among the tutorial elements never
  // appears in the result.
  for (MenuElement* element : g_ui->m_tutorialElements)
    if (auto* text = dynamic_cast<MenuText*>(element)) lines.push_back(text->getText());
  return lines;
}

std::vector<std::string> textsOf(std::initializer_list<const char*> keys) {
  std::vector<std::string> texts;
  for (const char* key : keys) texts.push_back(TextTable::get(key));
  return texts;
}

bool greyedContinueShows() {
  if (!g_ui) return false;
  for (const MenuElement* element : g_ui->m_tutorialElements)
    if (dynamic_cast<const MenuButton*>(element) && !element->isEnabled()) return true;
  return false;
}

int tutStep() { return g_globalVars->getGVar("tut_step"); }

bool inventoryReady() {
  // Reads g_ui and g_inventory without checking them, so a game interface must exist.
  return g_ui->m_mode == UI_MODE_INVENTORY && g_inventory->isOpen() && g_sceneManager->runnerCount() == 0;
}

}  // namespace kz8test
