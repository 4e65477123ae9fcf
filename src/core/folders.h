// The data folder (where the archives are) and the user folder (settings and
// saved games). Files are opened as folder + relative name with nothing between,
// so both folders end with a separator. Both start as "./".
//
// The folders are held as growing strings: a long "--data-dir" value or
// documents path is kept whole instead of overrunning a fixed buffer.
#pragma once

#include <string>

const char* getDataFolder();
const char* getUserDataFolder();
void setDataFolder(const std::string& folder);
void setUserDataFolder(const std::string& folder);

// The user folder becomes the documents folder followed by "/Vantorel/", created
// with any missing parents; it stays "./" when there is no documents folder or
// the folder cannot be made.
void initUserDataFolder();

// Applies the command line: each "--data-dir" (the whole argument) followed by a
// value makes that value the data folder, with a "/" added when it does not end
// with a separator (files are opened as folder + name); the last pair wins; a
// trailing "--data-dir" and every other argument are ignored. argv[0] is skipped.
// "--dev-tools" binds the developer tools' keys in the game.
void kz8_apply_arguments(int argc, const char* const* argv);

// "--help" anywhere after argv[0]: the process prints kz8_usage() and ends
// without starting the engine.
bool kz8_help_requested(int argc, const char* const* argv);
const char* kz8_usage();
bool kz8_dev_tools_enabled();
void kz8_set_dev_tools_enabled(bool enabled);  // tests

// The language index (the text tables' numbering) of the user-interface
// language: German 1, French 2, Italian 3, Spanish 4, anything else 0.
int defaultLanguageFromOS();
