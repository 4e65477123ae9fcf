// Helpers shared by every test program: temporary folders, files, running the
// data tool and the game, and pointing the engine's folders at a test fixture.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kz8test {

// A fresh folder below the system's temporary folder, removed with the object.
// path() ends with "/", ready to be a data or user folder.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + name; }

 private:
  std::string m_path;
  int m_owner = 0;  // the process that made it: a death test's child, which ends through exit, leaves it
};

// Makes the death tests that follow in this test fork the test process when it
// runs no thread but its own, and start it afresh otherwise ("threadsafe").
// Starting afresh runs the program and the test's fixture again for every
// dying statement, seconds a case under the sanitizers; forking a process with
// other threads could copy a lock one of them holds, or leave LeakSanitizer
// warning about them after the message a test reads.
void forkDeathTestsIfSingleThreaded();

// A file of the source tree by its path from the tree's root ("demo/...").
std::string sourcePath(const std::string& relative);

void writeFile(const std::string& path, const std::string& bytes);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

struct CommandResult {
  int status = -1;  // exit status, or -1 when the command did not exit normally
  std::string output;  // standard output and standard error together, unless split
};
// Runs a command through /bin/sh with its output captured. Arguments are quoted.
CommandResult run(const std::vector<std::string>& argv);

// `kz8-data ARGS...`
CommandResult runTool(const std::vector<std::string>& args);

// RMS of the last second of a 16-bit stereo 44,100 Hz WAV file as OpenAL Soft's
// wave output writes it; -1 when it cannot be read.
double wavLastSecondLevel(const std::string& bytes);
// RMS of the same kind of file between two times in seconds; a negative time
// counts from the end, and 0 as the end means the end of the file.
double wavLevel(const std::string& bytes, double fromSecond, double toSecond);
// The second such a file had reached when it was size bytes long (the writer
// adds its samples as it goes); -1 when it cannot be read.
double wavSecondAtSize(const std::string& bytes, uint64_t size);

// An OpenAL Soft configuration that sends the default device to a WAV file:
// writes dir/alsoft.conf and points ALSOFT_CONF and ALSOFT_DRIVERS at it. Must
// run before the process opens its first OpenAL device: OpenAL Soft reads its
// configuration once per process, at its first use. Answers the WAV's path.
std::string routeOpenALToWaveFile(const TempDir& dir);

// Writes "<dataFolder>audio/speech/english.kzs", the speech archive holding
// each recording (Ogg Vorbis bytes) under its text key, with the data tool
// (`kz8-data speech`); fails the test on error.
void writeSpeechArchive(const std::string& dataFolder, const std::map<std::string, std::string>& recordings);

// Packs dir into dir/../<name>.kz8a with the data tool and fails the test on error.
void packArchive(const std::string& archivePath, const std::string& dir, bool storeAll = false);

// The files of the interface's hotspot rings ("ui/hotspot": one plain 8 x 8
// frame) below a graphics folder such as "graphics/1280x720/", as {path,
// bytes}. A game makes its interface at its first location change, and the
// interface cannot be made without them. Built with the data tool once per
// process; fails the test on error.
std::vector<std::pair<std::string, std::string>> interfaceRingFiles(const std::string& graphicsFolder);

// The text as a regular expression matching it literally (death-test messages).
std::string rx(const std::string& text);

}  // namespace kz8test
