// kz8-data movie --info (see movie_recipe.h).
#include <cstdio>

#include "movie_recipe.h"
#include "tool.h"
#include "video/theora_audio_interface.h"
#include "video/theora_exception.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_manager.h"

namespace {

// Notes the sound's format the clip asks for and plays nothing.
class FormatNote : public TheoraAudioInterfaceFactory {
 public:
  // This records the channel count and rate. Returning nullptr means no sound output is created
  // for the clip.
  TheoraAudioInterface* create(TheoraVideoClip*, int channelCount, int rate) override {
    channels = channelCount;
    frequency = rate;
    return nullptr;
  }
  int channels = 0;
  int frequency = 0;
};

}  // namespace

// Opening the file first gives a plain "cannot read" message before the video manager is involved.
int movie_info(const std::string& path) {
  FILE* probe = fopen(path.c_str(), "rb");
  if (!probe) return tool_fail("movie: cannot read " + path);
  fclose(probe);

  TheoraVideoManager manager(1);
  FormatNote format;
  // If create is never called, channels stays 0 and "sound none" is printed.
  manager.setAudioInterfaceFactory(&format);
  TheoraVideoClip* clip = nullptr;
  try {
    // A damaged stream is reported as an exception, and its text is passed to tool_fail.
    clip = manager.createVideoClip(path, TH_RGB);
  } catch (_TheoraGenericException& e) {
    return tool_fail("movie: " + path + ": " + e.getText());
  }
  printf("size %dx%d\n", clip->getWidth(), clip->getHeight());
  printf("picture %dx%d at %d,%d\n", clip->getPictureWidth(), clip->getPictureHeight(), clip->getPictureX(),
         clip->getPictureY());
  printf("frame rate %g\n", clip->getFPS());
  printf("frames %d\n", clip->getNumFrames());
  printf("duration %.3f s\n", clip->getDuration());
  if (format.channels > 0)
    printf("sound %d channel%s, %d Hz\n", format.channels, format.channels == 1 ? "" : "s", format.frequency);
  else
    printf("sound none\n");
  // The clip was made by the manager and is released through it.
  manager.destroyVideoClip(clip);
  return 0;
}
