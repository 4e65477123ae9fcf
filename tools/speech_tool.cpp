// kz8-data speech: writes an "AUFS" speech archive from a folder of Ogg Vorbis
// recordings named by their text keys.
#include <cstdio>
#include <cstring>
#include <map>

#include "audio/speech_format.h"
#include "core/hash.h"
#include "tool.h"
#include "tool_io.h"

namespace {

const char* const USAGE =
    "usage: kz8-data speech DIR OUT.kzs\n"
    "\n"
    "Writes the speech archive of one language: every file DIR/<key>.ogg becomes\n"
    "the recording of the text key <key> (an Ogg Vorbis file). The archive is\n"
    "\"AUFS\", the entry count, the directory of {id, offset, size} sorted by id\n"
    "(the hash of the key, as an unsigned number), then the recordings.\n"
    "Keys whose hashes collide, empty files and files that are not Ogg streams\n"
    "are refused, and nothing is written.\n";

struct Recording {
  std::string key;
  Bytes bytes;
};

std::string hex(uint32_t value) {
  char text[16];
  snprintf(text, sizeof(text), "%08x", value);
  return text;
}

int runSpeech(const ToolArgs& args) {
  if (args.size() != 2) return tool_fail("speech takes DIR and OUT.kzs (see --help)");
  const std::string& dir = args[0];
  const std::string& outPath = args[1];

  std::vector<std::string> files;
  try {
    files = tool_list_files(dir);
  } catch (const std::exception& e) {
    return tool_fail("speech: cannot read " + dir + ": " + e.what());
  }
  std::map<uint32_t, Recording> byId;  // ordered by unsigned id
  const std::string extension = ".ogg";
  for (const std::string& file : files) {
    if (file.size() <= extension.size() || file.compare(file.size() - extension.size(), extension.size(), extension))
      return tool_fail("speech: " + file + " is not named <key>.ogg");
    Recording recording;
    recording.key = file.substr(0, file.size() - extension.size());
    if (!tool_read_file(dir + "/" + file, &recording.bytes)) return tool_fail("speech: cannot read " + file);
    if (recording.bytes.size() < 4 || memcmp(recording.bytes.data(), "OggS", 4) != 0)
      return tool_fail("speech: " + file + " is not an Ogg file");
    const uint32_t id = kz8_hash(recording.key.c_str());
    if (byId.count(id))
      return tool_fail("speech: keys '" + byId[id].key + "' and '" + recording.key + "' have the same hash " +
                       hex(id) + "; nothing written");
    byId[id] = std::move(recording);
  }

  Bytes out;
  put_bytes(out, SPEECH_ARCHIVE_MAGIC, 4);
  put_u32(out, static_cast<uint32_t>(byId.size()));
  uint64_t offset = SPEECH_HEADER_BYTES + uint64_t{SPEECH_ENTRY_BYTES} * byId.size();
  for (const auto& [id, recording] : byId) {
    if (offset + recording.bytes.size() > UINT32_MAX) return tool_fail("speech: the archive would pass 4 GiB");
    put_u32(out, id);
    put_u32(out, static_cast<uint32_t>(offset));
    put_u32(out, static_cast<uint32_t>(recording.bytes.size()));
    offset += recording.bytes.size();
  }
  for (const auto& [id, recording] : byId) put_bytes(out, recording.bytes.data(), recording.bytes.size());
  if (!tool_write_file(outPath, out)) return tool_fail("speech: cannot write " + outPath);
  return 0;
}

}  // namespace

KZ8DATA_COMMAND(speech, "speech", "AUFS speech archive from a folder of Ogg recordings", USAGE, runSpeech);
