// The operating-system services the engine asks for outside SDL's reach:
// the error box, the user's documents folder, the user-interface language, a
// millisecond clock usable before SDL starts, folder creation, opening a file
// that may not be one, and opening a web page. This is the Linux form of each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A modal error box (SDL's simple message box, which needs no window). Skipped
// when KZ8_NO_MESSAGE_BOX is set or no display is available, so tests and
// headless runs never block on it.
void kz8_os_show_error_box(const char* title, const char* text);

// The user's documents folder without a trailing separator, or "" when unknown:
// XDG_DOCUMENTS_DIR from the environment or the user-dirs file, else $HOME/Documents.
// Relative paths are ignored, so the folder never depends on the working directory.
std::string kz8_os_documents_folder();

// Opens a file for reading ("rb") only when it is a regular file; null for a
// missing file and for anything else (a FIFO, a device, a folder). The open
// itself never waits: a FIFO without a writer would otherwise hold the caller
// inside open() for good. Used for the files of the user folder, where a name
// may be anything.
FILE* kz8_os_open_regular_file(const char* path);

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
