// Wiring of the in-game interface (see ui_install.h).
#include "ui/ui_install.h"

#include "script/scene_manager.h"
#include "ui/ui.h"
#include "ui/ui_script_host.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/game_seams.h"
#include "world/location.h"
#include "world/location_functions.h"
#include "world/object_functions.h"
#include "world/object_seams.h"

namespace {

// The interface's host also answers whether the tutorial runs: its lines are
// written however a scene calls "voiceover_wait".
class GameScriptHost : public UiScriptHost {
 public:
  bool tutorialMode() override { return g_gameRecord && g_gameRecord->m_tutorialMode; }
};

GameScriptHost s_host;

template <void (UI::*OPERATION)()>
void onUI() {
  if (g_ui) (g_ui->*OPERATION)();
}

bool liftDrag(int slot, LiftDrag* drag) {
  if (!g_ui || !g_ui->isLiftedObject(slot)) return false;
  g_ui->fillLiftDrag(drag);
  return true;
}

float tutorialTextBottom() { return g_ui ? g_ui->tutorialTextBottom() : 0.0f; }

void addTutorialLine(const char* key) {
  if (g_ui) g_ui->addTutorialLine(key);
}

// The location draws the interface with the frame time the interface was
// updated with in the same frame.
void render() {
  if (g_ui) renderUI(g_ui, g_ui->m_dt);
}

// --- The script functions' questions ---

bool mouseWorldPosition(WorldPoint* point) {
  if (!g_ui) return false;
  g_ui->mouseWorldPosition(&point->x, &point->y);
  return true;
}

GameObject* clickedObject() { return g_ui && g_location ? g_location->giveObject(g_ui->m_clickedObject) : nullptr; }

bool reopenInventory() { return g_ui && g_ui->m_reopenInventory; }

// Asked by the drop scenes, which may run after the release has ended the drag:
// the index holds whatever the mode.
int32_t liftedObjectOf(LiftDrag* drag) {
  if (!g_ui) return NO_OBJECT;
  g_ui->fillLiftDrag(drag);
  return g_ui->m_liftedObject;
}

void fillGameSeams() {
  UiSeam& ui = kz8_game_seams().ui;
  ui.requestAutosave = onUI<&UI::requestAutosave>;
  ui.clearReopenInventory = onUI<&UI::cancelInventoryReopen>;
  ui.liftDrag = liftDrag;
  ui.releaseLiftedObject = onUI<&UI::releaseLiftedObject>;
  ui.tutorialTextBottom = tutorialTextBottom;
  ui.addTutorialLine = addTutorialLine;
  ui.render = render;
}

void fillObjectSeams() {
  ObjectSeams& objects = kz8_object_seams();
  objects.disableUi = onUI<&UI::disable>;
  objects.clearCameraDragPoint = onUI<&UI::clearCameraDragPoint>;
}

void fillFunctionSeams() {
  ObjectFunctionUiSeams& objects = kz8_object_function_ui_seams();
  objects.mouseWorldPosition = mouseWorldPosition;
  objects.clickedObject = clickedObject;
  objects.updateInventoryButton = onUI<&UI::updateInventoryButton>;
  LocationUiSeam& location = kz8_location_ui_seam();
  location.reopenInventory = reopenInventory;
  location.dropLiftedObject = onUI<&UI::dropLiftedObject>;
  location.liftedObject = liftedObjectOf;
}

void fillSceneNotices() {
  SceneNotifySeams& notices = kz8_scene_notify_seams();
  notices.sceneFinished = onUI<&UI::sceneFinished>;
  notices.hintChanged = onUI<&UI::hintChanged>;
}

}  // namespace

void kz8_install_ui() {
  fillGameSeams();
  fillObjectSeams();
  fillFunctionSeams();
  fillSceneNotices();
  kz8_set_script_host(&s_host);
  kz8_install_ui_script_functions();
  kz8_install_ui_speech();
  kz8_install_ui_inventory();
  kz8_install_ui_puzzles();
  kz8_install_ui_tutorial();
}
