/*
 * Provides the video tests' helpers: movies built by running the data tool, a polling wait, a log
 * capture that takes over the library's log function, a frame-by-frame player, and a data source
 * that can hold a worker inside a read. LogCapture keeps its lines in static storage under one
 * mutex, because the library may log from worker threads as well as from the test thread.
 * GatedSource needs arm before the read it should stop, then waitUntilBlocked to know a worker is
 * parked, then release to let it go on. Reads from the thread that created the source are never
 * held.
 */
#include "video/video_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "video/theora_video_clip.h"
#include "video/theora_video_frame.h"
#include "video/theora_video_manager.h"

namespace kz8test {

// Runs the tool as movie, the path, then the arguments. A nonzero status fails the test with the
// tool's output, but the path is still returned.
std::string makeMovie(const TempDir& dir, const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"movie", dir.file(name)};
  all.insert(all.end(), args.begin(), args.end());
  CommandResult result = runTool(all);
  EXPECT_EQ(result.status, 0) << result.output;
  return dir.file(name);
}

// Frame 3, for example, gets 24 + 24 = 48.
int lumaOfFrame(int n) { return 24 + 8 * n; }

std::vector<std::string> numberedFrames(int count) {
  std::vector<std::string> args;
  for (int n = 0; n < count; n++) {
    args.push_back("--frame");
    args.push_back(std::to_string(lumaOfFrame(n)) + ",128,128");
  }
  return args;
}

bool waitFor(const std::function<bool()>& cond) {
  // Checks up to 30000 times with a 1 ms sleep in between, then once more, so a condition that
  // turns true right at the limit is still seen.
  for (int i = 0; i < 30000; i++) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return cond();
}

std::mutex LogCapture::s_mutex;
std::vector<std::string> LogCapture::s_lines;

// Clears the lines of any earlier capture and installs receive. The storage is static, so captures
// share it, and the destructor sets the log function back to nullptr.
LogCapture::LogCapture() {
  std::lock_guard<std::mutex> guard(s_mutex);
  s_lines.clear();
  TheoraVideoManager::setLogFunction(receive);
}

LogCapture::~LogCapture() { TheoraVideoManager::setLogFunction(nullptr); }

// Runs on whichever thread logs, so it takes the same mutex as lines and contains.
void LogCapture::receive(const std::string& text) {
  std::lock_guard<std::mutex> guard(s_mutex);
  s_lines.push_back(text);
}

// Returns a copy, so the caller can inspect it while workers keep logging.
std::vector<std::string> LogCapture::lines() {
  std::lock_guard<std::mutex> guard(s_mutex);
  return s_lines;
}

bool LogCapture::contains(const std::string& text) {
  std::lock_guard<std::mutex> guard(s_mutex);
  // Matches whole entries, not substrings, so a multi-line entry must be given in full.
  for (const std::string& line : s_lines)
    if (line == text) return true;
  return false;
}

std::vector<ShownFrame> playThrough(TheoraVideoClip* clip, int limit) {
  std::vector<ShownFrame> shown;
  while (static_cast<int>(shown.size()) < limit) {
    // Wait for the next frame, or for the decoder to run out of data.
    TheoraVideoFrame* frame = nullptr;
    bool ok = waitFor([&] {
      if (clip->countReadyFrames() > 0) return true;
      return clip->getEndOfFile() && clip->countReadyFrames() == 0;
    });
    if (!ok) {
      ADD_FAILURE() << "no frame and no end after 30 s";
      break;
    }
    // After the wait, zero ready frames means the end of file was reached.
    if (clip->countReadyFrames() == 0) break;
    clip->updateToNextFrame();
    frame = clip->getNextFrame();
    // The clock may land a rounding step short of the display time.
    if (!frame) {
      clip->update(1e-4f);
      frame = clip->getNextFrame();
    }
    if (!frame) {
      ADD_FAILURE() << "a ready frame was not handed out at its time";
      break;
    }
    ShownFrame s;
    s.number = frame->getFrameNumber();
    s.time = frame->getTimeToDisplay();
    // Only in TH_YUV mode are the first three buffer bytes read as Y, Cb and Cr; otherwise those
    // fields stay -1.
    if (clip->getOutputMode() == TH_YUV) {
      unsigned char* p = frame->getBuffer();
      s.y = p[0];
      s.cb = p[1];
      s.cr = p[2];
    }
    clip->popFrame();
    shown.push_back(s);
  }
  return shown;
}

// Loads the whole file up front and records the creating thread, whose reads pass the gate.
GatedSource::GatedSource(const std::string& path) : m_bytes(readFile(path)), m_owner(std::this_thread::get_id()) {}

int GatedSource::read(void* output, int nBytes) {
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Sets m_blocked and notifies so waitUntilBlocked can wake, then waits until release clears
    // m_armed.
    if (m_armed && std::this_thread::get_id() != m_owner) {
      m_blocked = true;
      m_changed.notify_all();
      m_changed.wait(lock, [this] { return !m_armed; });
      m_blocked = false;
    }
  }
  long left = static_cast<long>(m_bytes.size()) - m_position;
  // A negative position, a position at or past the end, or a request that is not positive reads 0
  // bytes.
  if (m_position < 0 || left <= 0 || nBytes <= 0) return 0;
  int n = static_cast<int>(std::min<long>(left, nBytes));
  memcpy(output, m_bytes.data() + m_position, static_cast<size_t>(n));
  m_position += n;
  return n;
}

void GatedSource::arm() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_armed = true;
}

void GatedSource::waitUntilBlocked() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The predicate form returns at once if a worker is already parked.
  if (!m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_blocked; }))
    ADD_FAILURE() << "no worker read the gated source within 30 s";
}

void GatedSource::release() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Clearing m_armed wakes the parked reader and lets every later read through.
  m_armed = false;
  m_changed.notify_all();
}

}  // namespace kz8test
