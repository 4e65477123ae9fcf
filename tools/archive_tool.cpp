// kz8-data hash / pack / list / cat: the "KZ8A" resource archives.
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "core/archive_file.h"
#include "core/archive_format.h"
#include "core/hash.h"
#include "graphics/strm_format.h"
#include "system/texture_file.h"
#include "tool.h"
#include "tool_io.h"
#include "world/shadow_map.h"

namespace {

// ---------------------------------------------------------------------------
// hash
// ---------------------------------------------------------------------------

int runHash(const ToolArgs& args) {
  // The hash is printed as 8 zero-padded hex digits, the same form list prints and pack uses in
  // its collision message, so the output can be matched against them by eye.
  if (args.size() != 1) return tool_fail("hash takes one TEXT (see --help)");
  printf("%08x\n", kz8_hash(args[0].c_str()));
  return 0;
}

// ---------------------------------------------------------------------------
// pack
// ---------------------------------------------------------------------------

struct PackedFile {
  // The path relative to DIR; it is kept only to name both paths when two hash alike, and is never
  // written into the archive.
  std::string path;
  // The unpacked length, written as the entry's size whether the entry ends up packed or stored;
  // it is checked to fit 32 bits before the cast.
  uint32_t size = 0;
  Bytes stored;  // what goes into the archive: raw or zlib-wrapped bytes
  // When false, the entry's packed-size field is written as 0, which is how the archive marks a
  // stored entry.
  bool packed = false;
};

// Files whose contents are compressed already, known by their magic: textures,
// animation streams and shadow maps (zlib inside) and Ogg sound. Packing them
// again saves a few percent and costs an inflate at every load.
bool alreadyCompressed(const Bytes& raw) {
  // Only the first four bytes are compared, so each magic must have at least four characters, and
  // files shorter than four bytes never match.
  static const char* const MAGICS[] = {TEXTURE_FILE_MAGIC, STREAM_MAGIC, SHADOW_MAP_MAGIC, "OggS"};
  if (raw.size() < 4) return false;
  for (const char* magic : MAGICS)
    if (memcmp(raw.data(), magic, 4) == 0) return true;
  return false;
}

int runPack(const ToolArgs& args) {
  bool storeAll = false;
  std::vector<std::string> positional;
  for (const std::string& arg : args) {
    if (arg == "--store") storeAll = true;
    else if (!arg.empty() && arg[0] == '-') return tool_fail("pack: unknown option " + arg);
    else positional.push_back(arg);
  }
  if (positional.size() != 2) return tool_fail("pack takes OUT.kz8a and DIR (see --help)");
  const std::string& outPath = positional[0];
  const std::string& dir = positional[1];

  // The map does two jobs: it finds duplicate hashes and it gives the ascending unsigned order of
  // the entry table, e.g. 0x0000ffff comes before 0x80000000.
  std::map<uint32_t, PackedFile> byHash;  // ordered by unsigned hash
  std::vector<std::string> files;
  try {
    files = tool_list_files(dir);
  } catch (const std::exception& e) {
    return tool_fail("pack: cannot read " + dir + ": " + e.what());
  }
  for (const std::string& path : files) {
    uint32_t hash = kz8_hash(path.c_str());
    // The collision is found before anything is written; since the archive is built in memory and
    // written once at the end, OUT is left untouched.
    if (byHash.count(hash)) {
      char hex[16];
      snprintf(hex, sizeof(hex), "%08x", hash);
      return tool_fail("pack: '" + byHash[hash].path + "' and '" + path + "' have the same hash " + hex +
                       "; nothing written");
    }
    PackedFile file;
    file.path = path;
    Bytes raw;
    // Paths from tool_list_files are relative to dir, so dir is joined back on to read the file.
    if (!tool_read_file(dir + "/" + path, &raw)) return tool_fail("pack: cannot read " + dir + "/" + path);
    if (raw.size() > 0xFFFFFFFFu) return tool_fail("pack: " + path + " is larger than 4 GiB");
    file.size = static_cast<uint32_t>(raw.size());
    // Empty files skip compression and are stored as zero bytes with packed false.
    if (!storeAll && !raw.empty() && !alreadyCompressed(raw)) {
      Bytes packed = tool_zlib_compress(raw.data(), raw.size());
      // The deflated form is kept only when it is strictly smaller; e.g. 100 raw bytes that
      // deflate to 110, or to 100, are stored raw.
      if (packed.size() < raw.size()) {
        file.stored = std::move(packed);
        file.packed = true;
      }
    }
    // The raw bytes are moved in only for stored entries; for packed entries they are dropped
    // here.
    if (!file.packed) file.stored = std::move(raw);
    byHash[hash] = std::move(file);
  }

  Bytes out;
  // The header is magic, version, a zero word and the entry count; dataOffset below assumes it
  // takes ARCHIVE_HEADER_BYTES.
  put_bytes(out, ARCHIVE_FILE_MAGIC, 4);
  put_u32(out, ARCHIVE_FILE_VERSION);
  put_u32(out, 0);  // header word
  put_u32(out, static_cast<uint32_t>(byHash.size()));
  // Data starts after the header and the whole entry table; e.g. with 3 entries it starts at
  // ARCHIVE_HEADER_BYTES + 3 * ARCHIVE_ENTRY_BYTES.
  size_t dataOffset = ARCHIVE_HEADER_BYTES + byHash.size() * ARCHIVE_ENTRY_BYTES;
  // Each entry is hash, absolute offset, unpacked size, then packed size or 0. Offsets add up the
  // stored sizes in map order, so the data section below must be written in that same order.
  for (const auto& [hash, file] : byHash) {
    if (dataOffset > 0xFFFFFFFFu) return tool_fail("pack: archive larger than 4 GiB");
    put_u32(out, hash);
    put_u32(out, static_cast<uint32_t>(dataOffset));
    put_u32(out, file.size);
    put_u32(out, file.packed ? static_cast<uint32_t>(file.stored.size()) : 0);
    dataOffset += file.stored.size();
  }
  // A second pass over the same map writes the stored bytes back to back, so each one lands at the
  // offset computed above.
  for (const auto& [hash, file] : byHash) out.insert(out.end(), file.stored.begin(), file.stored.end());
  if (!tool_write_file(outPath, out)) return tool_fail("pack: cannot write " + outPath);
  return 0;
}

// ---------------------------------------------------------------------------
// list and cat, through the engine's own reader
// ---------------------------------------------------------------------------

ArchiveFile* openForReading(const std::string& path) {
  // Binary mode, so no newline translation moves the entry offsets; nullptr here means only that
  // fopen failed.
  FILE* fp = fopen(path.c_str(), "rb");
  if (!fp) return nullptr;
  return new ArchiveFile(fp, path);
}

int runList(const ToolArgs& args) {
  if (args.size() != 1) return tool_fail("list takes one ARCHIVE (see --help)");
  // The unique_ptr deletes the reader on every return path below.
  std::unique_ptr<ArchiveFile> archive(openForReading(args[0]));
  if (!archive) return tool_fail("list: cannot open " + args[0]);
  printf("hash      size       packed\n");
  for (const ArchiveEntry& entry : archive->entries())
    printf("%08x  %-10u %u\n", entry.hash, entry.size, entry.packedSize);
  return 0;
}

int runCat(const ToolArgs& args) {
  if (args.size() != 2) return tool_fail("cat takes ARCHIVE and PATH (see --help)");
  std::unique_ptr<ArchiveFile> archive(openForReading(args[0]));
  if (!archive) return tool_fail("cat: cannot open " + args[0]);
  size_t size = 0;
  // Through the hash, so an ".xml" path is written without the reader's extra NUL.
  char* data = archive->getFileByHash(kz8_hash(args[1].c_str()), false, &size);
  if (!data) return tool_fail("cat: " + args[1] + " is not in " + args[0]);
  // Written as raw bytes with no newline added, so the output can be redirected to recreate the
  // file.
  fwrite(data, 1, size, stdout);
  // The buffer returned by getFileByHash belongs to the caller and is released here.
  free(data);
  return 0;
}

}  // namespace

KZ8DATA_COMMAND(hash, "hash", "print the name hash of a text",
                "usage: kz8-data hash TEXT\n"
                "Prints the engine's 32-bit name hash of TEXT as 8 lower-case hex digits.\n",
                runHash);

KZ8DATA_COMMAND(pack, "pack", "pack a folder into a KZ8A archive",
                "usage: kz8-data pack [--store] OUT.kz8a DIR\n"
                "Packs every file below DIR, named by its path relative to DIR with '/' separators.\n"
                "Entries are sorted by unsigned hash. An entry is zlib-packed when that makes it\n"
                "smaller, else stored; files compressed already (RTEX textures, STRM streams,\n"
                "shadow maps, Ogg sound) are stored. --store stores every entry (music and movie\n"
                "archives are read in place and must be stored). Two paths with one hash are\n"
                "refused and nothing is written.\n",
                runPack);

KZ8DATA_COMMAND(list, "list", "list the entries of a KZ8A archive",
                "usage: kz8-data list ARCHIVE\n"
                "Prints each entry's hash, unpacked size and packed size (0 = stored).\n",
                runList);

KZ8DATA_COMMAND(cat, "cat", "write one archive entry to standard output",
                "usage: kz8-data cat ARCHIVE PATH\n"
                "Writes the unpacked bytes of PATH, read through the engine's archive reader.\n",
                runCat);
