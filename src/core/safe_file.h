// Replacing a file of the user folder so that the old contents survive every
// failure: the new bytes go to a temporary file made fresh beside it (never
// an existing one, which may be a FIFO or a link), every write is
// checked, the file is flushed, synced and closed, and only then renamed over
// the old name. A crash, a kill or a full disk at any point leaves either the
// old file or the new one, never a mixture. Used for save files, the
// player-history files and the settings file. Main thread only.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Suffix of the temporary file; readers never open such a name.
constexpr const char* SAFE_FILE_TEMP_SUFFIX = ".tmp";

// The file operations a replace goes through, each answering as the C
// runtime's call of the same name. Tests swap them to inject short writes,
// failing flushes or closes, or to stop the process in the middle of a write.
struct SafeFileOps {
  size_t (*write)(const void* data, size_t size, FILE* file);
  int (*flush)(FILE* file);
  int (*sync)(FILE* file);  // 0 on success, as fsync
  int (*close)(FILE* file);
};

// The operations in use; never null. Reset puts the real ones back.
SafeFileOps& kz8_safe_file_ops();
void kz8_reset_safe_file_ops();

// Writes size bytes as the new contents of path (a full path). True when the
// new contents are in place; false when anything failed, and then the old file
// (if any) is untouched and no temporary file is left behind.
bool kz8_replace_file(const std::string& path, const void* data, size_t size);
