// The sink that receives a clip's decoded sound, and the factory the manager
// uses to make one for every clip with a Vorbis stream. addSamples runs on the
// application's thread (during TheoraVideoManager::update, under the clip's
// audio mutex). The clip owns its interface.
#pragma once

class TheoraVideoClip;

// The sound a sink is made for is what OpenAL plays: mono or stereo (the 16-bit
// formats every OpenAL has) at the rates its devices run at. A movie's header
// may claim anything up to 2^32 - 1 Hz and 255 channels.
constexpr int MAX_AUDIO_CHANNELS = 2;
constexpr long MIN_AUDIO_RATE = 8000;
constexpr long MAX_AUDIO_RATE = 192000;
inline bool theoraAudioFormatPlayable(long channels, long rate) {
  return channels >= 1 && channels <= MAX_AUDIO_CHANNELS && rate >= MIN_AUDIO_RATE && rate <= MAX_AUDIO_RATE;
}

class TheoraAudioInterface {
 public:
  TheoraAudioInterface(TheoraVideoClip* owner, int nChannels, int freq);
  virtual ~TheoraAudioInterface();
  // sampleCount interleaved samples (frames × channels), -1 to 1.
  virtual void addSamples(float* data, int sampleCount) = 0;

 protected:
  TheoraVideoClip* m_clip;
  int m_numChannels;
  int m_freq;
};

class TheoraAudioInterfaceFactory {
 public:
  virtual TheoraAudioInterface* create(TheoraVideoClip* owner, int nChannels, int freq) = 0;
  virtual ~TheoraAudioInterfaceFactory();
};
