// Inventory: one record type behind three menus of the game. The carried-items
// instance (g_inventory) holds the items both player characters carry with
// their phone contacts in block 0 and the nested speech-subject menus that
// scenes build in blocks 1 to 16; the list instance (g_systemMenu) holds the
// in-game system menu's entries in block 1. The game owns both; the interface
// opens, closes and feeds them the pointer, scripts fill and question them,
// the location description and the saved game add carried items.
//
// inventory.cpp: the model (items, subjects, states, hit tests, saving);
// inventory_layout.cpp: the classic and modern screens (geometry and drawing);
// inventory_render.cpp: the per-frame step, announcements and the held item;
// inventory_functions.cpp: the script functions. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/xml.h"

class Animation;

// --- Limits and constants -----------------------------------------------------------

constexpr int MAX_inv_connectables = 64;
constexpr int MAX_inv_items = 64;       // entries per block
constexpr int MAX_inv_blocks = 17;      // block 0 carried items, 1..16 speech levels
constexpr int MAX_inv_level = 16;
constexpr int MAX_inv_announce = 8;     // queue places; at most 7 pending

enum InventoryVisual : int32_t {
  MENU_INVENTORY = 0,  // carried objects
  MENU_LIST = 1,       // a plain list (the system menu)
  MENU_SPEECH = 2,     // speech subjects
  MENU_PHONE = 3,      // phone contacts
};

enum InventoryState : int32_t { INV_CLOSED = 0, INV_OPENING = 1, INV_OPEN = 2, INV_CLOSING = 3 };

enum InventoryHeld : int32_t { HELD_NONE = 0, HELD_ON_POINTER = 1, HELD_FLYING_BACK = 2 };

enum InventoryDim : int32_t { DIM_BRIGHTENING = 0, DIM_DIMMING = 1, DIM_IDLE = 2 };

// Item types: carried objects and item subjects 0, text subjects 1, phone numbers 2.
constexpr int32_t INV_TYPE_OBJECT = 0;
constexpr int32_t INV_TYPE_TEXT_SUBJECT = 1;
constexpr int32_t INV_TYPE_PHONE_NUMBER = 2;

// The script globals that choose each player character's phone handset, and
// the highest type a handset's graphic exists for (0 to 2).
constexpr const char* TAMSEL_PHONE_GLOBAL = "tamsel_phone";
constexpr const char* ZARIN_PHONE_GLOBAL = "zarin_phone";
constexpr int32_t MAX_PHONE_TYPE = 2;

constexpr const char* INVENTORY_FILE = "globals/inventory.xml";
constexpr const char* BACK_SUBJECT = "back_button";
constexpr const char* MISSING_ICON = "missing_icon";
constexpr const char* INV_OPENED_SCRIPT = "inv_opened";

// Interface sounds of the inventory (channel 8, no loop).
constexpr const char* INV_SOUND_PICKUP = "UI_item_inventory_pickup";
constexpr const char* INV_SOUND_RECEIVED = "UI_item_received";
constexpr float INV_ITEM_VOLUME = 0.05f;
constexpr float INV_RECEIVED_VOLUME = 0.025f;

// --- Records ------------------------------------------------------------------------

struct InventoryItem {
  std::string name;
  std::string owner;  // carried items only
  bool present = false;
  bool visible = false;
  bool greyed = false;
  bool connectable = false;
  int32_t type = 0;
  int32_t order = 0;  // carried items: the timestamp; subjects: the sort key
  int32_t alpha = 0;
  bool phone = false;  // a player character's handset
  bool exit = false;   // the back subject
};

// One laid-out entry of this frame, in screen units.
struct InventorySlot {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  int32_t index = 0;  // block index of the entry
  std::string name;
  bool greyed = false;
  bool connectable = false;
};

struct InventoryPanel {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};

// Where the held item is drawn and how it rises after a pick-up.
struct HeldItemFlight {
  float nudgeX = 0.0f;
  float rise = 0.0f;
  float startX = 0.0f;  // the rise step comes from the start point
  float startY = 0.0f;
  int32_t riseFrames = 0;
  int32_t alpha = 255;
  float drawnX = 0.0f;
  float drawnY = 0.0f;
};

class Inventory {
 public:
  explicit Inventory(bool listOnly);
  Inventory(const Inventory&) = delete;
  Inventory& operator=(const Inventory&) = delete;

  // --- Per frame (inventory_render.cpp) ---
  void update(float) {}
  void render();

  // --- Opening and closing ---
  void openCarried();
  void open(int32_t visualType);
  void startSpeechMenu();
  void reopen();
  void setVisualType(int32_t type);
  bool isOpen() const { return m_state == INV_OPEN; }
  bool isClosed() const { return m_state == INV_CLOSED; }
  void close();
  void dismiss();
  void closeAtOnce() { m_state = INV_CLOSED; }

  // --- Carried items ---
  // One entry per owner, item and type, MAX_inv_items in all; a new one beyond
  // them is fatal.
  bool addItem(const char* owner, const char* item, int32_t type, bool phone);
  void removeItem(const char* owner, const char* item);
  bool isConnectable(const char* item) const;
  bool playerHolds(const char* item) const;
  void clear();

  // --- Picking up and holding ---
  bool hitTest(float x, float y);
  bool hitTestSubject(float x, float y);
  const std::string& touchedName() const { return m_touchedName; }
  int32_t touchedItemIndex() const { return m_touchedIndex; }
  std::string heldItemName() const;
  bool isSelectedGreyed() const;
  bool touchedIsPhone() const;
  void pickUp(float x, float y);
  void releaseItem();
  void clearHeld();
  bool panelContains(float x, float y) const;

  // --- Speech-subject menus ---
  void clearSpeechMenus();
  void newSpeechMenu(bool exitFlag);
  void addSubject(const char* name, bool exit, int32_t type);
  void addExitSubject();
  void addCarriedItemsToSpeechMenu();
  void setSubjectGreyed(const char* name, bool greyed);
  void cullSubject(const char* name);
  void greyChosenSubject();
  void endSpeechMenu();
  void requireSubjects() const;
  bool hasSubjectsLeft();
  bool hasLoopSubjectsLeft();
  bool isChosenSubject(const char* name);
  bool isSelectedItem(const char* name);
  void runSpeechItemMissing();
  // Leaving a nested speech loop; the level never goes below the first.
  void lowerLevel();

  // --- System menu ---
  void addMenuEntry(const char* name);

  // --- Announcements (inventory_render.cpp) ---
  void announceItem(const char* item);
  void renderAnnouncement(float x, float y);

  // --- Saved state ---
  void save(KZ8::XMLNode* parent) const;
  // One saved "inventory" element, added to this (the carried-items) instance.
  void restoreItem(const KZ8::XMLElement* element);

  // --- Screens (inventory_layout.cpp) ---
  void layoutClassic(int block);
  void layoutModernRow(int block);
  void layoutModernSpeech(int block);
  Animation* setPhoneGraphic() const;
  void showTouchedLabel(bool above);
  // The UI's held-item drawing (inventory_render.cpp).
  void drawHeldItem();

  // --- Display lists (inventory_render.cpp) ---
  void listPlayerItems(int32_t kind);
  void listSpeechLevel();

  // --- Read by the interface, the layouts and tests ---
  const InventoryItem& item(int block, int index) const { return m_blocks[block][index]; }
  InventoryItem& item(int block, int index) { return m_blocks[block][index]; }
  int32_t level() const { return m_level; }
  int32_t state() const { return m_state; }
  int32_t visualType() const { return m_visualType; }
  int32_t heldState() const { return m_heldState; }
  bool touching() const { return m_touching; }
  void clearTouching() { m_touching = false; }
  int slotCount() const { return m_slotCount; }
  const InventorySlot& slot(int i) const { return m_slots[i]; }
  const InventoryPanel& panel() const { return m_panel; }
  float cellSize() const { return m_cellSize; }
  int displayCount() const { return m_displayCount; }
  int displayIndex(int i) const { return m_display[i]; }
  int connectableCount() const { return m_num_connectables; }
  int announceCount() const { return m_announceCount; }
  const std::string& announcement(int i) const { return m_announceNames[i]; }

  // --- Fields, in record order ---
  int32_t m_state = INV_CLOSED;
  int32_t m_dimState = DIM_IDLE;
  int32_t m_panelAlpha = 0;
  int32_t m_dimLevel = 255;
  int32_t m_chosenAlpha = 255;
  bool m_settled = true;
  int32_t m_visualType = MENU_INVENTORY;
  int32_t m_heldState = HELD_NONE;
  std::string m_heldName;
  int32_t m_heldIndex = 0;
  bool m_heldConnectable = false;
  bool m_touching = false;
  float m_grabOffsetX = 0.0f;
  float m_grabOffsetY = 0.0f;
  HeldItemFlight m_flight;
  InventoryItem m_blocks[MAX_inv_blocks][MAX_inv_items];
  int32_t m_level = 1;
  int32_t m_nextTimestamp = 0;
  int32_t m_slotCount = 0;
  InventorySlot m_slots[MAX_inv_items];
  int32_t m_touchedIndex = 0;
  int32_t m_touchedSlot = 0;
  std::string m_touchedName;
  InventoryPanel m_panel;
  bool m_levelActive[MAX_inv_blocks] = {};
  bool m_subjectMatched = false;
  bool m_subjectHandled = false;
  bool m_backChosen = false;
  bool m_exitFlag = false;
  int32_t m_announceCount = 0;
  int32_t m_announceIndex = 0;
  std::string m_announceNames[MAX_inv_announce];
  float m_announceDeceleration = 0.0f;
  float m_announceRise = 0.0f;
  float m_announceSpeed = 0.0f;
  uint8_t m_announceAlpha = 0;
  bool m_announceSoundPlayed = false;
  std::string m_connectables[MAX_inv_connectables];
  int32_t m_num_connectables = 0;
  int32_t m_displayCount = 0;
  int32_t m_displayTextCount = 0;  // listed entries whose type is not 0
  int32_t m_displayItemCount = 0;  // listed entries of type 0
  int32_t m_display[MAX_inv_items] = {};
  float m_cellSize = 0.0f;
  bool m_phoneListed = false;
  bool m_runOpenedScene = false;

 private:
  void readConnectables();
  void addDefaultPhones();
  void resetForOpening();
  InventoryItem* findSubject(const char* name);
  InventoryItem* freeEntry(int block);
  bool subjectsLeft(bool textOnly);
  void countUse(const std::string& name);
  void startAnnouncement();
  void sortDisplayByOrder(int block);
  // The layouts' shared steps (inventory_layout.cpp).
  void stepPanelFade();
  void stepDimFade(int32_t floor);
  void placeEntry(int block, int listIndex, float x, float y, float cell, bool highlightable);
  bool drawFrame(float x0, float y0, float width, float height, int columns, int rows);
  void modernPanel(float x0, float y0, float width, float height, int columns, int rows);
};

// The carried items and the system menu of the running game; null without one.
extern Inventory* g_inventory;
extern Inventory* g_systemMenu;

// "classic_inv": the interface's snapshot while it exists, else the settings.
bool kz8_classic_inventory();
// The icon of an item name ("icons/<name>"), else "missing_icon"; null when
// neither exists.
Animation* kz8_inventory_icon(const std::string& name);
// The text label of an inventory entry: "icon_name_<name>", else the name.
std::string kz8_inventory_label(const std::string& name);

// Installs the inventories' script functions.
void kz8_install_inventory_functions();
