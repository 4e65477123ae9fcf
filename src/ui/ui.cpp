// The in-game interface's record, input and mode machine (see ui.h).
#include "ui/ui.h"

#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/log.h"
#include "core/mode_stack.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "menus/game_services.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "ui/inventory.h"
#include "ui/ui_button.h"
#include "world/game_record.h"
#include "world/speech_history.h"

UI* g_ui = nullptr;

namespace {

constexpr float MODE_FADE_SECONDS = 0.5f;
constexpr const char* POST_TUTORIAL_FUNCTION = "post_tutorial_ui_mode_pop";

int logicalWidth() { return g_system ? g_system->logicalWidth() : 0; }
int logicalHeight() { return g_system ? g_system->logicalHeight() : 0; }

bool topModeIsGame() { return g_modeStack && g_modeStack->topMode() == MODE_GAME; }

int32_t buttonFilter() { return g_gameRecord->m_buttonFilter; }

// The ring picture must exist; its name lives as long as the process, as the
// cache may hold on to it.
Animation* hotspotAnimation() {
  static const std::string s_name = DataManager::uiPath("hotspot");
  return g_resourceCaches ? g_resourceCaches->getAnimation(s_name.c_str(), 0) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------

UI::UI() {
  // 1. The ring table: secret until a hover fills it.
  for (HotspotRing& ring : m_rings) ring = HotspotRing();

  // 2.
  Animation* rings = hotspotAnimation();
  if (!rings) kz8_fatal("Couldn't load UI graphics");
  m_ringFrameCount = rings->frameCount();
  m_ringFrame = 0;

  // 3. Settings are read once: the options menus make a new interface after a change.
  m_classicInventory = g_configManager->hasKey("classic_inv");
  m_classicSpeech = g_configManager->hasKey("classic_speech");
  m_hintsOn = !g_configManager->hasKey("hints_off");
  m_noSpeechTimeout = g_configManager->hasKey("no_speech_timeout");
  m_cursorAlpha = 255;

  // 4 to 9.
  m_hudScreen = new MenuScreen();
  m_toolScreen = new MenuScreen();
  m_tutorialScreen = new MenuScreen();
  buildHud();
  buildToolScreen();

  // 10.
  enable();
  m_showRings = false;
  m_ringRange = UI_RING_RANGE * logicalWidth();
  m_ringRangeSq = m_ringRange * m_ringRange;
  m_lastFloorTargetX = 0.0f;
  m_lastFloorTargetY = 0.0f;
  m_autosaveCountdown = 0.0f;
  m_screenshotRequest = false;
}

void UI::buildHud() {
  int width = logicalWidth(), height = logicalHeight();

  m_backButton = new UI_BUTTON("button_back");
  m_backButton->setPosition(width / 2 - buttonImageWidth(m_backButton) / 2, height - buttonImageHeight(m_backButton));
  m_backButton->setCallback(backButtonClicked, m_hudScreen);
  m_backButton->setEnabled(false);
  m_backButtonHeight = buttonImageHeight(m_backButton);

  m_inventoryButton = new UI_BUTTON(inventoryButtonName());
  m_inventoryButton->setPosition(10, height - buttonImageHeight(m_inventoryButton));
  m_inventoryButton->setCallback(inventoryButtonClicked, this);

  m_locationBackButton = new UI_BUTTON("button_back");
  int w = buttonImageWidth(m_locationBackButton), h = buttonImageHeight(m_locationBackButton);
  if (m_classicInventory)
    m_locationBackButton->setPosition(width - w, height - h);
  else
    m_locationBackButton->setPosition(static_cast<int>(width - 1.2f * w), static_cast<int>(height - 1.1f * h));
  m_locationBackButton->setCallback(locationBackButtonClicked, this);
  // The classic layout opens the inventory from the bottom band instead.
  if (m_classicInventory) m_inventoryButton->setHidden(true);

  m_hudScreen->addElement(m_backButton);
  m_hudScreen->addElement(m_inventoryButton);
  m_hudScreen->addElement(m_locationBackButton);
}

// The tool screen goes with the others: the interface is made again by every
// options change and every tutorial location.
UI::~UI() {
  delete m_hudScreen;
  delete m_tutorialScreen;
  delete m_toolScreen;
  m_labels.clear();
  m_speakerName.clear();
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

void UI::update(float dt) {
  m_dt = dt;
  const bool held = inputHeldForFadeIn();
  if (held)
    readPointerOnly();
  else
    readInput();
  // The rings keep fading while scripts play.
  if (!m_inputOn || held) stepRings();
  m_inventoryButton->animate(dt, true);
  m_locationBackButton->animate(dt, true);
  m_backButton->animate(dt, true);
  // No mode steps on a held frame: the HUD's and the tutorial's buttons read
  // the platform's input themselves.
  if (!held) stepMode();
}

bool UI::inputHeldForFadeIn() {
  if (m_heldForFadeIn && !(g_screenEffects && g_screenEffects->inEffect())) m_heldForFadeIn = false;
  return m_heldForFadeIn;
}

// The frame's pointer, without its buttons and keys.
void UI::readPointerOnly() {
  m_input = g_system->input();
  m_input.flags &= INPUT_MOUSE_MOVED;
  m_input.key = 0;
  m_leftDown = false;
  m_rightDown = false;
  m_pointerX = static_cast<float>(m_input.mouseX);
  m_pointerY = static_cast<float>(m_input.mouseY);
}

void UI::readInput() {
  m_input = g_system->input();
  if (m_input.flags & INPUT_KEY_DOWN) {
    if (m_input.key == UI_KEY_ESCAPE && !(buttonFilter() & BUTTON_FILTER_NO_SYSTEM_MENU)) {
      pressEscape();
      return;
    }
    readKey();
  }
  if (m_input.flags & INPUT_LEFT_DOWN) {
    m_leftDown = true;
    m_lastPressLeft = true;
    m_pressX = kz8_screen_to_world_x(static_cast<float>(m_input.mouseX));
    m_pressY = kz8_screen_to_world_y(static_cast<float>(m_input.mouseY));
  }
  if (m_input.flags & INPUT_LEFT_UP) m_leftDown = false;
  if (m_input.flags & INPUT_RIGHT_DOWN) {
    m_rightDown = true;
    m_lastPressLeft = false;
    m_pressX = kz8_screen_to_world_x(static_cast<float>(m_input.mouseX));
    m_pressY = kz8_screen_to_world_y(static_cast<float>(m_input.mouseY));
  }
  if (m_input.flags & INPUT_RIGHT_UP) m_rightDown = false;
  m_pointerX = static_cast<float>(m_input.mouseX);
  m_pointerY = static_cast<float>(m_input.mouseY);
}

// "i": opens the modern inventory from play, closes an open one.
void UI::readKey() {
  if (handleToolKey()) return;
  if (m_input.key != UI_KEY_INVENTORY || (buttonFilter() & BUTTON_FILTER_NO_INVENTORY)) return;
  if (m_inputOn && !m_classicInventory && m_mode == UI_MODE_PLAY)
    openInventory();
  else if (m_mode == UI_MODE_INVENTORY)
    closeInventory();
}

// Escape leaves the tutorial (quitting the game) or opens the main menu over it.
void UI::pressEscape() {
  if (g_gameRecord->m_inTutorial) {
    int row = kz8_script_function_row(POST_TUTORIAL_FUNCTION);
    KZ8_CHECK(row >= 0);
    int32_t ints[CALL_ARG_SLOTS] = {};
    const char* strings[CALL_ARG_SLOTS] = {};
    g_scriptFunctions[row].handler(0, ints, strings);
    g_modeStack->push(MODE_QUIT_GAME);
  } else {
    setMainMenuPage(PAGE_NONE);
    MenuManager::runMenu(MENU_TYPE_MAIN);
    g_modeStack->push(MODE_GAME_TO_MENU);
  }
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
}

void UI::stepRings() {
  for (int i = 0; i < m_ringCount && i < MAX_HOTSPOT_RINGS; ++i) {
    HotspotRing& ring = m_rings[i];
    if (ring.phase == 0) continue;
    ring.phase += static_cast<int32_t>(500.0f * m_dt);
    if (ring.phase > 254) ring.phase = 0;
  }
}

// ---------------------------------------------------------------------------
// The mode machine
// ---------------------------------------------------------------------------

void UI::stepMode() {
  switch (m_mode) {
    case UI_MODE_PLAY:
      stepPlay();
      break;
    case UI_MODE_CAMERA_DRAG:
      stepCameraDragMode();
      break;
    case UI_MODE_WAIT_RELEASE:
    case UI_MODE_LIFT_RELEASE:
      stepWaitRelease();
      break;
    case UI_MODE_LIFT_DRAG:
      stepLiftDrag();
      break;
    case UI_MODE_INVENTORY_OPENING:
    case UI_MODE_INVENTORY:
    case UI_MODE_INVENTORY_RELEASE:
    case UI_MODE_ITEM_PICKED:
    case UI_MODE_ITEM_HELD:
    case UI_MODE_ITEM_CARRIED:
    case UI_MODE_SPEECH_MENU_OPENING:
    case UI_MODE_SPEECH_MENU:
      stepInventoryMode();
      break;
    case UI_MODE_SPEECH_SKIP:
    case UI_MODE_SPEECH_SKIPPED:
    case UI_MODE_SPEECH_SKIP_WAIT:
      stepSpeechMode();
      break;
    case UI_MODE_CIPHER:
    case UI_MODE_CUNEFORM:
      stepPuzzleMode();
      break;
    case UI_MODE_SYSTEM_MENU_OPENING:
    case UI_MODE_SYSTEM_MENU:
      stepSystemMenuMode();
      break;
    case UI_MODE_TUTORIAL:
      stepTutorialMode();
      break;
    default:
      if (inToolMode()) {
        stepToolMode();
        break;
      }
      kz8_fatal(kz8_format("illegal UI mode %d", m_mode));
  }
}

void UI::stepPlay() {
  if (!m_inputOn) {
    armSkipForShowingLine();
    return;
  }
  // The inventory button dims while the pointer is away from it.
  float dx = m_pointerX - m_inventoryButton->centreX(), dy = m_pointerY - m_inventoryButton->centreY();
  m_inventoryButton->m_far = dx * dx + dy * dy > UI_FAR_FROM_BUTTON_SQ;
  m_hudTookPress = false;
  if (updateHud()) return;
  stepAutosave();
  if (m_hudTookPress) return;
  updateHover();
  handleClicks();
}

void UI::stepCameraDragMode() {
  stepRings();
  if (m_leftDown) {
    stepCameraDrag();
  } else {
    m_mode = UI_MODE_PLAY;
    m_pressTimer = 0.0f;
  }
}

// Modes 5 and 7: the press is spent; play resumes once both buttons are up,
// or the open puzzle (the HUD's buttons work during a puzzle: the inventory
// opened from its button closes back onto the puzzle, whose clicks go on).
void UI::stepWaitRelease() {
  stepRings();
  if (m_leftDown || m_rightDown || !m_inputOn) return;
  refreshButtons();
  m_pressTimer = 0.0f;
  m_mode = restingMode();
}

void UI::stepLiftDrag() {
  stepRings();
  updateHover();
  if (m_input.flags & INPUT_LEFT_DOWN) {
    m_mode = UI_MODE_LIFT_RELEASE;
    dropOnPress();
  }
}

// ---------------------------------------------------------------------------
// Input on and off
// ---------------------------------------------------------------------------

void UI::enable() {
  m_mode = restingMode();
  m_inputOn = true;
  m_leftDown = false;
  m_rightDown = false;
  m_ringFrameTimer = 0.0f;
  m_pressTimer = 0.0f;
  m_reopenInventory = false;
  m_inventoryCueAllowed = false;
  m_ringCount = 0;
  m_hoveredObject = NO_OBJECT;
  m_clickedObject = NO_OBJECT;
  m_secondaryObject = NO_OBJECT;
  m_pressX = 0.0f;
  m_pressY = 0.0f;
  refreshButtons();
  updateInventoryButton();
}

void UI::disable() {
  m_inputOn = false;
  if (!g_gameRecord->m_tutorialMode) g_inventory->close();
  disableButtons();
  m_hoveredObject = NO_OBJECT;
  // The interaction has taken the game over: its counts stand.
  g_speechHistory->commitPending();
}

void UI::disableButtons() {
  m_inventoryButton->setEnabled(false);
  m_locationBackButton->setEnabled(false);
}

void UI::sceneFinished() {
  if (m_reopenInventory) {
    m_reopenInventory = false;
    // The panel comes back even when it is still fading out: a line clicked
    // away at once ends the scene before the fade has.
    reopenInventories();
    // The press that ended the last line (or one in this frame) is not a click
    // on the panel: mode 11 gives mode 9 once both buttons are up.
    m_mode = UI_MODE_INVENTORY_RELEASE;
    m_pressTimer = 0.0f;
  } else if (m_inputOn) {
    refreshButtons();
  } else {
    g_inventory->clearHeld();
    enable();
  }
  m_clickedObject = NO_OBJECT;
  m_inputOn = true;
  disableBackButton();
  // A scene that never took the game over counts nothing.
  g_speechHistory->discardPending();
  m_inventoryCueAllowed = false;
}

void UI::continueFrom(bool inputOn, int32_t clickedObject) {
  if (!inputOn) {
    m_inputOn = false;
    disableButtons();
  }
  m_clickedObject = clickedObject;
}

void UI::setSpeakingObject(const char* name) {
  if (m_inputOn) return;
  m_speakerName = name ? name : "";
  m_mode = UI_MODE_SPEECH_SKIP_WAIT;
}

bool UI::speechWaitsForClick() const {
  return m_noSpeechTimeout && !g_configManager->hasKey("no_speech_rendering");
}

// ---------------------------------------------------------------------------
// Autosave
// ---------------------------------------------------------------------------

// Counts down only in unhurried play: no scene runs, the game allows autosaves
// and the tutorial is off.
void UI::stepAutosave() {
  if (!topModeIsGame() || !g_gameRecord->m_autosaveAllowed || m_autosaveCountdown == 0.0f) return;
  if (g_sceneManager->runnerCount() > 0) return;
  if (g_gameRecord->m_tutorialMode) return;
  m_autosaveCountdown -= m_dt;
  if (m_autosaveCountdown < 0.0f) {
    m_autosaveCountdown = 0.0f;
    g_gameServices->autosave();
  }
}

// ---------------------------------------------------------------------------
// The postcard
// ---------------------------------------------------------------------------

bool UI::takeScreenshotRequest() {
  if (!m_screenshotRequest) return false;
  m_screenshotRequest = false;
  return true;
}
