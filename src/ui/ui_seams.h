// The calls the in-game interface makes into parts that arrive after it: the
// inventories, the puzzles and the saved games. Each part fills its entries
// when it exists; a null entry does nothing and a question answers false (or
// an empty name), so until then the interface runs without them. Main thread
// only.
#pragma once

// The carried items (g_inventory) and the system menu (g_systemMenu).
struct UiInventorySeams {
  void (*closeCarried)() = nullptr;         // the carried inventory is asked to close
  void (*reopenCarried)() = nullptr;        // it opens again after a scene (and the system menu, modern layout)
  void (*clearHeld)() = nullptr;            // the item at the pointer is let go
  void (*clearSpeechMenus)() = nullptr;
  bool (*exitFlag)() = nullptr;             // the speech menu's exit flag
  const char* (*heldItemName)() = nullptr;  // the item used on an object
};

struct UiSeams {
  UiInventorySeams inventory;
  bool (*cipherActive)() = nullptr;  // a new or enabled interface starts in the cipher's mode
  bool (*cuneformActive)() = nullptr;  // ... or the cuneform puzzle's
  void (*autosave)() = nullptr;      // writes the autosave slot
};

// The one table; never null.
UiSeams& kz8_ui_seams();
// Back to all entries empty (tests).
void kz8_reset_ui_seams();
