// The video manager: workers, its log texts, destroying a clip or replacing its
// clock while a worker is decoding it, and the rule that decides which clip a
// worker decodes next.
#include <gtest/gtest.h>

#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <atomic>
#include <thread>

#include "video/theora_exception.h"
#include "video/theora_timer.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_manager.h"
#include "video/theora_worker_thread.h"
#include "video/video_test_support.h"

using namespace kz8test;

namespace {

TEST(VideoManager, BannerVersionAndDecoders) {
  LogCapture log;
  TheoraVideoManager manager(1);
  EXPECT_EQ(TheoraVideoManager::getSingletonPtr(), &manager);
  EXPECT_EQ(log.lines().at(0), std::string("Initializing Theora Playback Library (1.0 RC4)\n") +
                                   "  - libtheora version: " + th_version_string() + "\n" +
                                   "  - libvorbis version: " + vorbis_version_string() + "\n" +
                                   "------------------------------------");
  int major, minor, revision;
  manager.getVersion(&major, &minor, &revision);
  EXPECT_EQ(major * 100 + minor * 10 + revision, 96);
  EXPECT_EQ(manager.getSupportedDecoders(), std::vector<std::string>{"Theora"});
}

TEST(VideoManager, AtLeastOneWorker) {
  try {
    TheoraVideoManager none(0);
    FAIL() << "no exception";
  } catch (_TheoraGenericException& e) {
    EXPECT_EQ(e.getText(), "Unable to create TheoraVideoManager, at least one worker thread is reqired");
  }
  EXPECT_EQ(TheoraVideoManager::getSingletonPtr(), nullptr);

  LogCapture log;
  TheoraVideoManager manager(2);
  try {
    manager.setWorkerCount(0);
    FAIL() << "no exception";
  } catch (_TheoraGenericException& e) {
    EXPECT_EQ(e.getText(),
              "Unable to change the number of worker threads in TheoraVideoManager, at least one worker thread is "
              "reqired");
  }
  EXPECT_EQ(manager.getNumWorkerThreads(), 2);
  manager.setWorkerCount(2);
  EXPECT_FALSE(log.contains("changing number of worker threats to: 2"));
  manager.setWorkerCount(3);
  EXPECT_TRUE(log.contains("changing number of worker threats to: 3"));
  EXPECT_EQ(manager.getNumWorkerThreads(), 3);
}

TEST(VideoManager, DestroyingAClipWaitsForTheWorkerThatDecodesIt) {
  TempDir dir;
  std::string path = makeMovie(dir, "w.ogv", numberedFrames(10));
  LogCapture log;
  TheoraVideoManager manager(1);
  GatedSource* source = new GatedSource(path);
  source->arm();
  TheoraVideoClip* clip = manager.createVideoClip(source, TH_RGB);
  EXPECT_TRUE(log.contains("Creating video from data source: Gated Source"));
  source->waitUntilBlocked();  // the worker is inside a decoding step of the clip

  std::thread destroyer([&] { manager.destroyVideoClip(clip); });
  ASSERT_TRUE(waitFor([&] { return log.contains("Waiting for WorkerThread to finish decoding in order to destroy"); }));
  EXPECT_FALSE(log.contains("Destroyed video."));
  source->release();
  destroyer.join();
  std::vector<std::string> lines = log.lines();
  std::vector<std::string> tail(lines.end() - 4, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Destroying video clip: Gated Source",
                                            "Waiting for WorkerThread to finish decoding in order to destroy",
                                            "WorkerThread done, destroying..", "Destroyed video."}));
  EXPECT_EQ(manager.getVideoClipByName("Gated Source"), nullptr);
}

// The clip's old clock may be destroyed as soon as setTimer returns, so the swap
// waits for the worker that is inside a step of the clip (and may be reading the
// clock) and lets no worker take the clip meanwhile.
TEST(VideoManager, ReplacingAClipsClockWaitsForTheWorkerThatDecodesIt) {
  TempDir dir;
  std::string path = makeMovie(dir, "c.ogv", numberedFrames(10));
  LogCapture log;
  TheoraTimer clock;
  TheoraVideoManager manager(1);
  GatedSource* source = new GatedSource(path);
  source->arm();
  TheoraVideoClip* clip = manager.createVideoClip(source, TH_RGB);
  TheoraTimer* own = clip->getTimer();
  source->waitUntilBlocked();

  std::atomic<bool> replaced{false};
  std::thread swapper([&] {
    clip->setTimer(&clock);
    replaced = true;
  });
  const std::string waiting = "Waiting for WorkerThread to finish decoding in order to replace the clock";
  EXPECT_TRUE(waitFor([&] { return log.contains(waiting) || replaced; }));
  EXPECT_TRUE(log.contains(waiting));
  EXPECT_FALSE(replaced);
  EXPECT_EQ(clip->getTimer(), own);
  source->release();
  swapper.join();
  EXPECT_TRUE(log.contains("WorkerThread done, replacing the clock.."));
  EXPECT_EQ(clip->getTimer(), &clock);
  clip->setTimer(nullptr);
  EXPECT_EQ(clip->getTimer(), own);
}

// Scheduling on real clips, asked directly while the manager's only worker is
// held inside a third clip: two clips A and B have full queues of 8 and equal
// recent work; frames are then taken from them, their priorities and clocks set,
// and the manager asked who should be decoded next.
struct SchedulingCase {
  const char* name;
  int takenA, takenB;      // frames shown and released from each queue
  float priorityA, priorityB;
  bool pausedA, pausedB;
  char first, second;      // the clips chosen by two requests ('-' = none)
};

class VideoScheduling : public ::testing::TestWithParam<SchedulingCase> {};

void takeFrames(TheoraVideoClip* clip, int n) {
  for (int i = 0; i < n; i++) {
    clip->updateToNextFrame();
    if (!clip->getNextFrame()) clip->update(1e-4f);
    ASSERT_NE(clip->getNextFrame(), nullptr);
    clip->popFrame();
  }
}

TEST_P(VideoScheduling, ChoosesTheClipThatIsOwedWork) {
  const SchedulingCase& c = GetParam();
  TempDir dir;
  std::string path = makeMovie(dir, "p.ogv", {"--frame", "pattern*40"});
  TheoraVideoManager manager(1);
  // Gated until both exist, so their work is logged from the same start.
  GatedSource* sourceA = new GatedSource(path);
  GatedSource* sourceB = new GatedSource(path);
  sourceA->arm();
  sourceB->arm();
  TheoraVideoClip* a = manager.createVideoClip(sourceA, TH_RGB);
  TheoraVideoClip* b = manager.createVideoClip(sourceB, TH_RGB);
  sourceA->release();
  sourceB->release();
  ASSERT_TRUE(waitFor([&] { return a->countReadyFrames() == 8 && b->countReadyFrames() == 8; }));

  GatedSource* parking = new GatedSource(path);
  parking->arm();
  manager.createVideoClip(parking, TH_RGB);
  parking->waitUntilBlocked();

  takeFrames(a, c.takenA);
  takeFrames(b, c.takenB);
  a->setPriority(c.priorityA);
  b->setPriority(c.priorityB);
  if (c.pausedA) a->pause();
  if (c.pausedB) b->pause();

  TheoraWorkerThread one, two;  // stand-ins, never started
  auto name = [&](TheoraVideoClip* clip) { return clip == a ? 'A' : clip == b ? 'B' : clip ? '?' : '-'; };
  EXPECT_EQ(name(manager.nextClipForWorker(&one)), c.first);
  // The chosen clip is now held, so a second request goes elsewhere.
  EXPECT_EQ(name(manager.nextClipForWorker(&two)), c.second);
  parking->release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoScheduling,
    ::testing::Values(
        // Equal priority and work: the clip with less video queued.
        SchedulingCase{"fewer ready frames A", 3, 1, 1.0f, 1.0f, false, false, 'A', 'B'},
        SchedulingCase{"fewer ready frames B", 1, 3, 1.0f, 1.0f, false, false, 'B', 'A'},
        // A higher priority outweighs a fuller queue.
        SchedulingCase{"priority", 3, 1, 1.0f, 4.0f, false, false, 'B', 'A'},
        // A full queue takes no work, whatever its priority.
        SchedulingCase{"full queue", 0, 1, 10.0f, 0.1f, false, false, 'B', '-'},
        // Paused clips are served only when no playing clip needs work.
        SchedulingCase{"paused clip waits", 1, 5, 1.0f, 1.0f, false, true, 'A', 'B'},
        SchedulingCase{"all paused", 1, 5, 1.0f, 1.0f, true, true, 'B', 'A'}),
    [](const ::testing::TestParamInfo<SchedulingCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

}  // namespace
