// Starting a game from a saved slot: the body is read and checked before the
// running game is given up, so an unreadable or malformed save answers false
// and the game (if any) goes on. Main thread only.
#pragma once

// Restores the slot of the current profile into a new Game (g_game). False
// when the slot's file cannot be read or its body fails the checks; the fatal
// "Couldn't restore save" when a body that passed still cannot be restored.
bool restoreGame(int slot);
// Slot 0, the autosave.
bool restoreAutoSave();
