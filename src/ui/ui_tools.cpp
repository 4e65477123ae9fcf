// The developer tool modes (30 to 36) and their screen.
#include "ui/ui.h"

#include "core/log.h"
#include "ui/ui_install.h"
#include "ui/ui_seams.h"
#include "world/game.h"
#include "menus/menu_element.h"
#include "menus/menu_screen.h"

namespace {

// The tool screen's buttons: label, y, value.
struct ToolButtonRow {
  const char* label;
  int y;
  int value;
};
constexpr ToolButtonRow TOOL_BUTTONS[] = {{"Quit", 10, 0}, {"Save", 60, 0}, {"Y-Lock: On", 110, 1}, {"zzz", 160, 1}};
constexpr int TOOL_BUTTON_X = 10;

}  // namespace

// The developer tools' buttons; what they do arrives with the tools.
void UI::buildToolScreen() {
  int i = 0;
  for (const ToolButtonRow& row : TOOL_BUTTONS) {
    MenuButtonTextual* button = createMenuButton();
    button->setPosition(TOOL_BUTTON_X, row.y);
    button->label().setText(row.label);
    button->setValue(row.value);
    m_toolScreen->addElement(button);
    m_toolButtons[i++] = button;
  }
}

// The developer tools' own steps arrive with the tools.
void UI::stepToolMode() {
  if (m_mode != UI_MODE_TOOL_NO_SCREEN) m_toolScreen->update(m_dt);
}


// A key of the developer tools; true when it was taken.
bool UI::handleToolKey() { return false; }

// The tools' overlays over the location, before the tool screen.
void UI::drawToolOverlay(float dt) {}
