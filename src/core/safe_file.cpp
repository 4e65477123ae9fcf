// Safe replacement of user files (see safe_file.h).
#include "core/safe_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

size_t realWrite(const void* data, size_t size, FILE* file) { return fwrite(data, 1, size, file); }
int realFlush(FILE* file) { return fflush(file); }
int realSync(FILE* file) { return fsync(fileno(file)); }
int realClose(FILE* file) { return fclose(file); }

const SafeFileOps REAL_OPS = {realWrite, realFlush, realSync, realClose};
SafeFileOps s_ops = REAL_OPS;

// The rename itself is made durable by syncing the folder that holds the name;
// a failure here is not reported, as the new file is already in place.
void syncFolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Every step is checked: an error that shows only at flush or close (a full
// disk, a network folder) must not count as success.
bool writeAndClose(FILE* file, const void* data, size_t size) {
  bool ok = s_ops.write(data, size, file) == size;
  ok = ok && s_ops.flush(file) == 0;
  ok = ok && s_ops.sync(file) == 0;
  // Closed on every path; its own failure counts too.
  bool closed = s_ops.close(file) == 0;
  return ok && closed;
}

// The temporary name is the engine's own: whatever is there (a file a kill
// left, or a FIFO or a link someone put there, which opening for writing
// would wait on or follow) goes, and a new regular file is made in its place.
FILE* createTemp(const std::string& temp) {
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    unlink(temp.c_str());
  }
  return file;
}

}  // namespace

SafeFileOps& kz8_safe_file_ops() { return s_ops; }
void kz8_reset_safe_file_ops() { s_ops = REAL_OPS; }

bool kz8_replace_file(const std::string& path, const void* data, size_t size) {
  const std::string temp = path + SAFE_FILE_TEMP_SUFFIX;
  FILE* file = createTemp(temp);
  if (!file) return false;
  if (!writeAndClose(file, data, size) || rename(temp.c_str(), path.c_str()) != 0) {
    remove(temp.c_str());
    return false;
  }
  syncFolderOf(path);
  return true;
}
