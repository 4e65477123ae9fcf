// Saved games' files written off the main thread (see save_writer.h).
#include "saves/save_writer.h"

#include <cstdio>
#include <utility>

#include "core/safe_file.h"

SaveFilesWritten kz8_write_save_files(const SaveFiles& files) {
  SaveFilesWritten written;
  // The history beside a save belongs to it: when a new one follows, the old
  // one goes aside before the new save takes the slot, so that a kill between
  // the two leaves the new save without a history, never with the previous
  // game's (the next scan removes what a kill left aside). A failed save puts
  // it back.
  const bool newHistory = !files.historyPath.empty();
  const std::string aside = files.historyPath + SAFE_FILE_TEMP_SUFFIX;
  const bool historyAside = newHistory && rename(files.historyPath.c_str(), aside.c_str()) == 0;
  written.save = kz8_replace_file(files.savePath, files.save.data(), files.save.size());
  if (!written.save) {
    if (historyAside) rename(aside.c_str(), files.historyPath.c_str());
    return written;
  }
  if (historyAside) remove(aside.c_str());
  if (newHistory) written.history = kz8_replace_file(files.historyPath, files.history.data(), files.history.size());
  return written;
}

void SaveWriter::start(SaveFiles files) {
  finish();
  m_files = std::move(files);
  m_written = SaveFilesWritten();
  m_thread = std::thread([this] { m_written = kz8_write_save_files(m_files); });
}

SaveFilesWritten SaveWriter::finish() {
  if (!m_thread.joinable()) return SaveFilesWritten();
  m_thread.join();
  m_files = SaveFiles();
  return m_written;
}
