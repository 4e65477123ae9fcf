// Damaged movies that once crashed the clip: each must now raise the library's
// exception from createVideoClip (the movie player then shows no movie), and
// leave the manager able to play a good movie. The inputs are those the
// fuzzing found, kept in tests/fuzz/corpus/fuzz_theora.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <string>

#include "video/theora_audio_interface.h"
#include "video/theora_data_source.h"
#include "video/theora_exception.h"
#include "video/theora_frame_queue.h"
#include "video/theora_pixel_transform.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_clip_theora.h"
#include "video/theora_video_manager.h"
#include "video/video_test_support.h"

namespace kz8test {
namespace {

std::string corpusFile(const char* name) {
  return sourcePath(std::string("tests/fuzz/corpus/fuzz_theora/") + name);
}

// Takes every sound and plays none: the clip's sound stream is still parsed and
// its decoder set up, as with the engine's sink.
class NoSound : public TheoraAudioInterfaceFactory {
 public:
  TheoraAudioInterface* create(TheoraVideoClip*, int, int) override { return nullptr; }
};

// A sink that takes the sound and drops it, so the clip decodes its sound.
class DroppingSound : public TheoraAudioInterface {
 public:
  DroppingSound(TheoraVideoClip* owner, int channels, int rate) : TheoraAudioInterface(owner, channels, rate) {}
  void addSamples(float*, int) override {}
};

class DroppingSoundFactory : public TheoraAudioInterfaceFactory {
 public:
  TheoraAudioInterface* create(TheoraVideoClip* owner, int channels, int rate) override {
    return new DroppingSound(owner, channels, rate);
  }
};

TEST(VideoFuzzRegressions, DamagedMoviesRaiseTheLibrarysException) {
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      // Vorbis headers that parse, with a setup the decoder cannot start: the
      // sound's clock was read from an empty decoder state.
      {"vorbis-setup-decoder-refuses.ogv", "Error setting up the vorbis decoder"},
      // A frame claimed a million rows high: every precached frame was
      // allocated at that size, and each step took seconds.
      {"frame-a-million-rows-high.ogv", "Unsupported frame size (16x1044576)"},
  };
  TheoraVideoManager manager(1);
  NoSound sound;
  manager.setAudioInterfaceFactory(&sound);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_FALSE(readFile(corpusFile(c.file)).empty());
    try {
      manager.createVideoClip(corpusFile(c.file), TH_RGB);
      ADD_FAILURE() << "no exception";
    } catch (_TheoraGenericException& e) {
      EXPECT_EQ(e.getText(), c.text);
    }
  }
  TempDir dir;
  TheoraVideoClip* clip = manager.createVideoClip(makeMovie(dir, "good.ogv", {"--frame", "60,128,128*4"}), TH_YUV);
  EXPECT_EQ(playThrough(clip).size(), 1u);
}

// A movie whose identification header claims another frame size, in
// macroblocks of 16 pixels; its first page's checksum is set again.
std::string withFrameInMacroblocks(std::string movie, int columns, int rows) {
  size_t at = movie.find("\x80theora");
  EXPECT_NE(at, std::string::npos);
  at += 7 + 3;  // past the packet type, the name and the version
  movie[at] = static_cast<char>(columns >> 8);
  movie[at + 1] = static_cast<char>(columns);
  movie[at + 2] = static_cast<char>(rows >> 8);
  movie[at + 3] = static_cast<char>(rows);
  unsigned char* page = reinterpret_cast<unsigned char*>(&movie[0]);
  ogg_page header;
  header.header = page;
  header.header_len = 27 + page[26];
  header.body = page + header.header_len;
  header.body_len = 0;
  for (int i = 0; i < page[26]; i++) header.body_len += page[27 + i];
  ogg_page_checksum_set(&header);
  return movie;
}

// The coded frame may be up to 4096 x 2304; one macroblock more either way is
// refused before anything is allocated for it.
TEST(VideoFuzzRegressions, TheFrameSizeHasALimit) {
  struct Case {
    int columns, rows;
    bool accepted;
  } cases[] = {{256, 1, true}, {257, 1, false}, {1, 144, true}, {1, 145, false}};
  TheoraVideoManager manager(1);
  TempDir dir;
  const std::string small = readFile(makeMovie(dir, "small.ogv", {"--size", "16x16", "--frame", "60,128,128*2"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << " macroblocks");
    writeFile(dir.file("sized.ogv"), withFrameInMacroblocks(small, c.columns, c.rows));
    try {
      TheoraVideoClip* clip = manager.createVideoClip(dir.file("sized.ogv"), TH_RGB);
      EXPECT_TRUE(c.accepted);
      EXPECT_EQ(clip->getWidth(), 16 * c.columns);
      EXPECT_EQ(clip->getHeight(), 16 * c.rows);
      manager.destroyVideoClip(clip);
    } catch (_TheoraGenericException& e) {
      EXPECT_FALSE(c.accepted) << e.getText();
      EXPECT_EQ(e.getText(), "Unsupported frame size (" + std::to_string(16 * c.columns) + "x" +
                                 std::to_string(16 * c.rows) + ")");
    }
  }
}

// A header's frame rate of a few frames per century and a granule position far
// from the start made the seek's sample counts overflow an int (undefined; the
// sanitizer build stops there). The counts now saturate, and the clip seeks and
// decodes on, here on this thread as a worker would.
TEST(VideoFuzzRegressions, AnAbsurdFrameRateSeeksWithinTheCounts) {
  TheoraVideoManager manager(1);
  DroppingSoundFactory sound;
  manager.setAudioInterfaceFactory(&sound);
  TheoraDataSource* source = new TheoraFileDataSource(corpusFile("absurd-frame-rate-seek.ogv"));
  TheoraVideoClip_Theora clip(source, TH_RGB, 4, false);
  clip.load(source);
  ASSERT_LT(clip.getFPS(), 1e-6f);
  clip.seekToFrame(clip.getNumFrames() / 2);
  clip.performSeek();
  for (int i = 0; i < 4; i++) {
    clip.decodeNextFrame();
    clip.getFrameQueue()->pop();
  }
  // At most the seek's silence and the second of sound decoded ahead.
  EXPECT_LE(clip.getAudioPacketQueueLength(), 12.0f);
}

}  // namespace
}  // namespace kz8test
