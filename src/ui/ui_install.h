// Wiring of the in-game interface into the layers below it: the game's and the
// objects' seams (the autosave request and the inventory reopening, input off,
// the camera-drag point, the location's drawing and drops), the scene
// manager's notices, the script host and the interface's script functions.
// (The game makes, enables, updates and deletes the interface itself.) The
// life cycle calls kz8_install_ui once at start-up, after the world's script
// host. Main thread only.
#pragma once

void kz8_install_ui();
// The script functions of the interface only (ui_script_functions.cpp).
void kz8_install_ui_script_functions();
// The interface's parts, each wired by its own file: speech skipping
// (ui_speech.cpp), the inventories (ui_inventory.cpp), the puzzles
// (ui_puzzles.cpp), the tutorial text (tutorial_text.cpp).
void kz8_install_ui_speech();
void kz8_install_ui_inventory();
void kz8_install_ui_puzzles();
void kz8_install_ui_tutorial();
