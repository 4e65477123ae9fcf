// The sink that receives a clip's decoded sound, and the factory the manager
// uses to make one for every clip with a Vorbis stream. addSamples runs on the
// application's thread (during TheoraVideoManager::update, under the clip's
// audio mutex). The clip owns its interface.
#pragma once

class TheoraVideoClip;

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
