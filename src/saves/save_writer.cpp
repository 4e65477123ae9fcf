// Saved games' files written off the main thread (see save_writer.h).
#include "saves/save_writer.h"

#include <utility>

#include "core/safe_file.h"

SaveFilesWritten kz8_write_save_files(const SaveFiles& files) {
  SaveFilesWritten written;
  written.save = kz8_replace_file(files.savePath, files.save.data(), files.save.size());
  if (written.save && !files.historyPath.empty())
    written.history = kz8_replace_file(files.historyPath, files.history.data(), files.history.size());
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
