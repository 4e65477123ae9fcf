// The interface's answers to the script interpreter (see ui_script_host.h).
#include "ui/ui_script_host.h"

#include "core/log.h"
#include "ui/inventory.h"
#include "ui/ui.h"

// Without an interface the mode reads as play, so a location's init scripts see plain play rather
// than a stale mode.
int UiScriptHost::uiMode() { return g_ui ? g_ui->m_mode : UI_MODE_PLAY; }

// Input reads as off until the interface exists; both the pointer and the flag must be there for
// true.
bool UiScriptHost::uiInputOn() { return g_ui && g_ui->m_inputOn; }

bool UiScriptHost::hasHoveredObject() { return g_ui && g_ui->m_hoveredObject != NO_OBJECT; }

bool UiScriptHost::isLiftedObjectNamed(const char* name) { return g_ui && g_ui->isLiftedObjectNamed(name); }

bool UiScriptHost::isSecondaryObjectNamed(const char* name) { return g_ui && g_ui->isSecondaryObjectNamed(name); }

// Both outputs are always written: without an interface the pointer is reported at world (0, 0).
void UiScriptHost::mouseWorldPosition(float* x, float* y) {
  if (g_ui) {
    g_ui->mouseWorldPosition(x, y);
  } else {
    *x = 0.0f;
    *y = 0.0f;
  }
}

namespace {

// Every carried-item and speech-menu answer below goes through here; unlike the interface answers
// above, which fall back to defaults, a missing inventory ends the process.
Inventory& carried() {
  if (!g_inventory) kz8_fatal("script host: the inventory is not available");
  return *g_inventory;
}

}  // namespace

bool UiScriptHost::isChosenSubject(const char* subject) { return carried().isChosenSubject(subject); }
void UiScriptHost::setSubjectHandled() { carried().m_subjectHandled = true; }
bool UiScriptHost::subjectHandled() { return carried().m_subjectHandled; }
bool UiScriptHost::isSelectedItem(const char* item) { return carried().isSelectedItem(item); }
bool UiScriptHost::playerHolds(const char* item) { return carried().playerHolds(item); }
void UiScriptHost::requireSubjects() { carried().requireSubjects(); }
bool UiScriptHost::hasSubjectsLeft() { return carried().hasSubjectsLeft(); }
bool UiScriptHost::hasLoopSubjectsLeft() { return carried().hasLoopSubjectsLeft(); }
void UiScriptHost::runSpeechItemMissing() { carried().runSpeechItemMissing(); }
void UiScriptHost::lowerSpeechMenuLevel() { carried().lowerLevel(); }
bool UiScriptHost::speechMenuExited() { return carried().m_backChosen; }
// True whenever the inventory's matched flag is clear, so it is the exact negation of that flag.
bool UiScriptHost::noSubjectMatched() { return !carried().m_subjectMatched; }
