// The saved-game body: one XML document with the root "tl3_save_game". One
// list in save_body.cpp names every element in the body's order with the
// owner's operations that write it and take it back (the game's fields, the
// globals, the speech history, the location and its objects, the hints, the
// pushed characters, the carried items, the achievements, the sounds and the
// two puzzles); writing runs the list from the top, restoring hands each
// element, in document order, to its row. Main thread only.
#pragma once

#include <string>

class Game;

// The body of the running game (g_game, g_location and the rest), printed with
// a tab per level and "\n" line breaks after the declaration.
std::string writeSaveGameXml(Game& game);

// Rebuilds game (the fresh g_game of a restore) from a body. False, with
// nothing changed, when the body does not parse or holds a node that is neither
// an element nor a comment under the root; false after the rebuild when the
// body names no location (nothing then is current).
bool restoreSaveGameXml(Game& game, const std::string& body);

// Saves the running game into a slot of the current profile and waits for the
// answer. False without a game or a slot manager, or when the save failed.
bool kz8_save_game(int slot);
// The running game into the autosave slot; true while the save is under way.
// A failed autosave keeps the previous one.
bool kz8_autosave();
