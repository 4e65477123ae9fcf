// The developer tool modes (30 to 36): a scale-line editor, a lights view, a
// pointer-only view, a walk-grid editor, a plain tool view and the editors of
// hotspot polygons and walk areas, with the tool screen's four buttons and the
// keys F5 to F11 that enter them when the engine runs with "--dev-tools".
//
// The editors change the current Location in memory: the grid is saved as
// "grid.xml" in the working directory, polygons are drawn as outlines and
// printed as XML to the log. The tools' texts stand right of the buttons.
// No logic step runs while a tool mode lasts (Game::update asks inToolMode).
#include "ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/data_manager.h"
#include "core/folders.h"
#include "core/log.h"
#include "graphics/animation.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "graphics/size_picker.h"
#include "menus/menu_element.h"
#include "menus/menu_screen.h"
#include "script/scene_manager.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"
#include "world/mega.h"

namespace {

// The tool screen's buttons: label, y, value.
struct ToolButtonRow {
  const char* label;
  int y;
  int value;
  // Called with the UI as its data, since buildToolScreen registers each row with this.
  void (*callback)(void*);
};
// The row order is the order of m_toolButtons and must match the ToolButton indices below.
// Y-Lock's value 1 means on, as toolYLockClicked reads 0 as off. The Next label is overwritten
// every scale-editor frame with "n of m".
constexpr ToolButtonRow TOOL_BUTTONS[] = {{"Quit", 10, 0, UI::toolQuitClicked},
                                          {"Save", 60, 0, UI::toolSaveClicked},
                                          {"Y-Lock: On", 110, 1, UI::toolYLockClicked},
                                          {"zzz", 160, 1, UI::toolNextClicked}};
// With the rows' y values the buttons form a column 50 pixels apart from y 10 to y 160 at this x.
constexpr int TOOL_BUTTON_X = 10;
// Indices into m_toolButtons, in TOOL_BUTTONS order.
enum ToolButton { TOOL_QUIT = 0, TOOL_SAVE = 1, TOOL_YLOCK = 2, TOOL_NEXT = 3 };

// Tool mode numbers compared against m_mode by the per-frame and overlay switches and by the key
// bindings.
constexpr int32_t UI_MODE_SCALE_EDITOR = 30;
constexpr int32_t UI_MODE_LIGHTS_VIEW = 31;
constexpr int32_t UI_MODE_GRID_EDITOR = 33;
constexpr int32_t UI_MODE_PLAIN_TOOLS = 34;
constexpr int32_t UI_MODE_HOTSPOT_EDITOR = 35;
constexpr int32_t UI_MODE_WALK_AREA_EDITOR = 36;

// Drawn at the player's feet by the scale editor to show the player's drawn box.
constexpr const char* SCALE_SPRITE = "temp/scale";
constexpr Colour TEXT_COLOUR = {255, 255, 255, 255};
constexpr Colour HANDLE_COLOUR = {255, 255, 0, 255};
// The polygon editors' outlines; the polygon under the pointer in yellow.
constexpr Colour HOTSPOT_POLY_COLOUR = {0, 255, 255, 255};
constexpr Colour WALK_AREA_COLOUR = {0, 255, 0, 255};
constexpr Colour POLY_UNDER_POINTER_COLOUR = {255, 255, 0, 255};
// The tools' texts along the top stand this far right of the tool buttons.
constexpr float TOOL_TEXT_GAP = 20.0f;

// Outlives every UI, so selections and the grid view drag carry over to the next UI;
// toolQuitClicked clears the drag by hand.
UiToolStatics s_statics;

// Zero without a system, so the screen-middle tests then compare against 0.
float logicalWidth() { return g_system ? static_cast<float>(g_system->logicalWidth()) : 0.0f; }
float logicalHeight() { return g_system ? static_cast<float>(g_system->logicalHeight()) : 0.0f; }
float scrollX() { return g_location->m_camera.scrollX(); }
float scrollY() { return g_location->m_camera.scrollY(); }

// Screen pixels of a world point with the camera's scroll.
float screenX(float worldX) { return kz8_world_to_screen_x(worldX) + scrollX(); }
// The inverse of the step functions, which subtract the scroll before kz8_screen_to_world_*;
// overlays use these to place world points on screen.
float screenY(float worldY) { return kz8_world_to_screen_y(worldY) + scrollY(); }

// Idle means play mode, input on and no scene runner, so a tool is never entered in the middle of
// a scene.
bool gameIsIdle(const UI& ui) {
  bool scenes = g_sceneManager->runnerCount() > 0;
  return ui.m_mode == UI_MODE_PLAY && ui.m_inputOn && !scenes;
}

// Null without a player, and also when the player object is not a Mega.
Mega* playerMega() {
  if (!g_location->m_playerFound) return nullptr;
  return dynamic_cast<Mega*>(g_location->givePlayerObject());
}

void drawLine(float x1, float y1, float x2, float y2, Colour colour) {
  // A filled rectangle one pixel past the end point, so only horizontal or vertical one-pixel
  // lines come out; a horizontal line at y fills from (x1, y) to (x2 + 1, y + 1).
  g_system->fillRect(x1, y1, x2 + 1.0f, y2 + 1.0f, colour);
}

void writeText(Font* font, float x, float y, const std::string& text) {
  // Text is silently skipped when no font is available.
  if (font) font->drawText(text.c_str(), x, y, TEXT_COLOUR);
}

// Right of the tool buttons, whose column runs down the left edge from the top.
float toolTextLeft(const UI& ui) {
  // The widest tool button decides the gap: a widest button of 80 gives 10 + 80 + 20 = 110.
  int width = 0;
  for (const MenuButtonTextual* button : ui.m_toolButtons)
    if (button) width = std::max(width, button->getWidth());
  return static_cast<float>(TOOL_BUTTON_X + width) + TOOL_TEXT_GAP;
}

void enterToolMode(UI* ui, int32_t mode);
void leaveToolMode(UI* ui);
void stepScaleDrag(UI* ui);
// True only on the frame of a key-down event for that exact key, so a held key acts once.
bool keyDown(const UI& ui, int32_t key) { return (ui.m_input.flags & INPUT_KEY_DOWN) && ui.m_input.key == key; }
// The press event of this frame, unlike m_leftDown, which is the held state.
bool leftPressed(const UI& ui) { return (ui.m_input.flags & INPUT_LEFT_DOWN) != 0; }

// A new colour on every call, so the scale lines change colour each frame.
Colour randomColour() {
  return Colour{static_cast<uint8_t>(rand() & 255), static_cast<uint8_t>(rand() & 255),
                static_cast<uint8_t>(rand() & 255), 255};
}

}  // namespace

UiToolStatics& kz8_tool_statics() { return s_statics; }

// ---------------------------------------------------------------------------
// The tool screen and its buttons
// ---------------------------------------------------------------------------

void UI::buildToolScreen() {
  // i follows TOOL_BUTTONS, so m_toolButtons[i] is reachable by the ToolButton indices.
  int i = 0;
  for (const ToolButtonRow& row : TOOL_BUTTONS) {
    MenuButtonTextual* button = createMenuButton();
    button->setPosition(TOOL_BUTTON_X, row.y);
    button->label().setText(row.label);
    button->setValue(row.value);
    button->setCallback(row.callback, this);
    m_toolScreen->addElement(button);
    m_toolButtons[i++] = button;
  }
}

// Back to play, with the editors' picks, selections and drags dropped.
void UI::toolQuitClicked(void* data) {
  UI* ui = static_cast<UI*>(data);
  // enable takes m_mode out of the tool range; stepToolMode checks that right after the screen
  // update that ran this callback.
  ui->enable();
  // Every pick is released, or a vertex stays attached when an editor is next entered.
  g_location->releaseWalkAreaVertex();
  for (uint32_t i = 0; i < g_location->objectCount(); ++i) g_location->giveObject(i)->releaseHotspotPolyVertex();
  UiToolState& tool = ui->m_tool;
  tool.scaleDrag = SCALE_DRAG_NONE;
  tool.scaleHandle = SCALE_DRAG_NONE;
  tool.lightDrag = 0;
  tool.overLightHandle = false;
  tool.vertexPicked = false;
  tool.pickedObject = -1;
  tool.polygonSelected = false;
  // The view drag lives in the statics and would otherwise survive into the next grid-editor
  // session.
  s_statics.gridViewDrag = false;
}

void UI::toolSaveClicked(void* data) {
  g_location->m_router.saveGrid();
}

void UI::toolYLockClicked(void* data) {
  MenuButtonTextual* button = static_cast<UI*>(data)->m_toolButtons[TOOL_YLOCK];
  bool on = button->getValue() == 0;
  button->setValue(on ? 1 : 0);
  button->label().setText(on ? "Y-Lock: On" : "Y-Lock: Off");
}

// Next cycles the selected line and forces the scale editor with no drag: with 3 lines the
// selection goes 0, 1, 2, 0; with none it stays 0.
void UI::toolNextClicked(void* data) {
  UI* ui = static_cast<UI*>(data);
  ui->m_mode = UI_MODE_SCALE_EDITOR;
  ui->m_tool.scaleDrag = SCALE_DRAG_NONE;
  int count = g_location->m_scaleCount;
  s_statics.selectedScale = s_statics.selectedScale + 1 < count ? s_statics.selectedScale + 1 : 0;
}

// ---------------------------------------------------------------------------
// Entering and leaving
// ---------------------------------------------------------------------------

void UI::enterScaleEditor() {
  // Re-entering leaves a drag in progress alone.
  if (m_mode == UI_MODE_SCALE_EDITOR) return;
  m_mode = UI_MODE_SCALE_EDITOR;
  m_tool.scaleDrag = SCALE_DRAG_NONE;
}

// The same call enters and leaves, which is why both enterToolMode and leaveToolMode use it.
void UI::toggleGridEditor() {
  if (m_mode == UI_MODE_GRID_EDITOR)
    m_mode = UI_MODE_PLAY;
  else
    m_mode = UI_MODE_GRID_EDITOR;
}

void UI::enterLightsView() {
  m_mode = UI_MODE_LIGHTS_VIEW;
  m_tool.lightDrag = 0;
  // Only Quit stays visible while the lights view is on.
  for (int b : {TOOL_SAVE, TOOL_YLOCK, TOOL_NEXT}) m_toolButtons[b]->setHidden(true);
}

// Each leave moves the selection on: vector 1, vector 2 of a light, then the
// next present light.
void UI::leaveLightsView() {
  m_mode = UI_MODE_PLAY;
  for (int b : {TOOL_SAVE, TOOL_YLOCK, TOOL_NEXT}) m_toolButtons[b]->setHidden(false);
  // The second leave after a toggle moves to the next cast light after the current one, wrapping;
  // e.g. selected 2 with lights 2 and 5 cast goes to 5. If only the current light is cast, the
  // last step lands back on it.
  if (s_statics.nextLightPending) {
    for (int step = 1; step <= MAX_lights && g_location; ++step) {
      int i = (s_statics.selectedLight + step) % MAX_lights;
      if (!g_location->m_lights[i].isCast()) continue;
      s_statics.selectedLight = i;
      break;
    }
    s_statics.lightVector1 = true;
    s_statics.nextLightPending = false;
    return;
  }
  // The first leave flips to the other vector; the move to another light is only armed when some
  // light is cast, so with none cast every leave just flips the vector.
  s_statics.lightVector1 = !s_statics.lightVector1;
  bool anyLight = false;
  for (int i = 0; i < MAX_lights && g_location; ++i) anyLight = anyLight || g_location->m_lights[i].isCast();
  if (anyLight) s_statics.nextLightPending = true;
}

void UI::enterPointerOnlyMode() {
  m_mode = UI_MODE_TOOL_NO_SCREEN;
  for (int b : {TOOL_SAVE, TOOL_YLOCK, TOOL_NEXT}) m_toolButtons[b]->setHidden(true);
}

// F5 to F11 enter a tool from idle play; the key of the current tool leaves
// it. Entering during a scene would freeze it, and leaving would give input
// back in its middle, so the keys wait for the game to be idle. In a tool mode
// every key is the tools'.
bool UI::handleToolKey() {
  // Without the developer tools no key is taken and the caller handles it normally.
  if (!kz8_dev_tools_enabled()) return false;
  const int32_t key = m_input.key;
  struct Binding {
    int32_t key;
    int32_t mode;
  };
  static const Binding BINDINGS[] = {{UI_KEY_F5, UI_MODE_SCALE_EDITOR},    {UI_KEY_F6, UI_MODE_LIGHTS_VIEW},
                                     {UI_KEY_F7, UI_MODE_GRID_EDITOR},     {UI_KEY_F8, UI_MODE_TOOL_NO_SCREEN},
                                     {UI_KEY_F9, UI_MODE_HOTSPOT_EDITOR},  {UI_KEY_F10, UI_MODE_WALK_AREA_EDITOR},
                                     {UI_KEY_F11, UI_MODE_PLAIN_TOOLS}};
  const Binding* binding = nullptr;
  // The bindings' keys are distinct, so at most one matches.
  for (const Binding& b : BINDINGS)
    if (b.key == key) binding = &b;
  // Inside a tool every key is reported as taken; only the current tool's own key leaves it, so
  // switching tools means leaving first.
  if (inToolMode()) {
    if (binding && binding->mode == m_mode) leaveToolMode(this);
    return true;
  }
  // An unbound key or a busy game is left for the normal handling.
  if (!binding || !gameIsIdle(*this)) return false;
  enterToolMode(this, binding->mode);
  return true;
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

void UI::stepToolMode() {
  // The pointer-only view runs no tool screen, so Quit cannot be clicked there and only its key
  // leaves it; pressLatch is not updated either.
  if (m_mode == UI_MODE_TOOL_NO_SCREEN) return;
  m_toolScreen->update(m_dt);
  if (!inToolMode()) return;  // Quit was pressed
  switch (m_mode) {
    case UI_MODE_SCALE_EDITOR:
      stepScaleEditor();
      break;
    case UI_MODE_LIGHTS_VIEW:
      stepLightsView();
      break;
    case UI_MODE_GRID_EDITOR:
      stepGridEditor();
      break;
    case UI_MODE_PLAIN_TOOLS:
      stepPlainToolView();
      break;
    case UI_MODE_HOTSPOT_EDITOR:
      stepHotspotEditor();
      break;
    case UI_MODE_WALK_AREA_EDITOR:
      stepWalkAreaEditor();
      break;
  }
  // Recorded after the step, so next frame's step can tell a fresh press from a held button; the
  // grid editor starts a view drag only on a fresh press.
  m_tool.pressLatch = m_leftDown;
}

// The plain view only turns Save off; it has no overlay.
void UI::stepPlainToolView() { m_toolButtons[TOOL_SAVE]->setEnabled(false); }

// --- Scale-line editor ---------------------------------------------------------

void UI::stepScaleEditor() {
  // The pointer in world units, kept for the drag step and the cursor text.
  m_tool.pointerWorldX = kz8_screen_to_world_x(m_pointerX - scrollX());
  m_tool.pointerWorldY = kz8_screen_to_world_y(m_pointerY - scrollY());
  const int count = g_location->m_scaleCount;
  m_toolButtons[TOOL_SAVE]->setEnabled(false);
  // Next only helps with more than one line; its label reads e.g. "2 of 3".
  m_toolButtons[TOOL_NEXT]->setEnabled(count > 1);
  m_toolButtons[TOOL_NEXT]->label().setText(kz8_format("%d of %d", s_statics.selectedScale + 1, count));
  // No lines means no picking or dragging. A selection left over from a location with more lines
  // is reset to the first.
  if (count <= 0) return;
  if (s_statics.selectedScale >= count) s_statics.selectedScale = 0;
  if (m_tool.scaleDrag == SCALE_DRAG_NONE) {
    pickScaleHandle();
    return;
  }
  stepScaleDrag(this);
}

void UI::pickScaleHandle() {
  // With locked lines no handle is tracked and no drag starts, not even the player drag.
  if (g_location->m_scaleLinesLocked) return;
  const LocationScale& line = g_location->m_scales[s_statics.selectedScale];
  // While the button is up the handle under the pointer is tracked. Line handles need the pointer
  // within 5 pixels of a line and left of x 20; value handles need it within 5 pixels of the
  // screen's middle and 10 of a line. Lines are tested first: with width 800 a pointer at (402, y1
  // + 8) gets SCALE_1.
  if (!m_leftDown) {
    const float y1 = screenY(line.y1), y2 = screenY(line.y2);
    const bool middle = fabsf(m_pointerX - 0.5f * logicalWidth()) <= SCALE_LINE_REACH;
    int32_t handle = SCALE_DRAG_NONE;
    if (fabsf(m_pointerY - y1) <= SCALE_LINE_REACH && m_pointerX < SCALE_LINE_EDGE)
      handle = SCALE_DRAG_LINE_1;
    else if (fabsf(m_pointerY - y2) <= SCALE_LINE_REACH && m_pointerX < SCALE_LINE_EDGE)
      handle = SCALE_DRAG_LINE_2;
    else if (middle && fabsf(m_pointerY - y1) <= SCALE_VALUE_REACH)
      handle = SCALE_DRAG_SCALE_1;
    else if (middle && fabsf(m_pointerY - y2) <= SCALE_VALUE_REACH)
      handle = SCALE_DRAG_SCALE_2;
    m_tool.scaleHandle = handle;
    return;
  }
  // The drag starts only on the press frame, using the handle tracked while the button was up; a
  // press away from every handle drags the player.
  if (!leftPressed(*this)) return;
  m_tool.scaleDrag = m_tool.scaleHandle == SCALE_DRAG_NONE ? SCALE_DRAG_PLAYER : m_tool.scaleHandle;
  // Values are dragged relative to the value at the press, so the drag starts near the current
  // value.
  if (m_tool.scaleDrag == SCALE_DRAG_SCALE_1) m_tool.scaleAtDragStart = line.s1;
  if (m_tool.scaleDrag == SCALE_DRAG_SCALE_2) m_tool.scaleAtDragStart = line.s2;
}

// --- Lights view -------------------------------------------------------------------

// The selected light's handle: its first or second point, world units.
static float* lightHandle(Light& light, bool first) { return first ? &light.m_x : &light.m_x2; }

void UI::stepLightsView() {
  m_tool.pointerWorldX = kz8_screen_to_world_x(m_pointerX - scrollX());
  m_tool.pointerWorldY = kz8_screen_to_world_y(m_pointerY - scrollY());
  const int i = s_statics.selectedLight;
  // The selected light must index m_lights.
  if (!(i < MAX_lights)) kz8_check_failed("i < MAX_lights", __FILE__, __LINE__);
  Light& light = g_location->m_lights[i];
  float* handle = lightHandle(light, s_statics.lightVector1);
  // Not dragging: while the button is up the handle is hovered within 5 pixels (25 squared); a
  // press while it is hovered starts the drag. An uncast light never gets hovered or dragged.
  if (m_tool.lightDrag == 0) {
    if (!light.isCast()) return;
    if (!m_leftDown) {
      float dx = m_pointerX - screenX(handle[0]), dy = m_pointerY - screenY(handle[1]);
      m_tool.overLightHandle = dx * dx + dy * dy < LIGHT_HANDLE_REACH_SQ;
    } else if (leftPressed(*this) && m_tool.overLightHandle) {
      m_tool.lightDrag = 1;
    }
    return;
  }
  // Releasing the button ends the drag.
  if (!m_leftDown) {
    m_tool.lightDrag = 0;
    return;
  }
  int32_t kind = s_statics.lightVector1 ? light.m_firstKind : light.m_secondKind;
  // Only a point vector follows the pointer; a directional one keeps its values, though the drag
  // lasts until release.
  if (kind != LIGHT_POINT) return;
  handle[0] = m_tool.pointerWorldX;
  handle[1] = m_tool.pointerWorldY;
}

// --- Walk-grid editor --------------------------------------------------------------

// The left button paints blocks over the grid and, pressed beside it, drags the
// view; the right button clears blocks.
void UI::stepGridEditor() {
  // Save is offered here, for the router's grid.
  m_toolButtons[TOOL_SAVE]->setEnabled(true);
  m_toolButtons[TOOL_NEXT]->setEnabled(false);
  Router& router = g_location->m_router;
  // A view drag lasts while the button is held: the camera moves by the pointer's travel from
  // where the drag began, measured from the scroll at that moment.
  if (s_statics.gridViewDrag) {
    s_statics.gridViewDrag = m_leftDown;
    if (m_leftDown)
      g_location->m_camera.drag(m_dragScrollStartX, m_pointerX - m_dragPointerStartX, m_dragScrollStartY,
                                m_pointerY - m_dragPointerStartY);
    return;
  }
  // Holding the left button paints every grid cell swept over; off the grid, only a fresh press
  // (see pressLatch) starts a view drag, so sweeping off the grid does not.
  if (m_leftDown) {
    g_location->pickGridCell(m_pointerX, m_pointerY);
    if (router.cursorCell() >= 0) {
      router.setPickedCellBlocked(true);
    } else if (!m_tool.pressLatch) {
      s_statics.gridViewDrag = true;
      m_dragScrollStartX = scrollX();
      m_dragScrollStartY = scrollY();
      m_dragPointerStartX = m_pointerX;
      m_dragPointerStartY = m_pointerY;
    }
  }
  // The right button clears cells; with both held, painting and clearing both run, clearing last.
  if (m_rightDown) {
    g_location->pickGridCell(m_pointerX, m_pointerY);
    if (router.cursorCell() >= 0) router.setPickedCellBlocked(false);
  }
}

// --- Polygon editors ---------------------------------------------------------------

static bool hasHotspotPolys(GameObject* object) { return object->m_live && object->m_hotspotPolyCount > 0; }

void UI::stepHotspotEditor() {
  for (int b : {TOOL_SAVE, TOOL_YLOCK, TOOL_NEXT}) m_toolButtons[b]->setEnabled(false);
  const float x = m_pointerX - scrollX(), y = m_pointerY - scrollY();
  const int count = static_cast<int>(g_location->objectCount());
  // Not holding a vertex: any object whose polygon lies under the pointer marks a selection, and W
  // prints each such polygon. With the left button held, the lowest-index object with a vertex
  // under the pointer is picked.
  if (!m_tool.vertexPicked) {
    m_tool.polygonSelected = false;
    for (int i = 0; i < count; ++i) {
      GameObject* object = g_location->giveObject(i);
      if (!hasHotspotPolys(object) || !object->pickHotspotPoly(x, y)) continue;
      m_tool.polygonSelected = true;
      if (keyDown(*this, UI_KEY_WRITE)) object->printHotspotPoly();
    }
    for (int i = 0; i < count && m_leftDown; ++i) {
      GameObject* object = g_location->giveObject(i);
      if (!hasHotspotPolys(object) || !object->pickHotspotPolyVertex(x, y)) continue;
      m_tool.vertexPicked = true;
      m_tool.pickedObject = i;
      break;
    }
    return;
  }
  // A picked index beyond the current objects drops the pick.
  if (m_tool.pickedObject < 0 || m_tool.pickedObject >= count) {
    m_tool.vertexPicked = false;
    return;
  }
  GameObject* object = g_location->giveObject(m_tool.pickedObject);
  // The vertex follows the pointer before any insert or delete of the same frame.
  if (m_leftDown) object->moveHotspotPolyVertex(x, y);
  if (keyDown(*this, UI_KEY_INSERT)) object->insertHotspotPolyVertex();
  // Deleting also releases the pick, since the picked vertex is gone.
  if (keyDown(*this, UI_KEY_DELETE)) {
    object->deleteHotspotPolyVertex();
    object->releaseHotspotPolyVertex();
    m_tool.vertexPicked = false;
    return;
  }
  // Releasing the button ends the edit.
  if (!m_leftDown) {
    object->releaseHotspotPolyVertex();
    m_tool.vertexPicked = false;
  }
}

void UI::stepWalkAreaEditor() {
  for (int b : {TOOL_SAVE, TOOL_YLOCK, TOOL_NEXT}) m_toolButtons[b]->setEnabled(false);
  const float x = m_pointerX - scrollX(), y = m_pointerY - scrollY();
  // The walk-area editor follows the same pick, move, insert, delete and release order as the
  // hotspot editor, on the location's walk areas.
  if (!m_tool.vertexPicked) {
    m_tool.polygonSelected = g_location->pickWalkArea(x, y);
    if (m_tool.polygonSelected && keyDown(*this, UI_KEY_WRITE)) g_location->printWalkArea();
    if (m_leftDown) m_tool.vertexPicked = g_location->pickWalkAreaVertex(x, y);
    return;
  }
  if (m_leftDown) g_location->moveWalkAreaVertex(x, y);
  if (keyDown(*this, UI_KEY_INSERT)) g_location->insertWalkAreaVertex();
  if (keyDown(*this, UI_KEY_DELETE)) {
    g_location->deleteWalkAreaVertex();
    g_location->releaseWalkAreaVertex();
    m_tool.vertexPicked = false;
    return;
  }
  if (!m_leftDown) {
    g_location->releaseWalkAreaVertex();
    m_tool.vertexPicked = false;
  }
}

// ---------------------------------------------------------------------------
// Overlays
// ---------------------------------------------------------------------------

void UI::drawToolOverlay(float dt) {
  // The plain tool view and the tool screen itself draw no overlay here.
  switch (m_mode) {
    case UI_MODE_SCALE_EDITOR:
      drawScaleEditor();
      break;
    case UI_MODE_LIGHTS_VIEW:
      drawLightsView();
      break;
    case UI_MODE_TOOL_NO_SCREEN:
      drawPointerOnly();
      break;
    case UI_MODE_GRID_EDITOR:
      drawGridEditor();
      break;
    case UI_MODE_HOTSPOT_EDITOR:
      drawHotspotEditor();
      break;
    case UI_MODE_WALK_AREA_EDITOR:
      drawWalkAreaEditor();
      break;
  }
}

void UI::drawScaleEditor() {
  Font* font = SizePicker::debugFont();
  const float width = logicalWidth();
  const int count = g_location->m_scaleCount;
  // The selection may exceed a new location's lines until the step resets it, hence both checks.
  if (count > 0 && s_statics.selectedScale < count) {
    const LocationScale& line = g_location->m_scales[s_statics.selectedScale];
    const float y1 = screenY(line.y1), y2 = screenY(line.y2);
    // Two lines across the screen at the selected line's heights and a vertical one at the middle
    // between them, where the value handles are taken.
    drawLine(0.0f, y1, width, y1, randomColour());
    drawLine(0.0f, y2, width, y2, randomColour());
    drawLine(0.5f * width, y1, 0.5f * width, y2, randomColour());
    writeText(font, 25.0f, y1 - 20.0f, kz8_format("y1 = %.0f s1 = %.3f", line.y1, line.s1));
    writeText(font, 25.0f, y2 - 20.0f, kz8_format("y2 = %.0f s2 = %.3f", line.y2, line.s2));
  }
  // The player and cursor texts stack upward from 100 pixels above the bottom edge.
  const float left = toolTextLeft(*this), top = logicalHeight() - 100.0f;
  // Lines of several characters may lie at the same heights: the name tells
  // which one "n of m" has selected.
  if (count > 0 && s_statics.selectedScale < count) {
    const std::string& id = g_location->m_scales[s_statics.selectedScale].id;
    writeText(font, left, 10.0f, kz8_format("Scale line \"%s\"", id.c_str()));
  }
  // Explains why no handle reacts.
  if (g_location->m_scaleLinesLocked) writeText(font, left, 30.0f, "SCALED IS LOCKED in location XML");
  writeText(font, left, top + 40.0f,
            kz8_format("Cursor: %d, %d (MASTER)", static_cast<int>(m_tool.pointerWorldX),
                       static_cast<int>(m_tool.pointerWorldY)));
  Mega* player = playerMega();
  // Without a player only the line and cursor texts are shown.
  if (!player) return;
  const float feetX = screenX(player->m_feet.x), feetY = screenY(player->m_feet.y);
  writeText(font, left, top, kz8_format("Player scale: %.3f", player->m_scale));
  writeText(font, left, top + 20.0f,
            kz8_format("Feet: %d, %d (MASTER)", static_cast<int>(player->m_feet.x), static_cast<int>(player->m_feet.y)));
  Animation* sprite = g_resourceCaches ? g_resourceCaches->getAnimation(SCALE_SPRITE, 0) : nullptr;
  if (!sprite) return;
  const int w = sprite->frameWidth(sprite->currentFrame()), h = sprite->frameHeight(sprite->currentFrame());
  // The sprite is centred horizontally over the feet with its bottom on them: feet at (300, 400)
  // and a 40x60 frame give a top-left of (280, 340) before conversion.
  sprite->setPosition(kz8_screen_to_world_x(feetX - 0.5f * w), kz8_screen_to_world_y(feetY - h));
  sprite->setColour(255, 255, 255, 255);
  sprite->draw();
  writeText(font, left, top + 60.0f,
            kz8_format("Draw: %d, %d [%dx%d] (MASTER)", static_cast<int>(kz8_screen_to_world_x(feetX - 0.5f * w)),
                       static_cast<int>(kz8_screen_to_world_y(feetY - h)), w, h));
}

void UI::drawLightsView() {
  const int i = s_statics.selectedLight;
  if (!(i < MAX_lights)) kz8_check_failed("i < MAX_lights", __FILE__, __LINE__);
  Light& light = g_location->m_lights[i];
  const bool first = s_statics.lightVector1;
  const float* handle = lightHandle(light, first);
  const int vector = first ? 1 : 2;
  const int32_t kind = first ? light.m_firstKind : light.m_secondKind;
  // Point vectors show whole world coordinates, directional ones two decimals.
  std::string text = kind == LIGHT_POINT
                         ? kz8_format("Light %d - Vector %d = Point (%d, %d)", i, vector, static_cast<int>(handle[0]),
                                      static_cast<int>(handle[1]))
                         : kz8_format("Light %d - Vector %d = Directional (%.02f, %.02f)", i, vector, handle[0],
                                      handle[1]);
  writeText(SizePicker::debugLargeFont(), toolTextLeft(*this), 10.0f, text);
  // An uncast light gets its text but no handle.
  if (!light.isCast()) return;
  const float x = screenX(handle[0]), y = screenY(handle[1]);
  // Red while hovered or dragged, else yellow; the square is 10 pixels wide around the handle.
  Colour colour = m_tool.overLightHandle || m_tool.lightDrag ? Colour{255, 0, 0, 255} : HANDLE_COLOUR;
  g_system->fillRect(x - 5.0f, y - 5.0f, x + 5.0f, y + 5.0f, colour);
}

void UI::drawPointerOnly() {
  Animation* pointer = g_resourceCaches->getAnimation(DataManager::uiPath("pointer").c_str(), 0);
  if (!pointer) return;
  pointer->setFrame(0);
  // Placed at the raw input coordinates, always frame 0 and fully opaque.
  pointer->setPosition(kz8_screen_to_world_x(static_cast<float>(m_input.mouseX)),
                       kz8_screen_to_world_y(static_cast<float>(m_input.mouseY)));
  pointer->setColour(255, 255, 255, 255);
  pointer->draw();
}

// Location::drawGrid puts the camera's layer-0 projection around the router's
// drawing, which leaves the projection to its caller.
void UI::drawGridEditor() { g_location->drawGrid(); }

// The polygons of the objects the editor can pick (live ones with polygons).
void UI::drawHotspotEditor() {
  writeText(SizePicker::debugFont(), toolTextLeft(*this), 10.0f, "W to save, I to insert, D to delete");
  for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
    GameObject* object = g_location->giveObject(static_cast<int>(i));
    if (hasHotspotPolys(object))
      object->drawHotspotPolys(scrollX(), scrollY(), HOTSPOT_POLY_COLOUR, POLY_UNDER_POINTER_COLOUR);
  }
}

void UI::drawWalkAreaEditor() {
  writeText(SizePicker::debugFont(), toolTextLeft(*this), 10.0f, "W to save, I to insert, D to delete");
  g_location->drawWalkAreas(WALK_AREA_COLOUR, POLY_UNDER_POINTER_COLOUR);
}

// ---------------------------------------------------------------------------
// Helpers that act on the record
// ---------------------------------------------------------------------------

namespace {

void showToolButtons(UI* ui) {
  for (int b : {TOOL_SAVE, TOOL_YLOCK, TOOL_NEXT}) ui->m_toolButtons[b]->setHidden(false);
}

// The lights view and the pointer-only view hide the other buttons themselves; every other tool
// shows them. handleToolKey calls this only outside a tool mode, so the grid toggle always enters.
void enterToolMode(UI* ui, int32_t mode) {
  switch (mode) {
    case UI_MODE_LIGHTS_VIEW:
      ui->enterLightsView();
      return;
    case UI_MODE_TOOL_NO_SCREEN:
      ui->enterPointerOnlyMode();
      return;
    case UI_MODE_SCALE_EDITOR:
      showToolButtons(ui);
      ui->enterScaleEditor();
      return;
    case UI_MODE_GRID_EDITOR:
      showToolButtons(ui);
      ui->toggleGridEditor();
      return;
    default:
      showToolButtons(ui);
      ui->m_mode = mode;
  }
}

// Leaving the lights view moves its selection on; any other tool but the grid goes back to play
// through enable. The buttons are shown again in every case.
void leaveToolMode(UI* ui) {
  if (ui->m_mode == UI_MODE_LIGHTS_VIEW) {
    ui->leaveLightsView();
  } else if (ui->m_mode == UI_MODE_GRID_EDITOR) {
    ui->toggleGridEditor();
  } else {
    ui->enable();
  }
  showToolButtons(ui);
}

void stepScaleDrag(UI* ui) {
  UiToolState& tool = ui->m_tool;
  LocationScale& line = g_location->m_scales[s_statics.selectedScale];
  // Scale shifts by the pointer's distance from the screen's middle: width 800 and pointer x 900
  // give +0.1. The press was within 5 pixels of the middle, so the value starts within 0.005 of
  // its old one.
  const float shift = (ui->m_pointerX - 0.5f * logicalWidth()) * SCALE_DRAG_RATE;
  switch (tool.scaleDrag) {
    case SCALE_DRAG_LINE_1:
      // A dragged line sits at the pointer's world height and its x goes to 0.
      line.x1 = 0.0f;
      line.y1 = tool.pointerWorldY;
      break;
    case SCALE_DRAG_LINE_2:
      line.x2 = 0.0f;
      line.y2 = tool.pointerWorldY;
      break;
    case SCALE_DRAG_SCALE_1:
      line.s1 = tool.scaleAtDragStart + shift;
      break;
    case SCALE_DRAG_SCALE_2:
      line.s2 = tool.scaleAtDragStart + shift;
      break;
  }
  // Scales are refitted after each line or value change while the drag lasts.
  if (tool.scaleDrag != SCALE_DRAG_PLAYER) g_location->fitScales();
  // The drag lasts while the button is held; on release a player drag places the player at the
  // pointer, and the drag ends.
  if (ui->m_leftDown) return;
  if (tool.scaleDrag == SCALE_DRAG_PLAYER) {
    if (Mega* player = playerMega()) player->placeAtMouse(ui->m_pointerX - scrollX(), ui->m_pointerY - scrollY());
  }
  tool.scaleDrag = SCALE_DRAG_NONE;
}

}  // namespace
