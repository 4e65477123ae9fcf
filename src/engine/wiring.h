// The places where later subsystems join the life cycle. Each subsystem keeps
// its start-up, shutdown and hook filling in a file of its own here
// (<subsystem>_wiring.cpp); engine.cpp calls them at their places in the fixed
// start-up and shutdown orders. Main thread only.
#pragma once

// The carried items, the speech menus and their script functions.
void kz8_start_inventory();

// The movie hooks, the platform's player and the flow script functions.
void kz8_start_movies();

// Hints (with the pushed characters' list), player history and the notice
// queue (step 19), and the achievement script functions.
void kz8_start_progress();
void kz8_stop_progress();
