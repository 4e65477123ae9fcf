/*
 * Gathers helpers shared by the tests. It makes temporary folders that only the process that made
 * them removes, reads and writes files, and runs shell commands or the data tool with stdout and
 * stderr captured. It measures level in the 16-bit stereo WAV files that OpenAL Soft can be routed
 * to write, builds archives and speech archives through the data tool, escapes regular
 * expressions, and makes a small interface texture. The helpers that call the tool assert on its
 * exit status and print its output when it fails.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kz8test {

namespace {

// A fatal error in a test must never wait on an error box.
struct NoMessageBox {
  // Runs during static initialisation; because overwrite is 0, a value already in the environment
  // wins.
  NoMessageBox() { setenv("KZ8_NO_MESSAGE_BOX", "1", 0); }
} s_noMessageBox;

}  // namespace

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/kz8test-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> buffer(base.begin(), base.end());
  buffer.push_back(0);
  if (!mkdtemp(buffer.data())) {
    // On failure m_path stays empty, so the destructor removes nothing.
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  m_path = std::string(buffer.data()) + "/";
  // The owner's pid is kept so that a forked child, such as a death test, does not remove the
  // parent's folder when it exits.
  m_owner = getpid();
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!m_path.empty() && getpid() == m_owner) std::filesystem::remove_all(m_path, ignored);
}

std::string sourcePath(const std::string& relative) { return std::string(KZ8_SOURCE_DIR) + relative; }

void writeFile(const std::string& path, const std::string& bytes) {
  // Creates any missing parent folders first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  writeFile(path, std::string(bytes.begin(), bytes.end()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  // A file that cannot be opened reads as an empty string.
  buffer << in.rdbuf();
  return buffer.str();
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

void forkDeathTestsIfSingleThreaded() {
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/self/task", error);
  // /proc/self/task has one entry per thread; if it cannot be read, the count is 0 and the
  // threadsafe style is chosen.
  const auto threads = error ? 0 : std::distance(tasks, std::filesystem::directory_iterator());
  // The "fast" style forks the running process directly, which is only sound with one thread.
  GTEST_FLAG_SET(death_test_style, threads == 1 ? "fast" : "threadsafe");
}

namespace {

std::string shellQuote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) {
    // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

}  // namespace

CommandResult run(const std::vector<std::string>& argv) {
  std::string command;
  for (const std::string& arg : argv) command += shellQuote(arg) + " ";
  // stderr is merged into the captured output.
  command += "2>&1";
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  // If popen fails, the result comes back with no output.
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  // A command killed by a signal reports -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

CommandResult runTool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {KZ8_DATA_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv);
}

namespace {

constexpr size_t WAV_RATE = 44100, WAV_CHANNELS = 2;

// The offset of the "data" chunk's header, or 0 without one.
size_t wavDataChunk(const std::string& bytes) {
  // Walks the chunks from the header at offset 12; in a file with a 16-byte "fmt " chunk, that
  // chunk sits at 12, and the next header sits at 12+8+16 = 36.
  size_t at = 12;  // after "RIFF", the size and "WAVE"
  while (at + 8 <= bytes.size()) {
    if (bytes.compare(at, 4, "data") == 0) return at;
    uint32_t size;
    memcpy(&size, &bytes[at + 4], 4);
    at += 8 + size;
  }
  return 0;
}

}  // namespace

double wavSecondAtSize(const std::string& bytes, uint64_t size) {
  const size_t at = wavDataChunk(bytes);
  if (at == 0) return -1;
  const uint64_t start = at + 8;
  // One second of 16-bit stereo at 44100 Hz is 176,400 bytes, so a size equal to the data start
  // plus 176,400 gives 1.0.
  return size <= start ? 0.0 : static_cast<double>(size - start) / (WAV_RATE * WAV_CHANNELS * 2);
}

double wavLevel(const std::string& bytes, double fromSecond, double toSecond) {
  const size_t rate = WAV_RATE, channels = WAV_CHANNELS;
  const size_t at = wavDataChunk(bytes);
  if (at != 0) {
    uint32_t size;
    memcpy(&size, &bytes[at + 4], 4);
    {
      // The sample count is capped by the bytes actually present, so a file whose header size runs
      // past its end is still read.
      const size_t samples = std::min<size_t>(size, bytes.size() - at - 8) / 2;
      const double seconds = static_cast<double>(samples) / (rate * channels);
      // A negative start counts back from the end, and an end of 0 or less is also taken from the
      // end; the pair (-1, 0) is therefore the last second.
      if (fromSecond < 0) fromSecond += seconds;
      if (toSecond <= 0) toSecond += seconds;
      // Seconds become sample frames and then are multiplied by the channel count, so the range
      // starts on a frame boundary.
      const size_t first = static_cast<size_t>(std::max(0.0, fromSecond) * rate) * channels;
      const size_t last = std::min(samples, static_cast<size_t>(std::max(0.0, toSecond) * rate) * channels);
      // An empty range reports -1, the same as a file with no data chunk.
      if (last <= first) return -1;
      double sum = 0;
      for (size_t i = first; i < last; ++i) {
        int16_t v;
        memcpy(&v, &bytes[at + 8 + 2 * i], 2);
        sum += static_cast<double>(v) * v;
      }
      // Root mean square of the 16-bit samples, between 0 and 32768.
      return std::sqrt(sum / static_cast<double>(last - first));
    }
  }
  return -1;
}

double wavLastSecondLevel(const std::string& bytes) { return wavLevel(bytes, -1.0, 0.0); }

std::string routeOpenALToWaveFile(const TempDir& dir) {
  std::string wav = dir.file("out.wav");
  writeFile(dir.file("alsoft.conf"), "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                                     "frequency=44100\n[wave]\nfile=" + wav + "\n");
  // Points OpenAL Soft at the written config; its wave output of 44100 Hz, stereo and int16
  // matches what wavLevel assumes.
  setenv("ALSOFT_CONF", dir.file("alsoft.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  return wav;
}

void packArchive(const std::string& archivePath, const std::string& dir, bool storeAll) {
  std::vector<std::string> args = {"pack"};
  if (storeAll) args.push_back("--store");
  args.push_back(archivePath);
  args.push_back(dir);
  CommandResult result = runTool(args);
  // ASSERT_EQ in a void helper returns only from this helper; the calling test continues unless it
  // checks for a fatal failure.
  ASSERT_EQ(result.status, 0) << result.output;
}

void writeSpeechArchive(const std::string& dataFolder, const std::map<std::string, std::string>& recordings) {
  TempDir recordingsFolder;
  // Each key becomes a file name ending in .ogg inside a folder that is removed afterwards.
  for (const auto& [key, bytes] : recordings) writeFile(recordingsFolder.file(key + ".ogg"), bytes);
  std::filesystem::create_directories(dataFolder + "audio/speech");
  CommandResult result = runTool({"speech", recordingsFolder.path(), dataFolder + "audio/speech/english.kzs"});
  ASSERT_EQ(result.status, 0) << result.output;
}

std::string rx(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Puts a backslash before each regex metacharacter, so "a.b" becomes "a\.b".
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> interfaceRingFiles(const std::string& graphicsFolder) {
  // Made once per process and reused by later calls; if the tool leaves no file, the string stays
  // empty and the next call tries again.
  static std::string s_texture;
  if (s_texture.empty()) {
    TempDir dir;
    writeFile(dir.file("rings.recipe"), "size 8 8\nfill 2F8C8A\n");
    CommandResult image = runTool({"image", dir.file("rings.recipe"), dir.file("rings.png")});
    EXPECT_EQ(image.status, 0) << image.output;
    CommandResult texture = runTool({"texture", dir.file("rings.png"), dir.file("rings.tex")});
    EXPECT_EQ(texture.status, 0) << texture.output;
    s_texture = readFile(dir.file("rings.tex"));
  }
  const std::string frames =
      "<animation><frame x=\"0\" y=\"0\" width=\"8\" height=\"8\" xOffset=\"0\" yOffset=\"0\"/></animation>";
  // Returns path and content pairs for the caller to write, not files on disk.
  return {{graphicsFolder + "ui/hotspot.tex", s_texture}, {graphicsFolder + "ui/hotspot.xml", frames}};
}

}  // namespace kz8test
