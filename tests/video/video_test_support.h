// Helpers of the video library's tests: movies made with `kz8-data movie`, a
// captured library log, and waiting for the workers without timing assumptions
// (generous limits, polled).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "video/theora_data_source.h"

class TheoraVideoClip;

namespace kz8test {

// Writes dir/name with `kz8-data movie name ARGS...`; fails the test on error.
std::string makeMovie(const TempDir& dir, const std::string& name, const std::vector<std::string>& args);

// "--frame" arguments for count frames whose luma steps by 8 from 24 (frame n has
// luma 24 + 8 n, n < 26), so a decoded frame tells its number.
std::vector<std::string> numberedFrames(int count);
int lumaOfFrame(int n);

// Polls cond every millisecond for up to 30 seconds.
bool waitFor(const std::function<bool()>& cond);

// Collects the library's log lines while alive (thread safe).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines();
  bool contains(const std::string& text);

 private:
  static void receive(const std::string& text);
  static std::mutex s_mutex;
  static std::vector<std::string> s_lines;
};

// The luma at the top-left of the next due frame, read through a raw Y'CbCr
// (mode 17) clip, with the frame's number; the frame is popped.
struct ShownFrame {
  int number = -1;
  float time = -1.0f;
  int y = -1, cb = -1, cr = -1;
};
// Steps the clip's clock to each frame's display time and takes it; stops at the
// clip's end or after limit frames.
std::vector<ShownFrame> playThrough(TheoraVideoClip* clip, int limit = 1000);

// The bytes of a file, served from memory; once armed, the next read by a thread
// other than the creating one (a worker) blocks until released, so a test can hold
// a worker inside a decoding step.
class GatedSource : public TheoraDataSource {
 public:
  explicit GatedSource(const std::string& path);
  int read(void* output, int nBytes) override;
  std::string describe() override { return "Gated Source"; }
  void seek(long byteIndex) override { m_position = byteIndex; }
  long size() override { return static_cast<long>(m_bytes.size()); }
  long tell() override { return m_position; }

  void arm();
  void waitUntilBlocked();  // fails the test after 30 s
  void release();

 private:
  std::string m_bytes;
  long m_position = 0;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_armed = false;
  bool m_blocked = false;
  std::thread::id m_owner;
};

}  // namespace kz8test
