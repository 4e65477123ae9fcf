// Drawing the in-game interface over the location: hotspot rings, the HUD and
// tutorial screens, the hover label and the other floating labels, and last the
// pointer, whose picture says what a click will do (see ui.h).
#include <algorithm>

#include "core/data_manager.h"
#include "core/text_table.h"
#include "graphics/animation.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "graphics/size_picker.h"
#include "menus/menu_screen.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "ui/ui_rules.h"
#include "world/game_object.h"
#include "world/location.h"

namespace {

// The ring and pointer frames step twelve times a second; stepRingAnimation reloads its timer with
// this value once the timer runs out.
constexpr float RING_FRAME_SECONDS = 1.0f / 12.0f;
// The cursor's alpha moves by 8 per rendered frame, whether it rises or sinks.
constexpr int32_t CURSOR_ALPHA_STEP = 8;
// Sinking stops once alpha is no longer above 64. From 255 it goes 247, 239 and so on to 71 and
// then 63, where it stays.
constexpr int32_t CURSOR_ALPHA_FLOOR = 64;
// Hover labels follow the pointer, so this offset puts the object's name 40 pixels above it.
constexpr float HOVER_LABEL_Y = -40.0f;
constexpr float CARRY_LABEL_X = 30.0f;
constexpr int LABEL_EDGE_MARGIN = 5;
// At 60 frames a second a label loses about 53 alpha per frame: 255, 201, 147, 94, 40, then below
// zero, so it is gone on the fifth frame it is not set again.
constexpr float LABEL_FADE_PER_SECOND = 3200.0f;

Animation* uiAnimation(const char* name) {
  // Before the resource caches exist, every lookup gives null, and renderUI then draws nothing.
  if (!g_resourceCaches) return nullptr;
  return g_resourceCaches->getAnimation(ResourceKey(DataManager::UI_FOLDER, name), 0);
}

// Clamps to a colour byte, so -13 becomes 0 and 300 becomes 255.
uint8_t byteOf(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Draws an animation's current frame with its frame centre on the screen point
// (x, y), or with its drawing position there.
void drawAt(Animation* anim, float x, float y, bool centred, int32_t alpha) {
  // The frame's offset plus half its size, times the scale, is taken off the point. For example,
  // offset 10, width 40 and scale 2 move x left by 60.
  if (centred) {
    int frame = anim->currentFrame();
    float scale = anim->scale();
    x -= (anim->frameXOffset(frame) + 0.5f * anim->frameWidth(frame)) * scale;
    y -= (anim->frameYOffset(frame) + 0.5f * anim->frameHeight(frame)) * scale;
  }
  anim->setPosition(kz8_screen_to_world_x(x), kz8_screen_to_world_y(y));
  anim->setColour(255, 255, 255, byteOf(alpha));
  anim->draw();
}

// These are the modes in which no hover label is set. The last test takes every mode whose value
// lies from ITEM_PICKED to ITEM_HELD, so it depends on the order of those constants.
bool isLabelFreeMode(int32_t mode) {
  switch (mode) {
    case UI_MODE_INVENTORY_OPENING:
    case UI_MODE_INVENTORY:
    case UI_MODE_INVENTORY_RELEASE:
    case UI_MODE_SPEECH_MENU:
    case UI_MODE_SYSTEM_MENU:
      return true;
    default:
      return mode >= UI_MODE_ITEM_PICKED && mode <= UI_MODE_ITEM_HELD;
  }
}

void stepRingAnimation(UI* ui, float dt) {
  // The timer is reset and not carried over, so a long frame still advances only one step. The
  // cursor frame is not wrapped here; drawPointer wraps it.
  ui->m_ringFrameTimer -= dt;
  if (ui->m_ringFrameTimer > 0.0f) return;
  ui->m_ringFrameTimer = RING_FRAME_SECONDS;
  ++ui->m_cursorFrame;
  if (++ui->m_ringFrame >= ui->m_ringFrameCount) ui->m_ringFrame = 0;
}

void drawRings(UI* ui, Animation* rings) {
  if (!ui->m_showRings) return;
  const Camera& camera = g_location->m_camera;
  for (int i = 0; i < ui->m_ringCount && i < MAX_HOTSPOT_RINGS; ++i) {
    const HotspotRing& ring = ui->m_rings[i];
    // A polygon hit has phase 1. A point gets phase 0 only when it lies within 1/255 of the ring
    // range. Near rings are skipped as well.
    if (ring.phase == 0 || ring.secret || ring.near) continue;
    // Scroll is added back before the camera maps the point to the screen. Alpha 255 - phase fades
    // rings with distance: phase 127 draws at 128.
    float x = ring.x + camera.scrollX(), y = ring.y + camera.scrollY();
    camera.worldToScreen(x, y);
    rings->setFrame(ui->m_ringFrame);
    drawAt(rings, x, y, true, 255 - ring.phase);
  }
}

// The state is gathered here and kz8_ui_pointer decides. A touchedLabel of 1 asks the inventory to
// show its touched label, and 2 asks the system menu. Both are drawn later in renderUI.
PointerChoice choosePointer(UI* ui) {
  PointerState state;
  state.mode = ui->m_mode;
  state.inputOn = ui->m_inputOn;
  state.fading = g_screenEffects && g_screenEffects->inEffect();
  state.hovered = ui->m_hoveredObject != NO_OBJECT;
  state.hoveredType = ui->m_hoveredType;
  state.hoveredIsClicked = ui->m_hoveredObject == ui->m_clickedObject;
  // The inventory hit test is run only in the two item modes; otherwise the field keeps its
  // default.
  if (state.mode == UI_MODE_ITEM_PICKED || state.mode == UI_MODE_ITEM_HELD)
    state.itemUnderPointer = g_inventory->hitTest(ui->m_pointerX, ui->m_pointerY);
  state.inventoryTouching = g_inventory->touching();
  state.systemMenuTouching = g_systemMenu->touching();
  PointerChoice choice = kz8_ui_pointer(state);
  if (choice.touchedLabel == 1 && g_inventory) g_inventory->showTouchedLabel(true);
  if (choice.touchedLabel == 2 && g_systemMenu) g_systemMenu->showTouchedLabel(false);
  return choice;
}

void stepCursorAlpha(UI* ui, const PointerChoice& choice) {
  if (choice.alphaStep == POINTER_ALPHA_RISE) {
    ui->m_cursorAlpha = std::min(ui->m_cursorAlpha + CURSOR_ALPHA_STEP, 255);
  } else if (choice.alphaStep == POINTER_ALPHA_SINK && ui->m_cursorAlpha > CURSOR_ALPHA_FLOOR) {
    ui->m_cursorAlpha -= CURSOR_ALPHA_STEP;
  }
  // With input on, the alpha rises even after a sink. While fading with input on, 200 becomes 192
  // and then 200 again, so the value holds.
  if (ui->m_inputOn) ui->m_cursorAlpha = std::min(ui->m_cursorAlpha + CURSOR_ALPHA_STEP, 255);
}

// The hovered object's name above the pointer.
void setHoverLabel(UI* ui) {
  // The label is set again each frame while the hover lasts, so it stays at full alpha. After the
  // hover ends it fades out under drawLabels.
  if (isLabelFreeMode(ui->m_mode) || ui->m_hoveredObject == NO_OBJECT) return;
  GameObject* object = g_location->giveObject(ui->m_hoveredObject);
  if (!object || ui->m_hoveredType == HOTSPOT_TYPE_SECRET || object->m_hotspotType == HOTSPOT_TYPE_LIFT) return;
  if (ui->m_mode == UI_MODE_LIFT_DRAG && ui->m_hoveredObject == ui->m_clickedObject) return;
  // A key without a text gives an empty label, not the table's "Line not found!".
  std::string text = TextTable::has(object->m_labelKey.c_str()) ? TextTable::get(object->m_labelKey.c_str()) : "";
  float x = 0.0f;
  if (ui->m_mode == UI_MODE_ITEM_CARRIED) {
    // When an item is carried, the name reads " + name" and moves 30 pixels right.
    text = " + " + text;
    x = CARRY_LABEL_X;
  }
  // The key is the hovered object's index, so moving to another object adds a second label while
  // the old one fades.
  ui->setLabel(text, x, HOVER_LABEL_Y, ui->m_hoveredObject, true);
}

void drawPointer(UI* ui, const PointerChoice& choice, Animation* sprite) {
  if (choice.animated) {
    // Taking the max with 1 avoids a modulo by zero. With 6 frames, a counter of 13 becomes frame
    // 1 and is stored back, which keeps the counter small.
    int count = std::max(sprite->frameCount(), 1);
    ui->m_cursorFrame %= count;
    sprite->setFrame(ui->m_cursorFrame);
  } else {
    sprite->setFrame(0);
  }
  // The pointer is drawn at the raw mouse input, not at m_pointerX/Y.
  drawAt(sprite, static_cast<float>(ui->m_input.mouseX), static_cast<float>(ui->m_input.mouseY), choice.centred,
         ui->m_cursorAlpha);
}

}  // namespace

// ---------------------------------------------------------------------------
// renderUI
// ---------------------------------------------------------------------------

void renderUI(UI* ui, float dt) {
  Animation* rings = uiAnimation("hotspot");
  if (!ui || !rings) return;

  // In tool mode, rings, labels, the HUD and menus are all skipped. Only the tool's screen and an
  // uncentred, full-alpha pointer are drawn, or just the overlay in the no-screen mode.
  if (ui->inToolMode()) {
    ui->drawToolOverlay(dt);
    if (ui->m_mode == UI_MODE_TOOL_NO_SCREEN) return;
    ui->m_toolScreen->render(dt);
    if (Animation* pointer = uiAnimation("pointer")) {
      pointer->setFrame(0);
      drawAt(pointer, static_cast<float>(ui->m_input.mouseX), static_cast<float>(ui->m_input.mouseY), false, 255);
    }
    return;
  }

  stepRingAnimation(ui, dt);
  drawRings(ui, rings);
  // The pointer is chosen before the inventory and system menu render, so a touched label it
  // requests shows in this same frame.
  PointerChoice choice = choosePointer(ui);
  stepCursorAlpha(ui, choice);
  // The announcement shows in play mode with input on, or at any time once allowInventoryCue has
  // set the flag.
  bool announce = (ui->m_mode == UI_MODE_PLAY && ui->m_inputOn) || ui->m_inventoryCueAllowed;
  if (announce)
    g_inventory->renderAnnouncement(static_cast<float>(ui->m_inventoryButton->getX()),
                                    static_cast<float>(ui->m_inventoryButton->getY()));
  ui->m_hudScreen->render(dt);
  ui->m_tutorialScreen->render(dt);
  setHoverLabel(ui);
  g_inventory->render();
  g_systemMenu->render();
  ui->drawLabels(dt);

  Animation* sprite = uiAnimation(choice.sprite);
  // A missing pointer sprite also skips the router's debug drawing.
  if (!sprite) return;
  drawPointer(ui, choice, sprite);
  g_location->m_router.renderDebug();
}

// ---------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------

void UI::setLabel(const std::string& text, float x, float y, int32_t key, bool followsPointer) {
  // A label is found by its key. An existing label gets new text, a new position and full alpha,
  // but keeps the followsPointer value it was first given.
  for (UILabel& label : m_labels) {
    if (label.key != key) continue;
    label.text = text;
    label.x = x;
    label.y = y;
    label.alpha = 255;
    return;
  }
  m_labels.push_back({text, x, y, 255, key, followsPointer});
}

// Labels fade unless they are set again each frame; one that has faded out
// goes, and the ones after it wait a frame.
void UI::drawLabels(float dt) {
  Font* font = SizePicker::labelFont();
  int width = g_system ? g_system->logicalWidth() : 0;
  for (const UILabel& label : m_labels) {
    // Without a font nothing is drawn, but the labels still fade below.
    if (!font) break;
    float x = label.x, y = label.y;
    if (label.followsPointer) {
      x += m_pointerX;
      y += m_pointerY;
    }
    int textWidth = font->textWidth(label.text.c_str());
    int left = static_cast<int>(x);
    // Only the right edge is clamped. With width 640, x 600 and text 80 wide, 640 < 685, so left
    // becomes 555.
    if (width < left + textWidth + LABEL_EDGE_MARGIN) left = width - textWidth - LABEL_EDGE_MARGIN;
    font->drawText(label.text.c_str(), static_cast<float>(left), y, Colour{255, 255, 255, byteOf(label.alpha)});
  }
  for (size_t i = 0; i < m_labels.size(); ++i) {
    // The loss is truncated to an int each frame.
    m_labels[i].alpha = static_cast<int32_t>(m_labels[i].alpha - LABEL_FADE_PER_SECOND * dt);
    if (m_labels[i].alpha < 0) {
      m_labels.erase(m_labels.begin() + static_cast<long>(i));
      break;
    }
  }
}
