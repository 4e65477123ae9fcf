// The call the in-game interface makes into a part that arrives after it: the
// saved games. The saves fill the entry when they exist; a null entry does
// nothing, so until then the interface runs without them. Main thread only.
#pragma once

struct UiSeams {
  void (*autosave)() = nullptr;  // writes the autosave slot
};

// The one table; never null.
UiSeams& kz8_ui_seams();
// Back to all entries empty (tests).
void kz8_reset_ui_seams();
