// The inventory model: carried items, the open and close states, hit tests,
// picking up and holding, the speech-subject levels, the system menu's
// entries and the saved state (see inventory.h).
#include "ui/inventory.h"

#include <cstring>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/log.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "script/script_error.h"
#include "ui/ui.h"
#include "world/game_record.h"
#include "world/speech_history.h"

Inventory* g_inventory = nullptr;
Inventory* g_systemMenu = nullptr;

namespace {

// Sort keys for subjects: a text subject gets 0 and an item subject 1, while the back subject
// overrides both with -1 in classic mode (below both) or 2 in modern mode (above both).
constexpr int SUBJECT_ORDER_TEXT = 0;
constexpr int SUBJECT_ORDER_ITEM = 1;
constexpr int EXIT_ORDER_CLASSIC = -1;
constexpr int EXIT_ORDER_MODERN = 2;

// The default phones: owner, item, type, handset.
struct DefaultPhone {
  const char* owner;
  const char* item;
  int32_t type;
  // Copied into InventoryItem::phone; addCarriedItemsToSpeechMenu leaves entries with it set out
  // of speech menus.
  bool phone;
};
// addDefaultPhones adds these in this order, so on a fresh instance they take timestamps 0 to 5;
// clear() resets the counter but does not add them again.
const DefaultPhone DEFAULT_PHONES[] = {
    {"tamsel", "tamsel_phone", INV_TYPE_OBJECT, true},
    {"tamsel", "phone_zarin", INV_TYPE_PHONE_NUMBER, false},
    {"tamsel", "phone_oskavendrill", INV_TYPE_PHONE_NUMBER, false},
    {"zarin", "zarin_phone", INV_TYPE_OBJECT, true},
    {"zarin", "phone_tamsel", INV_TYPE_PHONE_NUMBER, false},
    {"zarin", "phone_wendok", INV_TYPE_PHONE_NUMBER, false},
};

// The static empty string lets callers keep a reference without a game record; owner comparisons
// then match only entries with an empty owner.
const std::string& currentPlayer() {
  static const std::string none;
  return g_gameRecord ? g_gameRecord->m_activePlayerName : none;
}

// With no interface the object part is "none", so speech-history keys and scene names keep their
// three dash-separated parts.
std::string clickedObjectName() { return g_ui ? g_ui->giveClickedObjectName() : "none"; }

[[noreturn]] void inventoryFileError(const char* problem) {
  kz8_fatal(kz8_format("%s: %s", INVENTORY_FILE, problem));
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------

// A location's init scripts fill speech menus before the game's first
// interface is made: the setting itself answers then.
bool kz8_classic_inventory() {
  if (g_ui) return g_ui->m_classicInventory;
  // Only the key's presence counts here, whatever its value.
  return g_configManager->hasKey("classic_inv");
}

Animation* kz8_inventory_icon(const std::string& name) {
  // Without the resource caches, nothing is looked up and null is returned.
  if (!g_resourceCaches) return nullptr;
  Animation* icon = g_resourceCaches->getAnimation(ResourceKey(DataManager::ICON_FOLDER, name.c_str()), 0);
  // When the fallback icon is missing too, the second lookup's null is what the caller gets.
  if (!icon) icon = g_resourceCaches->getAnimation(ResourceKey(DataManager::ICON_FOLDER, MISSING_ICON), 0);
  return icon;
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

Inventory::Inventory(bool listOnly) {
  // The list instance reads no connectables and gets no default phones, so its block 0 stays
  // empty.
  if (listOnly) return;
  // Connectables must be read first: addItem fixes each entry's connectable flag when the entry is
  // added, so phones added before the list exists would never be marked connectable.
  readConnectables();
  addDefaultPhones();
}

// "globals/inventory.xml": each "connectable-item" names one connectable item
// in its text. A missing file leaves the list empty.
void Inventory::readConnectables() {
  FileBuffer text(DataManager::loadFile(INVENTORY_FILE));
  if (!text) return;
  KZ8::XMLDocument doc;
  doc.Parse(text.get());
  // A file that fails to parse is fatal and reports the parser's line, unlike a missing file.
  if (doc.Error()) kz8_fatal(kz8_format("%s: %s (line %d)", INVENTORY_FILE, doc.ErrorDesc(), doc.ErrorRow()));
  KZ8::XMLNode* root = doc.FirstChild("inventory");
  // A file without an "inventory" root is not an error; the list just stays empty.
  if (!root) return;
  for (KZ8::XMLNode* node = root->FirstChild(); node; node = node->NextSibling()) {
    // Only elements and comments may sit under the root; text or any other node kind is fatal.
    if (!(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT))
      inventoryFileError("node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT");
    KZ8::XMLElement* element = node->ToElement();
    // Comments and elements of other names are skipped.
    if (!element || element->ValueStr() != "connectable-item") continue;
    // The item name is the value of the element's first child, which is its text.
    KZ8::XMLNode* name = element->FirstChild();
    if (!name) inventoryFileError(kz8_format("<connectable-item> on line %d names no item", element->Row()));
    // The 65th entry is fatal. Names are not checked for duplicates, so a name listed twice takes
    // two places.
    if (!(m_num_connectables < MAX_inv_connectables)) inventoryFileError("m_num_connectables<MAX_inv_connectables");
    m_connectables[m_num_connectables++] = name->Value();
  }
}

void Inventory::addDefaultPhones() {
  for (const DefaultPhone& phone : DEFAULT_PHONES) addItem(phone.owner, phone.item, phone.type, phone.phone);
}

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

void Inventory::resetForOpening() {
  // A full dim level and chosen alpha with the panel alpha at 0. Nothing held or touched, and the
  // dim state idle.
  m_state = INV_OPENING;
  m_touching = false;
  m_heldState = HELD_NONE;
  m_dimState = DIM_IDLE;
  m_panelAlpha = 0;
  m_dimLevel = 255;
  m_chosenAlpha = 255;
}

void Inventory::open(int32_t visualType) {
  // Resets display state across all 17 blocks, so culls and greys left over from earlier menus do
  // not carry into this opening; which entries are present does not change.
  for (auto& block : m_blocks) {
    for (InventoryItem& entry : block) {
      entry.visible = true;
      entry.greyed = false;
      entry.alpha = 0;
    }
  }
  resetForOpening();
  m_visualType = visualType;
}

void Inventory::openCarried() {
  open(MENU_INVENTORY);
  // Unlike a plain open(), this path also sets m_runOpenedScene.
  m_runOpenedScene = true;
}

// Unlike open(), this keeps the visible and greyed flags of the current level, so greys a script
// set on the level stay in place; only the alphas are reset.
void Inventory::startSpeechMenu() {
  m_visualType = MENU_SPEECH;
  m_subjectHandled = false;
  m_touchedName.clear();
  m_backChosen = false;
  resetForOpening();
  for (InventoryItem& entry : m_blocks[m_level]) entry.alpha = 0;
}

// Keeps the visual type and every entry's flags as they are.
void Inventory::reopen() { resetForOpening(); }

void Inventory::setVisualType(int32_t type) {
  // The touch is dropped because the slots laid out for the old visual no longer apply.
  m_touching = false;
  m_visualType = type;
}

void Inventory::close() {
  // A closed inventory stays closed, whereas dismiss() forces the closing state even from closed.
  if (m_state != INV_CLOSED) m_state = INV_CLOSING;
}

void Inventory::dismiss() {
  m_touching = false;
  m_state = INV_CLOSING;
}

// ---------------------------------------------------------------------------
// Carried items
// ---------------------------------------------------------------------------

bool Inventory::addItem(const char* owner, const char* item, int32_t type, bool phone) {
  // The timestamp is taken before the duplicate check, so a rejected duplicate still uses a
  // number. For example, after an item added with 6, a rejected re-add uses 7 and the next new
  // item gets 8: the order is kept, with gaps.
  int32_t timestamp = m_nextTimestamp++;
  for (const InventoryItem& entry : m_blocks[0]) {
    // The duplicate key is owner, name and type; the same item for another owner or of another
    // type is a separate entry. A duplicate returns false and changes nothing.
    if (entry.present && entry.owner == owner && entry.name == item && entry.type == type) return false;
  }
  // The first free place may be one that removeItem emptied, so block position says nothing about
  // age; order does.
  InventoryItem* entry = freeEntry(0);
  if (!entry) kz8_fatal(kz8_format("object %s run out of inv space for item %s", owner, item));
  *entry = InventoryItem();
  entry->present = true;
  entry->visible = true;
  entry->name = item;
  entry->owner = owner;
  entry->type = type;
  entry->order = timestamp;
  entry->connectable = isConnectable(item);
  entry->phone = phone;
  return true;
}

void Inventory::removeItem(const char* owner, const char* item) {
  for (InventoryItem& entry : m_blocks[0]) {
    // Type is ignored and only the first match is removed: an owner holding one name under two
    // types keeps the other entry. An unknown item is a no-op.
    if (entry.present && entry.name == item && entry.owner == owner) {
      entry.present = false;
      return;
    }
  }
}

bool Inventory::isConnectable(const char* item) const {
  for (int i = 0; i < m_num_connectables; ++i)
    if (m_connectables[i] == item) return true;
  return false;
}

bool Inventory::playerHolds(const char* item) const {
  // Any type counts, phone numbers included; without a game record the player is empty.
  const std::string& player = currentPlayer();
  for (const InventoryItem& entry : m_blocks[0])
    if (entry.present && entry.name == item && entry.owner == player) return true;
  return false;
}

void Inventory::clear() {
  // Speech levels are emptied too, but m_level, m_levelActive and the connectables list are left
  // alone.
  for (auto& block : m_blocks)
    for (InventoryItem& entry : block) entry.present = false;
  m_nextTimestamp = 0;
}

InventoryItem* Inventory::freeEntry(int block) {
  for (InventoryItem& entry : m_blocks[block])
    if (!entry.present) return &entry;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Hit tests, picking up and holding
// ---------------------------------------------------------------------------

static bool slotContains(const InventorySlot& slot, float x, float y) {
  // Edges are inclusive, so a point on the border of two adjacent slots hits whichever comes first
  // in m_slots.
  return slot.x <= x && x <= slot.x + slot.width && slot.y <= y && y <= slot.y + slot.height;
}

static bool hintsAvailable() { return g_ui && g_ui->hintsAvailable(); }

bool Inventory::hitTest(float x, float y) {
  // The touch is cleared before the state check, so a closed or animating inventory always reports
  // no touch.
  m_touching = false;
  if (m_state != INV_OPEN) return false;
  // While an item is held, it cannot touch itself, and with hints on it only
  // meets the entries it can be combined with.
  bool held = m_heldState == HELD_ON_POINTER;
  bool narrowed = held && hintsAvailable();
  for (int i = 0; i < m_slotCount; ++i) {
    const InventorySlot& slot = m_slots[i];
    if (held && slot.index == m_heldIndex) continue;
    // With hints on, both the held item and the slot must be connectable.
    if (narrowed && !(m_heldConnectable && slot.connectable)) continue;
    if (!slotContains(slot, x, y)) continue;
    // Both the block index and the slot index are kept; touchedIsPhone and pickUp go through the
    // slot.
    m_touchedIndex = slot.index;
    m_touchedName = slot.name;
    m_touchedSlot = i;
    m_touching = true;
    return true;
  }
  return false;
}

bool Inventory::hitTestSubject(float x, float y) {
  KZ8_CHECK(m_visualType == MENU_SPEECH);
  if (m_state != INV_OPEN) return false;
  m_touching = false;
  for (int i = 0; i < m_slotCount; ++i) {
    const InventorySlot& slot = m_slots[i];
    // Greyed subjects can never be touched.
    if (slot.greyed || !slotContains(slot, x, y)) continue;
    m_touchedIndex = slot.index;
    m_touchedSlot = i;
    m_touchedName = slot.name;
    m_touching = true;
    return true;
  }
  return false;
}

std::string Inventory::heldItemName() const { return m_blocks[0][m_heldIndex].name; }

// Reads block 0 at the touched block index, whatever the current visual.
bool Inventory::isSelectedGreyed() const { return m_blocks[0][m_touchedIndex].greyed; }

// After a successful hitTest, the slot's index equals m_touchedIndex, so this reads the same entry
// through the slot.
bool Inventory::touchedIsPhone() const { return m_blocks[0][m_slots[m_touchedSlot].index].phone; }

// Expects a successful hitTest first, since m_touchedSlot picks the slot to lift.
void Inventory::pickUp(float x, float y) {
  g_audioManager->playSfx(INV_SOUND_PICKUP, UI_SFX_CHANNEL, INV_ITEM_VOLUME, false);
  const InventorySlot& slot = m_slots[m_touchedSlot];
  m_heldState = HELD_ON_POINTER;
  m_touching = false;
  m_heldConnectable = slot.connectable;
  m_heldIndex = m_touchedIndex;
  m_dimState = DIM_DIMMING;
  // Pointer minus the slot's corner. For example, a slot at (100, 200) clicked at (110, 230) gives
  // an offset of (10, 30).
  m_grabOffsetX = x - slot.x;
  m_grabOffsetY = y - slot.y;
  m_flight = HeldItemFlight();
  Animation* icon = kz8_inventory_icon(slot.name);
  KZ8_CHECK(icon);
  m_flight.startX = m_grabOffsetX;
  // Y is measured from the cell's other edge: with a cell size of 64 and an offset of 30, startY
  // is 34.
  m_flight.startY = m_cellSize - m_grabOffsetY;
}

void Inventory::releaseItem() {
  // The item flies back, whereas clearHeld drops it at once; both start brightening.
  m_heldState = HELD_FLYING_BACK;
  m_dimState = DIM_BRIGHTENING;
}

void Inventory::clearHeld() {
  m_heldState = HELD_NONE;
  m_dimState = DIM_BRIGHTENING;
}

bool Inventory::panelContains(float x, float y) const {
  return m_panel.left <= x && x <= m_panel.right && m_panel.top <= y && y <= m_panel.bottom;
}

// ---------------------------------------------------------------------------
// Speech-subject menus
// ---------------------------------------------------------------------------

void Inventory::clearSpeechMenus() {
  // Level flags are not cleared here; newSpeechMenu sets its own level's flag.
  m_level = 1;
  for (int block = 1; block < MAX_inv_blocks; ++block)
    for (InventoryItem& entry : m_blocks[block]) entry.present = false;
}

// A level past the last block has nowhere to go: the script that asks for it
// nests its menus too deep.
void Inventory::newSpeechMenu(bool exitFlag) {
  // Starting from level 1, the first menu fills block 2 and the check stops growth at block 16.
  if (m_level >= MAX_inv_level) scriptError("speech menu nested too deep");
  ++m_level;
  for (InventoryItem& entry : m_blocks[m_level]) entry = InventoryItem();
  m_levelActive[m_level] = true;
  m_subjectMatched = false;
  m_exitFlag = exitFlag;
}

InventoryItem* Inventory::findSubject(const char* name) {
  // Searches only the current level and includes culled and greyed entries, so addSubject can
  // revive them.
  for (InventoryItem& entry : m_blocks[m_level])
    if (entry.present && entry.name == name) return &entry;
  return nullptr;
}

void Inventory::addSubject(const char* name, bool exit, int32_t type) {
  // A re-added subject keeps the type, exit flag and order from its first add.
  if (InventoryItem* entry = findSubject(name)) {
    entry->visible = true;
    entry->greyed = false;
    return;
  }
  InventoryItem* entry = freeEntry(m_level);
  if (!entry) kz8_fatal(kz8_format("Too many items in menu - can't fit %s", name));
  *entry = InventoryItem();
  entry->present = true;
  entry->visible = true;
  entry->name = name;
  entry->type = type;
  entry->exit = exit;
  entry->order = type == INV_TYPE_OBJECT ? SUBJECT_ORDER_ITEM : SUBJECT_ORDER_TEXT;
  if (exit) entry->order = kz8_classic_inventory() ? EXIT_ORDER_CLASSIC : EXIT_ORDER_MODERN;
}

void Inventory::addExitSubject() {
  // The back subject is a text subject in classic mode and an object-type subject in modern mode.
  addSubject(BACK_SUBJECT, true, kz8_classic_inventory() ? INV_TYPE_TEXT_SUBJECT : INV_TYPE_OBJECT);
}

void Inventory::addCarriedItemsToSpeechMenu() {
  const std::string& player = currentPlayer();
  for (const InventoryItem& entry : m_blocks[0]) {
    // The active player's visible objects only; handsets and phone numbers (type 2) never become
    // subjects.
    if (entry.present && entry.visible && entry.type == INV_TYPE_OBJECT && entry.owner == player && !entry.phone)
      addSubject(entry.name.c_str(), false, INV_TYPE_OBJECT);
  }
}

void Inventory::setSubjectGreyed(const char* name, bool greyed) {
  if (InventoryItem* entry = findSubject(name)) entry->greyed = greyed;
}

void Inventory::cullSubject(const char* name) {
  if (InventoryItem* entry = findSubject(name)) entry->visible = false;
}

void Inventory::greyChosenSubject() {
  // Expects a touched subject; greys the first present, visible entry with that name.
  KZ8_CHECK(m_touching);
  for (InventoryItem& entry : m_blocks[m_level]) {
    if (entry.present && entry.visible && entry.name == m_touchedName) {
      entry.greyed = true;
      return;
    }
  }
}

void Inventory::endSpeechMenu() {
  m_levelActive[m_level] = false;
  m_touchedName.clear();
}

void Inventory::requireSubjects() const {
  // A level holding only the back subject is fatal.
  for (const InventoryItem& entry : m_blocks[m_level])
    if (entry.present && !entry.exit) return;
  kz8_fatal("START_SPEECH_LOOP before any subjects added to speech menu?!");
}

bool Inventory::subjectsLeft(bool textOnly) {
  if (!m_levelActive[m_level]) return false;
  for (const InventoryItem& entry : m_blocks[m_level]) {
    // Culled (invisible) subjects are not skipped, so they still keep the level counted as having
    // subjects.
    if (!entry.present || entry.greyed || entry.name == BACK_SUBJECT) continue;
    if (textOnly && entry.type != INV_TYPE_TEXT_SUBJECT) continue;
    return true;
  }
  // Once empty, the level is marked inactive, and later calls return false at once until
  // newSpeechMenu activates it again.
  m_levelActive[m_level] = false;
  return false;
}

bool Inventory::hasSubjectsLeft() { return subjectsLeft(false); }

bool Inventory::hasLoopSubjectsLeft() { return subjectsLeft(true); }

// The speech history counts one more use of the subject or item with this
// player on the clicked object, and "use_count" receives the count.
void Inventory::countUse(const std::string& name) {
  if (!g_speechHistory) return;
  // For example, player "a" on object "b" choosing "c" counts under "a-b-c".
  g_speechHistory->increment(currentPlayer() + "-" + clickedObjectName() + "-" + name, "use_count");
}

bool Inventory::isChosenSubject(const char* name) {
  // Only an exact match marks the subject as matched and counts a use; a miss counts nothing.
  if (m_touchedName != name) return false;
  m_subjectMatched = true;
  countUse(name);
  return true;
}

bool Inventory::isSelectedItem(const char* name) {
  // Compares the held carried item by name; a match counts a use but leaves m_subjectMatched
  // alone.
  if (m_blocks[0][m_heldIndex].name != name) return false;
  countUse(name);
  return true;
}

// The player chose a subject the scene does not answer: a fallback scene of the
// globals script runs as a sub-scene (an empty one, ending at once, when the
// globals script has neither).
void Inventory::runSpeechItemMissing() {
  // Without a scene manager, no fallback runs at all.
  if (!g_sceneManager) return;
  KessaScript* globals = g_gameRecord ? g_gameRecord->globalsScript() : nullptr;
  const std::string player = currentPlayer();
  ScriptContext context;
  if (globals) {
    std::string name = player + "-" + clickedObjectName() + "-speech-item-missing";
    context = globals->getScript(name.c_str());
    // The player's uncaught scene is tried only when the object-specific one is empty.
    if (context.isEmpty()) context = globals->getScript((player + "-uncaught-speech-item-missing").c_str());
  }
  g_sceneManager->gosubScene(context, true);
}

void Inventory::lowerLevel() {
  if (m_level > 1) --m_level;
}

// ---------------------------------------------------------------------------
// System menu
// ---------------------------------------------------------------------------

void Inventory::addMenuEntry(const char* name) {
  // Searches block 1 of this instance and revives an existing entry instead of adding it twice;
  // new entries get only a name, with type and order 0.
  for (InventoryItem& entry : m_blocks[1]) {
    if (entry.present && entry.name == name) {
      entry.visible = true;
      entry.greyed = false;
      return;
    }
  }
  InventoryItem* entry = freeEntry(1);
  if (!entry) kz8_fatal(kz8_format("Too many items in BASE_alt_menu - can't fit %s", name));
  *entry = InventoryItem();
  entry->present = true;
  entry->visible = true;
  entry->name = name;
}

// ---------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------

// The carried items of every owner, oldest first.
void Inventory::save(KZ8::XMLNode* parent) const {
  // At most MAX_inv_items entries can be present, so the array always fits.
  const InventoryItem* list[MAX_inv_items];
  int count = 0;
  for (const InventoryItem& entry : m_blocks[0])
    if (entry.present) list[count++] = &entry;
  // A bubble sort by ascending order; it is stable, so equal orders keep their block order, and
  // with 64 entries at most the quadratic cost stays small.
  for (int pass = 0; pass < count; ++pass) {
    for (int i = 0; i + 1 < count - pass; ++i)
      if (list[i + 1]->order < list[i]->order) std::swap(list[i], list[i + 1]);
  }
  for (int i = 0; i < count; ++i) {
    KZ8::XMLElement element("inventory");
    element.SetAttribute("owner", list[i]->owner);
    element.SetAttribute("item", list[i]->name);
    // Written for the file, but restoreItem ignores it and numbers entries by file order instead.
    element.SetAttribute("timestamp", list[i]->order);
    // Any nonzero type is written as "telephone", and restoreItem reads that back as
    // INV_TYPE_PHONE_NUMBER.
    element.SetAttribute("type", list[i]->type != 0 ? "telephone" : "object");
    // Only "yes" is tested when restoring, so "false" or a missing attribute both mean no handset.
    element.SetAttribute("phone", list[i]->phone ? "yes" : "false");
    parent->InsertEndChild(element);
  }
}

// New timestamps in file order keep the saved order; an element that names no
// owner or item holds nothing to restore.
void Inventory::restoreItem(const KZ8::XMLElement* element) {
  const char* owner = element->Attribute("owner");
  const char* item = element->Attribute("item");
  if (!owner || !item) return;
  const char* type = element->Attribute("type");
  // A missing or unknown type restores as an object.
  int32_t code = type && !strcmp(type, "telephone") ? INV_TYPE_PHONE_NUMBER : INV_TYPE_OBJECT;
  const char* phone = element->Attribute("phone");
  // addItem's duplicate check skips saved entries that match the constructor's default phones, so
  // those are not doubled.
  addItem(owner, item, code, phone && !strcmp(phone, "yes"));
}
