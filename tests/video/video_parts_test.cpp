// The small parts of the video library: data sources, the clock, the sound packet
// queue, the exception and the helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "video/theora_audio_interface.h"
#include "video/theora_audio_packet_queue.h"
#include "video/theora_data_source.h"
#include "video/theora_exception.h"
#include "video/theora_timer.h"
#include "video/theora_util.h"
#include "video/theora_video_manager.h"
#include "video/video_test_support.h"

using namespace kz8test;

namespace {

// Each byte is computed from its index alone, so any slice can be checked against bytes.substr of
// the same range; the i / 256 term shifts each run of 256 bytes, so consecutive runs are not
// identical copies.
std::string numberedBytes(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; i++) bytes[i] = static_cast<char>(i * 7 + i / 256);
  return bytes;
}

// The file holds 8000 bytes, and the stream is moved to 1000 before the slice is made, so slice
// offset 0 is file byte 1000 and the slice's 5000 bytes end at file byte 6000.
TEST(VideoDataSource, AFileSliceIsReadInPlace) {
  TempDir dir;
  const std::string bytes = numberedBytes(8000);
  writeFile(dir.file("archive"), bytes);
  FILE* stream = fopen(dir.file("archive").c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  fseek(stream, 1000, SEEK_SET);
  {
    TheoraFileDataSource slice(stream, 5000);
    EXPECT_EQ(slice.size(), 5000);
    EXPECT_EQ(slice.describe(), "File Source");
    EXPECT_EQ(slice.tell(), 0);
    char buffer[6000];
    // Reads stop at the end of the slice, not of the file.
    EXPECT_EQ(slice.read(buffer, 4096), 4096);
    // Only 5000 - 4096 = 904 bytes of the slice remain, so the second read is cut short and the
    // third returns 0.
    EXPECT_EQ(slice.read(buffer + 4096, 4096), 904);
    EXPECT_EQ(slice.read(buffer, 10), 0);
    EXPECT_EQ(std::string(buffer, 5000), bytes.substr(1000, 5000));
    slice.seek(0);
    EXPECT_EQ(slice.tell(), 0);
    // From 4990, only 10 bytes of the slice are left, so a request for 100 yields 10.
    slice.seek(4990);
    EXPECT_EQ(slice.read(buffer, 100), 10);
  }
  // The stream stays open: the archive owns it.
  EXPECT_EQ(fseek(stream, 0, SEEK_SET), 0);
  {
    // Size 0 means the whole file from its start.
    fseek(stream, 1000, SEEK_SET);
    TheoraFileDataSource whole(stream, 0);
    EXPECT_EQ(whole.size(), 8000);
    EXPECT_EQ(whole.tell(), 0);
  }
  // Destroying the slices left the stream open, so the test closes it itself.
  fclose(stream);

  TheoraFileDataSource byName(dir.file("archive"));
  EXPECT_EQ(byName.size(), 8000);
  // A missing file gives an empty source rather than an exception, unlike the memory source: size
  // is 0 and reads return 0.
  TheoraFileDataSource missing(dir.file("missing"));
  char c;
  EXPECT_EQ(missing.size(), 0);
  EXPECT_EQ(missing.read(&c, 1), 0);
}

// The memory source prefixes the path with MEM: in describe. Its reads are clamped to the 3000
// bytes it holds: from 2500, a request for 1000 bytes yields 500 and leaves tell at 3000.
TEST(VideoDataSource, AMemorySourceHoldsTheWholeFile) {
  TempDir dir;
  const std::string bytes = numberedBytes(3000);
  writeFile(dir.file("clip.ogv"), bytes);
  TheoraMemoryFileDataSource source(dir.file("clip.ogv"));
  EXPECT_EQ(source.describe(), "MEM:" + dir.file("clip.ogv"));
  EXPECT_EQ(source.size(), 3000);
  char buffer[4000];
  source.seek(2500);
  EXPECT_EQ(source.read(buffer, 1000), 500);
  EXPECT_EQ(std::string(buffer, 500), bytes.substr(2500));
  EXPECT_EQ(source.tell(), 3000);
  EXPECT_EQ(source.read(buffer, 10), 0);
  source.seek(5000);  // past the end reads nothing
  EXPECT_EQ(source.read(buffer, 10), 0);

  try {
    // Here a missing file throws, with the path in the text.
    TheoraMemoryFileDataSource nothing(dir.file("missing.ogv"));
    FAIL() << "no exception";
  } catch (_TheoraGenericException& e) {
    EXPECT_EQ(e.getText(), "Can't open video file: " + dir.file("missing.ogv"));
  }
}

// Time advances by the elapsed time multiplied by the speed. For example, 0.5 at speed 1, then
// 0.25 at speed 2, gives 1.0. While paused, a 5-second update adds nothing, and seek sets the time
// directly.
TEST(VideoTimer, AdvancesBySpeedUnlessPaused) {
  TheoraTimer timer;
  timer.update(0.5f);
  EXPECT_FLOAT_EQ(timer.getTime(), 0.5f);
  timer.setSpeed(2.0f);
  timer.update(0.25f);
  EXPECT_FLOAT_EQ(timer.getTime(), 1.0f);
  timer.pause();
  EXPECT_TRUE(timer.isPaused());
  timer.update(5.0f);
  EXPECT_FLOAT_EQ(timer.getTime(), 1.0f);
  timer.play();
  timer.seek(3.0f);
  EXPECT_FLOAT_EQ(timer.getTime(), 3.0f);
}

// Records what reaches the interface.
class RecordingAudio : public TheoraAudioInterface {
 public:
  // No clip, 2 channels and frequency 8, matching the queue below; addSamples keeps every sample
  // in the order the queue flushes them.
  RecordingAudio() : TheoraAudioInterface(nullptr, 2, 8) {}
  void addSamples(float* data, int count) override { samples.insert(samples.end(), data, data + count); }
  std::vector<float> samples;
};

class TestPacketQueue : public TheoraAudioPacketQueue {
 public:
  // Sets the protected frequency and channel count directly, so queue lengths are counted at 8
  // frames per second on 2 channels.
  TestPacketQueue() {
    m_audioFrequency = 8;
    m_numAudioChannels = 2;
  }
};

TEST(VideoAudioPacketQueue, InterleavesScalesAndFlushesInOrder) {
  TestPacketQueue queue;
  float left[3] = {0.2f, 0.4f, 0.6f}, right[3] = {-0.2f, -0.4f, -0.6f};
  float* planar[2] = {left, right};
  // The planar packet of 3 samples per channel is interleaved left, right and scaled: 0.2 becomes
  // 0.1, and -0.2 becomes -0.1.
  queue.addAudioPacket(planar, 3, 0.5f);  // gain below 1 scales
  float interleaved[4] = {1.0f, -1.0f, 0.5f, -0.5f};
  queue.addAudioPacket(interleaved, 2, 1.5f);  // gain of 1 or more copies
  // 3 + 2 = 5 frames at 8 per second make 0.625 s, written here as 10 samples over 8 × 2.
  EXPECT_FLOAT_EQ(queue.getAudioPacketQueueLength(), 10.0f / 16.0f);
  RecordingAudio audio;
  // Flushing hands the packets over in the order they were added and empties the queue, so the
  // length drops to 0.
  queue.flushAudioPackets(&audio);
  std::vector<float> expected = {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 1.0f, -1.0f, 0.5f, -0.5f};
  ASSERT_EQ(audio.samples.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) EXPECT_FLOAT_EQ(audio.samples[i], expected[i]) << i;
  EXPECT_FLOAT_EQ(queue.getAudioPacketQueueLength(), 0.0f);
}

TEST(VideoException, DescribesItselfWithThePathBelowSrc) {
  // describe keeps the path after its src/ part: the path of raised becomes Theora/clip.cpp. A
  // path without src/, such as lib/clip.cpp, stays whole.
  _TheoraGenericException raised("it broke", "TheoraGenericException", "/home/build/src/Theora/clip.cpp", 387);
  EXPECT_EQ(raised.getText(), "it broke");
  EXPECT_EQ(raised.describe(), "[Theora/clip.cpp:387] - it broke");
  _TheoraGenericException elsewhere("x", "TheoraGenericException", "lib/clip.cpp", 5);
  EXPECT_EQ(elsewhere.describe(), "[lib/clip.cpp:5] - x");

  LogCapture log;
  // The framed report reaches the log as a single entry, since contains compares whole lines.
  raised.writeOutput();
  EXPECT_TRUE(log.contains("----------------\nException Error!\n\n[Theora/clip.cpp:387] - it broke\n----------------"));
}

TEST(VideoUtil, TextsAndPowersOfTwo) {
  // strf prints three decimals, so 1/3 becomes 0.333. _nextPow2 rounds up to a power of two, maps
  // 0 to 1 and keeps exact powers such as 1024.
  EXPECT_EQ(str(-42), "-42");
  EXPECT_EQ(strf(1.0f / 3.0f), "0.333");
  struct {
    int in, out;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {640, 1024}, {1024, 1024}};
  for (auto c : cases) EXPECT_EQ(_nextPow2(c.in), c.out) << c.in;
}

}  // namespace
