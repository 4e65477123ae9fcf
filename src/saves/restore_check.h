// The checks a restore makes before it gives up the running game. A body the
// slot scan lists can still name what this game's data lacks, or hold values
// its owners refuse; a restore that met one after the running game was gone
// would stop the engine. Checked here, such a body is simply not restorable:
// the menu says so and play goes on. (The same values from a script stay
// fatal: there they are the script's mistake.) Main thread only.
#pragma once

#include <string>

// True when the body parses, every child of its root is an element or a
// comment, at least one "location" names a location of the data and every one
// does (as every "pop_location" must: the game goes back there), and the
// sections the restore hands on are ones their owners take:
// - every "percent" (the game's completion) is at most 100;
// - every "player_name" is a player character (the globals script holds
//   the fallback scripts of its interactions);
// - every "achievement" names an achievement of the data, with at most 100
//   percent unless it is a percentage achievement;
// - the carried items after the last "location" fit the inventory;
// - the phone-type globals are types a handset exists for.
bool kz8_save_body_restorable(const std::string& body);
