// The in-game interface (g_ui): the one object that turns the player's mouse
// and keys into actions on the world while a game runs. It keeps the hover and
// click state, the hotspot rings, the floating labels, the HUD buttons, the
// tutorial and developer-tool screens and the autosave countdown, and it runs a
// machine of UI modes (play, camera drag, lift-drag, the inventory's, speech's,
// the puzzles', the system menu's and the tools' modes).
//
// The game makes it at its first location change and deletes it with itself;
// the world reaches it only through the game's world events. Object
// references are slot indices of the current Location; NO_OBJECT means none.
//
// ui.cpp: construction, input, the mode machine and input on/off;
// ui_hover.cpp: hover and rings; ui_clicks.cpp: clicks, drags and the floor;
// ui_interact.cpp: the script lookups of a click, lift-drag and drop;
// ui_render.cpp: pointers, rings and labels; ui_hud.cpp: the HUD buttons;
// ui_system_menu.cpp: the system menu; tutorial_text.cpp: the tutorial text.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/system.h"
#include "ui/ui_tool_state.h"
#include "world/world_events.h"

class GameObject;
class MenuButtonTextual;
class MenuElement;
class MenuScreen;
class UI_BUTTON;

// --- Limits and constants -----------------------------------------------------------

constexpr int MAX_HOTSPOT_RINGS = 32;

// UI modes. Values that are not listed are illegal ("illegal UI mode %d").
enum UIMode : int32_t {
  UI_MODE_PLAY = 0,
  UI_MODE_CAMERA_DRAG = 4,
  UI_MODE_WAIT_RELEASE = 5,
  UI_MODE_LIFT_DRAG = 6,
  UI_MODE_LIFT_RELEASE = 7,         // waiting for the release after a drop
  UI_MODE_INVENTORY_OPENING = 8,
  UI_MODE_INVENTORY = 9,
  UI_MODE_INVENTORY_RELEASE = 11,
  UI_MODE_ITEM_PICKED = 13,
  UI_MODE_ITEM_HELD = 15,           // over the inventory
  UI_MODE_ITEM_CARRIED = 16,        // into the scene
  UI_MODE_SPEECH_MENU_OPENING = 18,
  UI_MODE_SPEECH_MENU = 19,
  UI_MODE_SPEECH_SKIP = 21,
  UI_MODE_SPEECH_SKIPPED = 22,
  UI_MODE_SPEECH_SKIP_WAIT = 23,
  UI_MODE_CIPHER = 24,
  UI_MODE_CUNEFORM = 25,
  UI_MODE_SYSTEM_MENU_OPENING = 26,
  UI_MODE_SYSTEM_MENU = 27,
  UI_MODE_TOOL_FIRST = 30,          // developer tools 30..36
  UI_MODE_TOOL_NO_SCREEN = 32,      // the one tool mode without the tool screen
  UI_MODE_TOOL_LAST = 36,
  UI_MODE_TUTORIAL = 37,
};

// Verbs of UI::interact.
enum UIVerb : int32_t {
  UI_VERB_ACTION = 0,
  UI_VERB_LOOK = 1,
  UI_VERB_CARRY = 2,  // an inventory item used on an object
  UI_VERB_LIFT = 3,   // a lifted object dropped on an object
};

// Hotspot types with a meaning of their own for the interface.
constexpr int32_t HOTSPOT_TYPE_TALK = 11;
constexpr int32_t HOTSPOT_TYPE_SECRET = 16;

// Key codes the interface reads.
constexpr int32_t UI_KEY_INVENTORY = 105;  // "i"
constexpr int32_t UI_KEY_ESCAPE = 27;

// Bits of the game's button filter.
constexpr int32_t BUTTON_FILTER_NO_INVENTORY = 1;
constexpr int32_t BUTTON_FILTER_NO_SYSTEM_MENU = 2;

// Timing and distances.
constexpr float UI_CLICK_SECONDS = 0.5f;          // a release before this is a click
constexpr float UI_AUTOSAVE_SECONDS = 2.0f;
constexpr uint32_t UI_FLOOR_CLICK_MS = 500;       // floor clicks closer in time are ignored
constexpr float UI_FLOOR_CLICK_DISTANCE_SQ = 750.0f;
constexpr float UI_HOVER_DISTANCE_SQ = 1600.0f;   // 40 pixels
constexpr float UI_NEAR_RING_DISTANCE_SQ = 6400.0f;
constexpr float UI_RING_RANGE = 0.1f;             // of the logical width
constexpr float UI_CAMERA_DRAG_SLOP = 20.0f;      // |dx| + |dy| in pixels
constexpr float UI_TELESCOPE_RADIUS_SQ = 28000.0f;
constexpr float UI_FAR_FROM_BUTTON_SQ = 4000.0f;
constexpr int UI_BAND_HEIGHT = 30;                // the hover bands at the screen edges

// The system menu's entries, in the order it lists them.
constexpr const char* SYSTEM_MENU_OPTIONS = "system-menu-options";
constexpr const char* SYSTEM_MENU_HINTS = "system-menu-hints";
constexpr const char* SYSTEM_MENU_ACHIEVEMENTS = "system-menu-achievements";
constexpr const char* SYSTEM_MENU_SAVE = "system-menu-save";
constexpr const char* SYSTEM_MENU_RESTORE = "system-menu-restore";

// The tutorial text: where its first line goes, where its lines wrap, and
// the continue button's label.
constexpr int TUTORIAL_TEXT_X = 20;
constexpr int TUTORIAL_TEXT_Y = 10;
constexpr int TUTORIAL_TEXT_MARGIN = 40;  // the lines wrap at the logical width less this
constexpr const char* TUTORIAL_CONTINUE_KEY = "main_menu_continue";

// Interface sounds.
constexpr const char* UI_SOUND_INTERACT = "UI_interact";
constexpr const char* UI_SOUND_ITEM_USED = "UI_item_used_on_object";
constexpr const char* UI_SOUND_FLOOR_CLICK = "UI_floor_click";
constexpr float UI_INTERACT_VOLUME = 0.05f;
constexpr float UI_FLOOR_CLICK_VOLUME = 0.025f;

// --- Records ------------------------------------------------------------------------

// One entry of the ring table: a hotspot near the pointer.
struct HotspotRing {
  float x = 0.0f;  // hotspot point in screen pixels, without the camera scroll
  float y = 0.0f;
  int32_t phase = 0;  // 0: not shown
  int32_t object = 0;
  bool secret = true;  // hotspot type 16: never drawn
  bool near = false;   // the hovered object's ring: not drawn
};

// A floating text label, identified by its key (an object index or an
// inventory slot).
struct UILabel {
  std::string text;
  float x = 0.0f;
  float y = 0.0f;
  int32_t alpha = 255;
  int32_t key = 0;
  bool followsPointer = false;
};

class UI {
 public:
  UI();
  ~UI();
  UI(const UI&) = delete;
  UI& operator=(const UI&) = delete;

  // --- Per frame ---
  void update(float dt);
  void readInput();
  void readPointerOnly();
  // A button pressed and released within this frame: a touchpad's tap, or a
  // quick click on a slow frame (the platform hands a press over before its
  // release, so after readInput the button is up again). It counts as a press
  // held for this one frame.
  bool leftTapped() const { return (m_input.flags & INPUT_LEFT_DOWN) && !m_leftDown; }
  bool rightTapped() const { return (m_input.flags & INPUT_RIGHT_DOWN) && !m_rightDown; }
  // The button is held, or was tapped this frame: what acts on a press.
  bool leftDownOrTapped() const { return m_leftDown || leftTapped(); }
  bool rightDownOrTapped() const { return m_rightDown || rightTapped(); }
  bool inToolMode() const { return m_mode >= UI_MODE_TOOL_FIRST && m_mode <= UI_MODE_TOOL_LAST; }

  // --- Input on and off ---
  // The mode input rests in: an open puzzle's (24 or 25), else play.
  int32_t restingMode() const;
  void enable();
  void disable();
  void disableButtons();
  // A puzzle set up while the interface exists takes its clicks at once.
  void enterPuzzleMode(UIMode mode) { m_mode = mode; }
  void sceneFinished();
  // A scene waits for the player's choice: the speech menu opens with input on.
  void openSpeechMenu();
  // A scene waits for a button it showed (the tutorial's Continue).
  void turnInputOn() { m_inputOn = true; }
  // The game comes back from a menu under a fade up. Until the picture is
  // clear, what the player presses is aimed at the menu that has just gone
  // (its buttons stood where the scene now shows), so the interface takes
  // the pointer only. A button still held when the fade ends was pressed
  // before it: as no press was seen, its release clicks nothing in the scene.
  void holdInputWhileFadingIn() { m_heldForFadeIn = true; }
  bool inputHeldForFadeIn();
  // A new interface made while a scene may run (the options changed): input
  // stays off if it was, and the clicked object the scene may still ask for stays.
  void continueFrom(bool inputOn, int32_t clickedObject);
  void setSpeakingObject(const char* name);
  // The line a click skips: the speaker's, else (while input is off) any
  // other line still showing in the location, one not skipped yet; null when
  // none shows.
  GameObject* lineToSkip() const;
  void armSkipForShowingLine();
  bool speechWaitsForClick() const;

  // --- Autosave ---
  void stepAutosave();
  void requestAutosave() { m_autosaveCountdown = UI_AUTOSAVE_SECONDS; }
  void cancelAutosave() { m_autosaveCountdown = 0.0f; }

  // --- The game's next drawn frame is captured (the postcard) ---
  void requestScreenshot() { m_screenshotRequest = true; }
  // Answers whether a capture was asked for since the last call.
  bool takeScreenshotRequest();
  // The game's first frame after a change puts the pointer back; nothing to do
  // here, the pointer is the platform's.
  void resetCursorPosition() {}

  // --- Hover, clicks and interaction (ui_hover.cpp, ui_clicks.cpp, ui_interact.cpp) ---
  void stepRings();
  void updateHover();
  void handleClicks();
  void floorClick();
  bool isFarFromLastFloorTarget() const;
  void recentreOffScreenPlayer();
  void startCameraDrag();
  void stepCameraDrag();
  void clearCameraDragPoint();
  void interact(int verb);
  void startLiftDrag(int object);
  void dropOnPress();
  void dropLiftedObject();
  float liftSnapX() const;
  float liftSnapY() const;
  float liftSnapStep() const;  // the location's lift snap in screen pixels, at least one
  GameObject* giveClickedObject();
  const char* giveClickedObjectName();
  void setClickedObject(const char* name);
  void mouseWorldPosition(float* x, float* y) const;
  bool isLiftedObject(int index) const;
  // How the pointer drags the lifted object (for the location's drawing and
  // the drop scenes).
  void fillLiftDrag(LiftDrag* drag) const;
  // The zone drops let the object go; no earlier index is kept, nothing reads one.
  void releaseLiftedObject() { m_liftedObject = NO_OBJECT; }
  // What the world and the scripts ask of the interface, at once.
  InterfaceState state() const;
  GameObject* liftedObject() const;  // null unless a valid object is lifted

  // --- HUD (ui_hud.cpp) ---
  bool updateHud();
  void refreshButtons();
  void updateInventoryButton();
  void showBackButton();
  void hideBackButton();
  void pulseInventoryButton();
  void disableBackButton();
  static const char* inventoryButtonName();
  static int buttonImageWidth(const UI_BUTTON* button);
  static int buttonImageHeight(const UI_BUTTON* button);
  static void backButtonClicked(void* hudScreen);
  static void inventoryButtonClicked(void* ui);
  static void locationBackButtonClicked(void* ui);

  // --- The inventory (ui_inventory.cpp) and the system menu (ui_system_menu.cpp) ---
  void openInventory();
  void closeInventory();
  // After a scene that interrupted the open inventory: closed or still
  // closing, it opens again (with the system menu beside it in the modern
  // layout); open or opening, it stays.
  void reopenInventories();
  // Whether the inventory opens again when the running scene ends.
  void reopenInventoryAfterScene() { m_reopenInventory = true; }
  void cancelInventoryReopen() { m_reopenInventory = false; }
  // A scene lets the inventory button cue the player.
  void allowInventoryCue();
  bool hintsAvailable() const;
  void openSystemMenu();
  void buildSystemMenu();
  void systemMenuClick();

  // --- The tutorial text (tutorial_text.cpp) ---
  void resetTutorialText();
  void addTutorialLine(const char* key);
  void addTutorialContinueButton();
  float tutorialTextBottom() const;
  static void tutorialContinueClicked(void* ui);

  // --- Developer tools (ui_tools.cpp) ---
  bool handleToolKey();             // a key of the tools this frame; true when taken
  void drawToolOverlay(float dt);   // the current tool's overlay, before the tool screen
  void enterScaleEditor();
  void enterLightsView();
  void leaveLightsView();
  void toggleGridEditor();
  void enterPointerOnlyMode();
  void stepScaleEditor();
  void stepLightsView();
  void stepGridEditor();
  void stepHotspotEditor();
  void stepWalkAreaEditor();
  void stepPlainToolView();
  void drawScaleEditor();
  void drawLightsView();
  void drawGridEditor();
  void drawHotspotEditor();
  void drawWalkAreaEditor();
  void drawPointerOnly();
  void pickScaleHandle();
  static void toolQuitClicked(void* ui);
  static void toolSaveClicked(void* ui);
  static void toolYLockClicked(void* ui);
  static void toolNextClicked(void* ui);

  // --- Drawing (ui_render.cpp) ---
  void setLabel(const std::string& text, float x, float y, int32_t key, bool followsPointer);
  void drawLabels(float dt);

  // --- Fields, in record order ---
  int32_t m_cursorAlpha = 255;
  int32_t m_mode = UI_MODE_PLAY;
  int32_t m_hoveredObject = NO_OBJECT;
  int32_t m_clickedObject = NO_OBJECT;
  int32_t m_liftedObject = NO_OBJECT;
  int32_t m_secondaryObject = NO_OBJECT;  // set by nothing
  int32_t m_hoveredType = 0;
  float m_dt = 0.0f;
  bool m_inputOn = true;
  float m_pointerX = 0.0f;  // logical pixels
  float m_pointerY = 0.0f;
  float m_pressX = 0.0f;  // world units
  float m_pressY = 0.0f;
  uint32_t m_lastFloorClick = 0;  // System::ticks of the last accepted floor click
  float m_lastFloorTargetX = 0.0f;
  float m_lastFloorTargetY = 0.0f;
  float m_liftStartX = 0.0f;
  float m_liftStartY = 0.0f;
  float m_liftPointerX = 0.0f;  // pointer minus scroll when the lift began (the drag offset)
  float m_liftPointerY = 0.0f;
  InputState m_input;
  bool m_leftDown = false;
  bool m_rightDown = false;
  bool m_lastPressLeft = false;
  float m_ringFrameTimer = 0.0f;
  float m_pressTimer = 0.0f;
  // A HUD button fired on this frame's input: the press (or the tap) was the
  // button's, no click on what lies under it.
  bool m_hudTookPress = false;
  bool m_heldForFadeIn = false;  // see holdInputWhileFadingIn
  int32_t m_cursorFrame = 0;
  float m_dragScrollStartX = 0.0f;
  float m_dragScrollStartY = 0.0f;
  float m_dragPointerStartX = 0.0f;
  float m_dragPointerStartY = 0.0f;
  int32_t m_ringFrame = 0;
  int32_t m_ringFrameCount = 0;
  int32_t m_ringCount = 0;
  HotspotRing m_rings[MAX_HOTSPOT_RINGS];
  float m_ringRange = 0.0f;
  float m_ringRangeSq = 0.0f;
  MenuScreen* m_hudScreen = nullptr;
  MenuScreen* m_tutorialScreen = nullptr;
  int32_t m_backButtonHeight = 0;
  UI_BUTTON* m_backButton = nullptr;
  UI_BUTTON* m_inventoryButton = nullptr;
  UI_BUTTON* m_locationBackButton = nullptr;
  MenuButtonTextual* m_tutorialContinueButton = nullptr;
  std::vector<MenuElement*> m_tutorialElements;  // owned by the tutorial screen
  MenuScreen* m_toolScreen = nullptr;
  MenuButtonTextual* m_toolButtons[4] = {};  // Quit, Save, Y-Lock, "zzz"
  UiToolState m_tool;
  std::string m_speakerName;
  bool m_reopenInventory = false;
  bool m_showRings = false;
  bool m_classicSpeech = false;
  bool m_classicInventory = false;
  bool m_hintsOn = true;
  bool m_noSpeechTimeout = false;
  float m_autosaveCountdown = 0.0f;
  std::vector<UILabel> m_labels;
  bool m_inventoryCueAllowed = false;
  bool m_screenshotRequest = false;

 private:
  // The steps of the modes (ui.cpp); the later issues' modes keep marked places.
  void stepMode();
  void stepPlay();
  void stepCameraDragMode();
  void stepWaitRelease();
  void stepLiftDrag();
  void stepInventoryMode();
  void stepSpeechMode();
  void stepPuzzleMode();
  void stepSystemMenuMode();
  void stepToolMode();
  void stepTutorialMode();
  void readKey();
  void pressEscape();
  static void stopPlayer(GameObject* player, bool alsoWhenWalking);
  void buildHud();
  void buildToolScreen();
};

extern UI* g_ui;

// Draws the interface on top of the location (called by the location's drawing).
void renderUI(UI* ui, float dt);

// The interface's own script effects (ui_script_functions.cpp) and the
// tutorial's (tutorial_text.cpp); the engine installs them at start-up.
void kz8_install_ui_script_functions();
void kz8_install_ui_tutorial();
