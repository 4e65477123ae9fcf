// What a click on an object starts: the player stops, the scripts are looked
// up by name along the verb's chain and the first found starts as a scene (the
// globals script's fallback when none is). Also the lift-drag of objects with a
// lift hotspot and the questions scripts ask about clicked and lifted objects
// (see ui.h).
#include <cmath>
#include <cstring>

#include "audio/audio_manager.h"
#include "core/log.h"
#include "core/truncate.h"
#include "graphics/screen_transform.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "ui/ui_rules.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"
#include "world/player_history.h"
#include "world/speech_history.h"

namespace {

constexpr const char* DROPPED_PREFIX = "dropped_";
constexpr const char* GENERIC_DROP = "generic-drop";

const std::string& scriptNameOf(const GameObject& object, int verb) {
  switch (verb) {
    case UI_VERB_ACTION:
      return object.m_clickScriptName;
    case UI_VERB_LOOK:
      return object.m_lookScriptName;
    case UI_VERB_CARRY:
      return object.m_carryScriptName;
    default:
      return object.m_liftDropScriptName;
  }
}

const ScriptContext& boundScriptOf(const GameObject& object, int verb) {
  switch (verb) {
    case UI_VERB_ACTION:
      return object.m_clickScript;
    case UI_VERB_LOOK:
      return object.m_lookScript;
    case UI_VERB_CARRY:
      return object.m_carryScript;
    default:
      return object.m_liftDropScript;
  }
}

void playInterfaceSound(const char* name) {
  g_audioManager->playSfx(name, UI_SFX_CHANNEL, UI_INTERACT_VOLUME, false);
}

bool startScene(const ScriptContext& context, bool global) {
  return g_sceneManager->addScene(context, global);
}

}  // namespace

// ---------------------------------------------------------------------------
// Interaction
// ---------------------------------------------------------------------------

void UI::interact(int verb) {
  m_clickedObject = m_hoveredObject;
  GameObject* object = giveClickedObject();
  if (g_sceneManager->isObjectInScene(object->m_name.c_str()))
    kz8_fatal(kz8_format("clicked on %s but this object is in another scene!?", object->m_name.c_str()));

  // Whatever the player was doing before is over.
  g_inventory->clearSpeechMenus();
  KessaScript* globals = g_gameRecord->globalsScript();
  KessaScript* local = g_location->scriptEngine();
  globals->setLoopDepth(0);
  local->setLoopDepth(0);
  disableButtons();
  g_speechHistory->discardPending();
  g_location->m_camera.stopDrag();
  if (g_location->m_playerFound) stopPlayer(g_location->givePlayerObject(), true);

  const std::string& player = g_gameRecord->m_activePlayerName;
  const std::string item = g_inventory->heldItemName();
  if (verb == UI_VERB_CARRY) {
    g_playerHistory->addCarry(m_clickedObject, item.c_str());
    playInterfaceSound(UI_SOUND_ITEM_USED);
  } else {
    playInterfaceSound(UI_SOUND_INTERACT);
  }

  GameObject* lifted = liftedObject();
  LookupChain chain = kz8_ui_lookup_chain(verb, player, object->m_name, scriptNameOf(*object, verb), item,
                                          lifted ? lifted->m_name : std::string());
  ScriptContext found;
  for (const ScriptLookup& step : chain.steps) {
    found = step.bound ? boundScriptOf(*object, verb) : local->getScript(step.name.c_str());
    if (!found.isEmpty()) break;
  }

  // Looks and actions are counted for the scripts, answered or not; the count
  // stands once the scene takes the game over.
  if (verb == UI_VERB_ACTION || verb == UI_VERB_LOOK) {
    bool action = verb == UI_VERB_ACTION;
    g_playerHistory->addObjectEvent(action ? UIM_ACTION : UIM_LOOK, m_clickedObject);
    std::string key =
        std::string(action ? "action-" : "look-") + player + "-" + object->m_name + "-" + g_location->name();
    g_speechHistory->queueCount(key, action ? "click_count" : "look_count");
  }

  if (!found.isEmpty()) {
    startScene(found, false);
    return;
  }
  // The globals script holds a fallback for every chain and every player.
  ScriptContext scriptContext = globals->getScript(chain.fallback.c_str());
  KZ8_CHECK(!scriptContext.isEmpty());
  startScene(scriptContext, true);
}

// ---------------------------------------------------------------------------
// Clicked and secondary objects
// ---------------------------------------------------------------------------

GameObject* UI::giveClickedObject() {
  GameObject* object = g_location->giveObject(m_clickedObject);
  if (!object) kz8_fatal("UI::giveClickedObject says no object selected");
  return object;
}

const char* UI::giveClickedObjectName() {
  GameObject* object = g_location->giveObject(m_clickedObject);
  return object ? object->m_name.c_str() : "none";
}

void UI::setClickedObject(const char* name) {
  for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
    if (g_location->giveObject(static_cast<int>(i))->m_name == name) {
      m_clickedObject = static_cast<int32_t>(i);
      return;
    }
  }
  kz8_fatal(kz8_format("setClickedObject(%s) can't find", name));
}

void UI::mouseWorldPosition(float* x, float* y) const {
  float px = m_pointerX, py = m_pointerY;
  g_location->m_camera.screenToWorld(px, py);
  px -= g_location->m_camera.scrollX();
  py -= g_location->m_camera.scrollY();
  *x = (px - g_screenOffsetX) / g_screenScaleX;
  *y = (py - g_screenOffsetY) / g_screenScaleY;
}

// ---------------------------------------------------------------------------
// Lift-drag
// ---------------------------------------------------------------------------

// The lifted object may have gone (a zone drop releases it as NO_OBJECT): only
// a slot below the object count is one, which giveObject checks.
GameObject* UI::liftedObject() const { return g_location->giveObject(m_liftedObject); }

bool UI::isLiftedObject(int index) const {
  return (m_mode == UI_MODE_LIFT_DRAG || m_mode == UI_MODE_LIFT_RELEASE) && liftedObject() && m_liftedObject == index;
}

// The pointer, the point it grips the object by (the pointer less the scroll
// when the lift began) and the pointer's displacement on the lift-snap grid.
void UI::fillLiftDrag(LiftDrag* drag) const {
  drag->pointerX = m_pointerX;
  drag->pointerY = m_pointerY;
  drag->offsetX = m_liftPointerX;
  drag->offsetY = m_liftPointerY;
  drag->snapX = liftSnapX();
  drag->snapY = liftSnapY();
}

InterfaceState UI::state() const {
  InterfaceState state;
  state.exists = true;
  state.mode = m_mode;
  state.inputOn = m_inputOn;
  state.hoveredObject = m_hoveredObject;
  state.clickedObject = m_clickedObject;
  state.secondaryObject = m_secondaryObject;
  state.liftedObject = m_liftedObject;
  state.liftDragging = m_mode == UI_MODE_LIFT_DRAG || m_mode == UI_MODE_LIFT_RELEASE;
  mouseWorldPosition(&state.pointerWorldX, &state.pointerWorldY);
  state.reopenInventory = m_reopenInventory;
  state.tutorialTextBottom = tutorialTextBottom();
  return state;
}

// A location without "lift-snap" has a step of 0, which every lift formula
// divides by: it counts as one screen pixel.
float UI::liftSnapStep() const {
  float s = g_location->m_liftSnap * g_screenScaleX + g_screenOffsetX;
  return s > 0.0f ? s : 1.0f;
}

void UI::startLiftDrag(int object) {
  m_mode = UI_MODE_LIFT_DRAG;
  m_liftedObject = object;
  m_hoveredObject = NO_OBJECT;
  float s = liftSnapStep();
  const Camera& camera = g_location->m_camera;
  m_liftStartX = std::trunc(m_pointerX / s) * s - camera.scrollX();
  m_liftStartY = std::trunc(m_pointerY / s) * s - camera.scrollY();
  m_liftPointerX = m_pointerX - camera.scrollX();
  m_liftPointerY = m_pointerY - camera.scrollY();
  // Its logic script starts again from the top.
  if (GameObject* lifted = liftedObject()) lifted->m_logicScript.pc = 0;
}

float UI::liftSnapX() const {
  float s = liftSnapStep();
  return std::trunc(m_pointerX / s) * s - g_location->m_camera.scrollX() - m_liftStartX;
}

float UI::liftSnapY() const {
  float s = liftSnapStep();
  return std::trunc(m_pointerY / s) * s - g_location->m_camera.scrollY() - m_liftStartY;
}

// The press that ends a lift-drag: on an object, the lift chain; elsewhere the
// location's drop scripts. A drop that starts a scene takes input away.
void UI::dropOnPress() {
  if (m_hoveredObject != NO_OBJECT) {
    interact(UI_VERB_LIFT);
    m_inputOn = false;
    return;
  }
  GameObject* lifted = liftedObject();
  KessaScript* local = g_location->scriptEngine();
  std::string dropped = DROPPED_PREFIX + (lifted ? lifted->m_name : std::string());
  ScriptContext drop = local->getScript(dropped.c_str());
  if (drop.isEmpty()) drop = local->getScript(GENERIC_DROP);
  if (drop.isEmpty()) return;
  startScene(drop, false);
  m_inputOn = false;
}

// "lift_drop": the lifted object moves to where it was dropped, unless the
// pointer is in the bottom band of one snap step.
void UI::dropLiftedObject() {
  GameObject* object = liftedObject();
  if (!object) return;
  float s = liftSnapStep();
  if (m_pointerY >= g_system->logicalHeight() - s) return;
  object->m_positionOffset.x += (liftSnapX() - g_screenOffsetX) / g_screenScaleX;
  object->m_positionOffset.y += (liftSnapY() - g_screenOffsetY) / g_screenScaleY;
  object->updateAutoAnchors();
}
