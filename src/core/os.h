// The operating-system services the engine asks for outside SDL's reach:
// the error box, the user's documents folder, the user-interface language, a
// millisecond clock usable before SDL starts, folder creation and opening a web
// page. This is the Linux form of each.
#pragma once

#include <cstdint>
#include <string>

// A modal error box (SDL's simple message box, which needs no window). Skipped
// when KZ8_NO_MESSAGE_BOX is set or no display is available, so tests and
// headless runs never block on it.
void kz8_os_show_error_box(const char* title, const char* text);

// The user's documents folder without a trailing separator, or "" when unknown:
// XDG_DOCUMENTS_DIR from the environment or the user-dirs file, else $HOME/Documents.
// Relative paths are ignored, so the folder never depends on the working directory.
std::string kz8_os_documents_folder();

// Creates a folder and its missing parents; true when it exists afterwards.
bool kz8_os_make_folders(const std::string& path);

// The two-letter code of the user-interface language ("de", "en", ...), from the
// first of LANGUAGE (its first item), LC_ALL, LC_MESSAGES, LANG that is set and
// not empty; "" when none is.
std::string kz8_os_ui_language_code();

// Milliseconds of a monotonic clock (wraps at 32 bits).
uint32_t kz8_os_ticks_ms();

// Opens a web page in the user's browser; false when nothing could be started.
bool kz8_os_open_url(const char* url);
