// Writing a saved game's files off the main thread. The bytes of a save are
// made on the main thread; the save file and then its history file are put in
// place by the safe replacement (core/safe_file.h: a temporary file, checked
// writes, a sync, the rename, the folder's sync) on a thread of their own, so
// that the game does not wait for the disk. One save at a time: starting the
// next one waits for the one before, and so must whatever reads the files
// (a restore, the slot records). A kill at any moment leaves the old file or
// the new one whole, as the replacement promises.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

struct SaveFiles {
  std::string savePath;  // full path
  std::vector<uint8_t> save;
  std::string historyPath;  // full path; empty: the history file stays as it is
  std::string history;
};

struct SaveFilesWritten {
  bool save = false;
  bool history = false;
};

// Writes the files in order on the calling thread: a history to be replaced
// goes aside, the save file takes its place, then the new history; a failed
// save keeps its old history, a kill between the two leaves none.
SaveFilesWritten kz8_write_save_files(const SaveFiles& files);

class SaveWriter {
 public:
  SaveWriter() = default;
  ~SaveWriter() { finish(); }
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Writes the files on the writer's own thread, once the save before is done.
  void start(SaveFiles files);
  // A save is under way (or done and not finished yet).
  bool busy() const { return m_thread.joinable(); }
  // Waits for the save under way and tells what it wrote; nothing when none
  // was under way.
  SaveFilesWritten finish();

 private:
  std::thread m_thread;
  SaveFiles m_files;           // the thread's until finish
  SaveFilesWritten m_written;  // set by the thread, read after finish
};
