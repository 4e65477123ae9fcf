// The interface's answers to the script interpreter (see ui_script_host.h).
#include "ui/ui_script_host.h"

#include "script/scene_manager.h"
#include "ui/ui.h"

int UiScriptHost::uiMode() { return g_ui ? g_ui->m_mode : UI_MODE_PLAY; }

bool UiScriptHost::uiInputOn() { return g_ui && g_ui->m_inputOn; }

bool UiScriptHost::hasHoveredObject() { return g_ui && g_ui->m_hoveredObject != NO_OBJECT; }

bool UiScriptHost::isLiftedObjectNamed(const char* name) { return g_ui && g_ui->isLiftedObjectNamed(name); }

bool UiScriptHost::isSecondaryObjectNamed(const char* name) { return g_ui && g_ui->isSecondaryObjectNamed(name); }

void UiScriptHost::mouseWorldPosition(float* x, float* y) {
  if (g_ui) {
    g_ui->mouseWorldPosition(x, y);
  } else {
    *x = 0.0f;
    *y = 0.0f;
  }
}

int UiScriptHost::sceneRunnerCount() { return kz8_scene_runner_count(); }
