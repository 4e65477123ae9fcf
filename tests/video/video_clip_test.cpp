// Decoding clips made by `kz8-data movie` through the manager and its workers:
// frame numbers and display times, the duration, seeking, stopping, restarting,
// late frames, held pictures and the end of a clip.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "video/theora_exception.h"
#include "video/theora_frame_queue.h"
#include "video/theora_timer.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_frame.h"
#include "video/theora_video_manager.h"
#include "video/video_test_support.h"

using namespace kz8test;

namespace {

constexpr float CLIP_FRAME = 1.0f / 25.0f;

std::vector<std::string> withArgs(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

void expectFramesFrom(const std::vector<ShownFrame>& shown, int first, size_t count) {
  ASSERT_EQ(shown.size(), count);
  for (size_t i = 0; i < shown.size(); i++) {
    int n = first + static_cast<int>(i);
    EXPECT_EQ(shown[i].number, n);
    EXPECT_NEAR(shown[i].time, n * CLIP_FRAME, 1e-4);
    EXPECT_EQ(shown[i].y, lumaOfFrame(n)) << "frame " << n << " shows another picture";
  }
}

TEST(VideoClip, EveryFrameComesWithItsNumberTimeAndPicture) {
  TempDir dir;
  std::string path = makeMovie(dir, "n.ogv", numberedFrames(20));
  TheoraVideoManager manager(2);
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_YUV);
  EXPECT_EQ(clip->getName(), "File Source");
  EXPECT_EQ(clip->getWidth(), 64);
  EXPECT_EQ(clip->getHeight(), 64);
  EXPECT_FLOAT_EQ(clip->getFPS(), 25.0f);
  EXPECT_EQ(clip->getQueueSize(), 8);  // the default
  expectFramesFrom(playThrough(clip), 0, 20);
  EXPECT_TRUE(clip->getEndOfFile());
  EXPECT_TRUE(clip->isDone());
  EXPECT_EQ(clip->getNumDroppedFrames(), 0);
}

TEST(VideoClip, DurationComesFromTheTailOfTheFile) {
  struct Case {
    std::vector<std::string> args;
    float duration;
  } cases[] = {
      {numberedFrames(20), 0.8f},
      {withArgs(numberedFrames(7), {"--fps", "30"}), 7.0f / 30.0f},
      {withArgs(numberedFrames(10), {"--fps", "30000/1001"}), 10.0f * 1001.0f / 30000.0f},
      {{"--frame", "60,128,128*50"}, 2.0f},  // one picture held: duplicates count
      {withArgs({"--frame", "pattern*300"}, {"--size", "320x240", "--quality", "63"}), 12.0f},  // beyond 4 KiB
      {withArgs(numberedFrames(25), {"--tone", "440"}), 1.0f},  // sound pages after the last picture
  };
  TempDir dir;
  TheoraVideoManager manager(1);
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    std::string path = makeMovie(dir, "d" + std::to_string(i++) + ".ogv", c.args);
    TheoraVideoClip* clip = manager.createVideoClip(path, TH_RGB);
    EXPECT_NEAR(clip->getDuration(), c.duration, 1e-4);
    manager.destroyVideoClip(clip);
  }
}

// The length is looked for in the last 200 KiB only; further from the end it is
// unknown, and the clip still plays to its end.
TEST(VideoClip, ALengthOutOfReachOfTheTailIsUnknown) {
  TempDir dir;
  std::string path = makeMovie(dir, "far.ogv", numberedFrames(10));
  writeFile(path, readFile(path) + std::string(210000, '\0'));
  LogCapture log;
  TheoraVideoManager manager(1);
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_YUV);
  EXPECT_FLOAT_EQ(clip->getDuration(), -1.0f);
  EXPECT_TRUE(log.contains("unable to determine file duration!"));
  expectFramesFrom(playThrough(clip), 0, 10);
  EXPECT_TRUE(clip->isDone());
}

TEST(VideoClip, ASeekLandsOnTheRequestedFrame) {
  TempDir dir;
  // Keyframes every 4 frames, so most targets need the keyframe search and a
  // fine seek through the frames after it.
  std::string path = makeMovie(dir, "s.ogv", withArgs(numberedFrames(26), {"--keyframe-interval", "4"}));
  TheoraVideoManager manager(1);
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_YUV);
  for (int target : {13, 0, 1, 2, 5, 8, 9, 19, 24, 25, 3}) {
    SCOPED_TRACE(target);
    // A full queue takes no decoding work, but a pending seek still needs a worker.
    ASSERT_TRUE(waitFor([&] { return clip->countReadyFrames() == 8 || clip->getEndOfFile(); }));
    clip->seekToFrame(target);
    std::vector<ShownFrame> shown = playThrough(clip, 2);
    expectFramesFrom(shown, target, target == 25 ? 1 : 2);
    EXPECT_NEAR(clip->getPlaybackTime(), (target + shown.size() - 1) * CLIP_FRAME, 1e-4);
  }
  // A seek by time truncates to the frame.
  clip->seek(0.41f);
  expectFramesFrom(playThrough(clip, 1), 10, 1);
}

// A clock whose seek, once armed, holds the worker that makes it until released,
// so the application's thread can run in the middle of a worker's seek.
class ClockHeldInSeek : public TheoraTimer {
 public:
  void seek(float time) override {
    TheoraTimer::seek(time);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_armed) return;
    m_held = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_armed; });
  }
  void arm() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = true;
  }
  void waitUntilHeld() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_held; }))
      ADD_FAILURE() << "no worker sought within 30 s";
  }
  void release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_armed = false;
  bool m_held = false;
};

// The game keeps advancing the clock while a worker seeks; an update that lands
// on the seek would put the clock past the target, and the frames after it would
// be dropped as late.
TEST(VideoClip, AnUpdateDuringAWorkersSeekLeavesTheSeekInPlace) {
  TempDir dir;
  std::string path = makeMovie(dir, "u.ogv", numberedFrames(26));
  ClockHeldInSeek clock;  // outlives the clip
  TheoraVideoManager manager(1);
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_YUV);
  clip->setTimer(&clock);
  ASSERT_TRUE(waitFor([&] { return clip->countReadyFrames() == 8; }));
  clock.arm();
  clip->seekToFrame(13);
  clock.waitUntilHeld();
  clip->update(0.5f);
  clock.release();
  ASSERT_TRUE(waitFor([&] { return clip->countReadyFrames() > 0; }));
  EXPECT_NEAR(clip->getPlaybackTime(), 13 * CLIP_FRAME, 1e-4);
  expectFramesFrom(playThrough(clip, 4), 13, 4);
  EXPECT_EQ(clip->getNumDroppedFrames(), 0);
}

TEST(VideoClip, StopHoldsEverythingUntilAWorkerHasSoughtToTheStart) {
  TempDir dir;
  std::string path = makeMovie(dir, "s.ogv", numberedFrames(20));
  TheoraVideoManager manager(1);
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_YUV);
  playThrough(clip, 12);
  clip->stop();
  EXPECT_TRUE(clip->isPaused());
  // Until the worker carries the seek out, nothing counts as ready or is handed out.
  EXPECT_EQ(clip->countReadyFrames(), 0);
  EXPECT_EQ(clip->getNextFrame(), nullptr);
  clip->play();
  expectFramesFrom(playThrough(clip, 5), 0, 5);
}

TEST(VideoClip, ARestartBeginsAgainAtFrameZero) {
  TempDir dir;
  std::string path = makeMovie(dir, "r.ogv", numberedFrames(20));
  TheoraVideoManager manager(1);
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_YUV);
  playThrough(clip);
  ASSERT_TRUE(clip->isDone());
  clip->restart();
  EXPECT_FALSE(clip->isDone());
  EXPECT_FLOAT_EQ(clip->getPlaybackTime(), 0.0f);
  expectFramesFrom(playThrough(clip), 0, 20);
}

TEST(VideoClip, LateFramesAreDecodedButNotConvertedExceptEverySixteenth) {
  TempDir dir;
  std::string path = makeMovie(dir, "l.ogv", numberedFrames(24));
  TheoraVideoManager manager(1);
  GatedSource* source = new GatedSource(path);
  source->arm();  // the headers are read on this thread; the first worker read waits
  TheoraVideoClip* clip = manager.createVideoClip(source, TH_YUV);
  source->waitUntilBlocked();
  clip->update(0.7f);  // frames 1 to 16 end before 0.7 s
  source->release();
  ASSERT_TRUE(waitFor([&] { return clip->countReadyFrames() == 8; }));
  // Frame 0 and frame 16 were converted although late; the handout drops both,
  // since later ready frames stand behind them.
  EXPECT_EQ(clip->getNumDroppedFrames(), 15);
  TheoraVideoFrame* frame = clip->getNextFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getFrameNumber(), 17);
  EXPECT_EQ(clip->getNumDroppedFrames(), 17);
  clip->popFrame();
  // Far behind: frame 23 is decoded late and not converted; of the ready frames
  // 18 to 22 the last one is shown, however late.
  clip->update(100.0f);
  ASSERT_TRUE(waitFor([&] { return clip->getEndOfFile(); }));
  frame = clip->getNextFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getFrameNumber(), 22);
  EXPECT_EQ(clip->getNumDroppedFrames(), 17 + 1 + 4);
}

// Held pictures are empty duplicate packets: nothing is decoded for them, so the
// clip reaches its end of file early and must not call itself done before its
// clock has reached the last frame.
TEST(VideoClip, HeldPicturesPlayToTheFullDuration) {
  struct Case {
    const char* name;
    std::vector<std::string> frames;
    int distinctPictures;
    float duration;
  } cases[] = {
      {"still picture", {"--frame", "60,128,128*50"}, 1, 2.0f},
      {"ends on a held picture", withArgs(numberedFrames(5), {"--frame", "100,128,128*20"}), 6, 1.0f},
  };
  TempDir dir;
  TheoraVideoManager manager(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheoraVideoClip* clip = manager.createVideoClip(makeMovie(dir, "h.ogv", c.frames), TH_YUV);
    EXPECT_NEAR(clip->getDuration(), c.duration, 1e-4);
    std::vector<ShownFrame> shown = playThrough(clip);
    EXPECT_EQ(static_cast<int>(shown.size()), c.distinctPictures);
    // Every picture there is has come, yet the clip still runs.
    EXPECT_TRUE(clip->getEndOfFile());
    EXPECT_FALSE(clip->isDone());
    int steps = 0;
    while (!clip->isDone() && steps < 1000) {
      clip->update(CLIP_FRAME / 2);
      steps++;
    }
    EXPECT_GE(clip->getPlaybackTime(), c.duration - CLIP_FRAME - 1e-4);
    EXPECT_LT(clip->getPlaybackTime(), c.duration);
    manager.destroyVideoClip(clip);
  }
}

// Two and a half passes. A clip whose length was not found in the tail of its
// file wraps where the decoder finds the end of its data.
TEST(VideoClip, ALoopingClipWrapsToItsFirstFrame) {
  struct Case {
    const char* name;
    size_t padding;  // zero bytes after the last page
    float duration;
  } cases[] = {
      {"known length", 0, 12 * CLIP_FRAME},
      {"length out of reach of the tail", 210000, -1.0f},
  };
  TempDir dir;
  std::string path = makeMovie(dir, "loop.ogv", numberedFrames(12));
  const std::string bytes = readFile(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path, bytes + std::string(c.padding, '\0'));
    TheoraVideoManager manager(1);
    TheoraVideoClip* clip = manager.createVideoClip(path, TH_YUV, 4);
    EXPECT_NEAR(clip->getDuration(), c.duration, 1e-4);
    clip->setLooping(true);
    std::vector<int> numbers;
    for (int step = 0; step < 2000 && numbers.size() < 30; step++) {
      if (TheoraVideoFrame* frame = clip->getNextFrame()) {
        if (numbers.empty() || numbers.back() != frame->getFrameNumber()) numbers.push_back(frame->getFrameNumber());
        clip->popFrame();
      }
      // Advance only once the next frame is there, so no frame is ever late. While
      // the worker rewinds for the next pass it holds the clock paused: wait for
      // that too, or the steps would run out in a burst of updates that do nothing.
      auto canAdvance = [&] { return clip->countReadyFrames() > 0 && !clip->isPaused(); };
      if (canAdvance()) clip->update(CLIP_FRAME);
      else ASSERT_TRUE(waitFor(canAdvance)) << "stuck after frames " << numbers.size();
    }
    ASSERT_GE(numbers.size(), 30u);
    for (size_t i = 0; i < numbers.size(); i++) EXPECT_EQ(numbers[i], static_cast<int>(i % 12)) << i;
    EXPECT_EQ(clip->getNumDroppedFrames(), 0);
    EXPECT_FALSE(clip->isDone());
  }
}

TEST(VideoClip, AnUndefinedOutputModeIsRefused) {
  TempDir dir;
  std::string path = makeMovie(dir, "m.ogv", numberedFrames(2));
  TheoraVideoManager manager(1);
  try {
    manager.createVideoClip(path, TH_UNDEFINED);
    FAIL() << "no exception";
  } catch (_TheoraGenericException& e) {
    EXPECT_EQ(e.getText(), "Invalid output mode: TH_UNDEFINED for video: File Source");
  }
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_RGB);
  EXPECT_THROW(clip->setOutputMode(TH_UNDEFINED), _TheoraGenericException);
  EXPECT_EQ(clip->getOutputMode(), TH_RGB);
}

}  // namespace
