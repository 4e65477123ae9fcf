// What every fuzzing target shares (see fuzz_support.h).
#include "fuzz_support.h"

#include <fcntl.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/archive_file.h"
#include "core/archive_format.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/xml.h"
#include "support/system/headless_system.h"

namespace kz8fuzz {

namespace {

// ---------------------------------------------------------------------------
// Blocks allocated during one input
// ---------------------------------------------------------------------------
// Filled from the sanitizer's allocation hooks, which may run on any thread and
// must not allocate: a fixed table under a spin lock. A block freed right after
// it was made (the common case) is taken off again, so the table rarely fills;
// when it does, later blocks go unrecorded and a rejected input may then still
// produce a leak report (raise MAX_RECORDED_BLOCKS).
constexpr size_t MAX_RECORDED_BLOCKS = size_t(1) << 22;

const volatile void* s_blocks[MAX_RECORDED_BLOCKS];
size_t s_blockCount = 0;
std::atomic<bool> s_recording{false};
std::atomic_flag s_blocksLock = ATOMIC_FLAG_INIT;

struct BlocksLock {
  BlocksLock() {
    while (s_blocksLock.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~BlocksLock() { s_blocksLock.clear(std::memory_order_release); }
};

void onMalloc(const volatile void* block, size_t) {
  if (!s_recording.load(std::memory_order_relaxed)) return;
  BlocksLock lock;
  if (s_blockCount < MAX_RECORDED_BLOCKS) s_blocks[s_blockCount++] = block;
}

void onFree(const volatile void* block) {
  if (!s_recording.load(std::memory_order_relaxed)) return;
  BlocksLock lock;
  if (s_blockCount > 0 && s_blocks[s_blockCount - 1] == block) --s_blockCount;
}

// ---------------------------------------------------------------------------
// Folders and files
// ---------------------------------------------------------------------------
std::string s_tempFolder;
kz8test::HeadlessSystem* s_system = nullptr;

void removeTempFolder() {
  std::error_code ignored;
  if (!s_tempFolder.empty()) std::filesystem::remove_all(s_tempFolder, ignored);
}

void writeFile(const std::string& path, const void* data, size_t size) {
  FILE* fp = fopen(path.c_str(), "wb");
  if (!fp) {
    perror(path.c_str());
    abort();  // the fuzzing set-up itself is broken, not the input
  }
  if (size) fwrite(data, 1, size, fp);
  fclose(fp);
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

void initCore() {
  static bool s_done = false;
  if (s_done) return;
  s_done = true;
  __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);

  int devNull = open("/dev/null", O_WRONLY);
  if (devNull >= 0) {
    dup2(devNull, STDOUT_FILENO);
    close(devNull);
  }
  setenv("KZ8_NO_MESSAGE_BOX", "1", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);

  char folder[] = "/tmp/kz8-fuzz.XXXXXX";
  if (!mkdtemp(folder)) {
    perror("mkdtemp");
    abort();
  }
  s_tempFolder = std::string(folder) + "/";
  atexit(removeTempFolder);
  setenv("HOME", folder, 1);
  setDataFolder(s_tempFolder);
  setUserDataFolder(s_tempFolder);
  if (!g_configManager) g_configManager = new ConfigManager();
}

void initSystem() {
  initCore();
  if (s_system) return;
  s_system = new kz8test::HeadlessSystem();
  s_system->install();
}

const char* tempFolder() {
  initCore();
  return s_tempFolder.c_str();
}

const char* writeTemp(const uint8_t* data, size_t size, const char* name) {
  static std::map<std::string, std::string> s_paths;
  std::string& path = s_paths[name];
  path = std::string(tempFolder()) + name;
  writeFile(path, data, size);
  return path.c_str();
}

ArchiveFile* openMemoryArchive(const uint8_t* data, size_t size, const char* name) {
  // fmemopen reads from the buffer in place; the copy outlives the stream
  // (the archive closes it), and a buffer of at least one byte keeps fmemopen
  // away from the empty case some C libraries refuse.
  static std::vector<uint8_t> s_copy;
  s_copy.assign(data, data + size);
  if (s_copy.empty()) s_copy.push_back(0);
  FILE* fp = fmemopen(s_copy.data(), size ? size : 1, "rb");
  if (!fp) {
    perror("fmemopen");
    abort();
  }
  if (size == 0) fgetc(fp);  // the stand-in byte is not part of the input
  return new ArchiveFile(fp, name);
}

void mountResources(std::initializer_list<Resource> resources) {
  mountResources(std::vector<Resource>(resources));
}

void mountResources(const std::vector<Resource>& resources) {
  std::vector<Resource> sorted(resources);
  std::sort(sorted.begin(), sorted.end(),
            [](const Resource& a, const Resource& b) { return kz8_hash(a.path) < kz8_hash(b.path); });
  std::vector<uint8_t> bytes(ARCHIVE_FILE_MAGIC, ARCHIVE_FILE_MAGIC + 4);
  putU32(bytes, ARCHIVE_FILE_VERSION);
  putU32(bytes, 0);
  putU32(bytes, static_cast<uint32_t>(sorted.size()));
  uint32_t offset = ARCHIVE_HEADER_BYTES + ARCHIVE_ENTRY_BYTES * static_cast<uint32_t>(sorted.size());
  for (const Resource& resource : sorted) {
    putU32(bytes, kz8_hash(resource.path));
    putU32(bytes, offset);
    putU32(bytes, static_cast<uint32_t>(resource.size));
    putU32(bytes, 0);
    offset += static_cast<uint32_t>(resource.size);
  }
  for (const Resource& resource : sorted) bytes.insert(bytes.end(), resource.data, resource.data + resource.size);
  writeFile(std::string(tempFolder()) + "general" + ARCHIVE_EXTENSION, bytes.data(), bytes.size());
  DataManager::init();
}

const char* asText(const uint8_t* data, size_t size) {
  static std::vector<char> s_text;
  s_text.assign(data, data + size);
  s_text.push_back(0);
  return s_text.data();
}

void checkNestingWalk(const char* text, int limit) {
  const int walked = kz8_xml_nesting_depth(text, limit);
  if (walked > limit) return;
  // The zero padding KZ8::XMLDocument gives the text, without its walk.
  std::vector<char> padded(strlen(text) + 16, 0);
  memcpy(padded.data(), text, strlen(text));
  TiXmlDocument document;
  document.Parse(padded.data());
  int built = 0;
  std::vector<std::pair<const TiXmlNode*, int>> pending = {{&document, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (node->ToElement()) built = std::max(built, ++depth);
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
      pending.push_back({child, depth});
  }
  if (built != walked) __builtin_trap();
}

void beginInput() {
  initCore();  // installs the allocation hooks
  if (s_system) s_system->clearRecord();
  BlocksLock lock;
  s_blockCount = 0;
  s_recording = true;
}

void acceptInput() { s_recording = false; }

void rejectInput(const char* text) {
  s_recording = false;
  static const bool s_verbose = getenv("KZ8_FUZZ_VERBOSE") != nullptr;
  if (s_verbose) fprintf(stderr, "rejected: %s\n", text);
  // KZ8_FUZZ_REJECTED_LEAKS=1 shows them instead, to find the code that does
  // not unwind cleanly (libFuzzer stops looking for leaks after every input
  // once it has seen many inputs that allocated more than they freed).
  static const bool s_showRejectedLeaks = getenv("KZ8_FUZZ_REJECTED_LEAKS") != nullptr;
  if (s_showRejectedLeaks) return;
  // The fatal error left the input's objects wherever the throw found them;
  // the ones still live are the rejection's, not leaks to report.
  BlocksLock lock;
  for (size_t i = 0; i < s_blockCount; ++i) __lsan_ignore_object(const_cast<const void*>(s_blocks[i]));
  s_blockCount = 0;
}

}  // namespace kz8fuzz
