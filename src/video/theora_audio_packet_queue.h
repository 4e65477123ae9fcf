// Decoded sound waiting to be handed to a clip's audio interface: a list of
// packets of interleaved float samples. A worker fills it and the application's
// thread empties it, both under the clip's audio mutex.
#pragma once

class TheoraAudioInterface;

struct TheoraAudioPacket {
  float* pcm;       // interleaved samples, owned
  int numSamples;   // frames × channels
  TheoraAudioPacket* next;
};

class TheoraAudioPacketQueue {
 public:
  TheoraAudioPacketQueue();
  virtual ~TheoraAudioPacketQueue();

  // Copies frames × channels samples; a gain below 1 scales them.
  void addAudioPacket(float* data, int numSamples, float gain);
  // Interleaves one array per channel; a gain below 1 scales the samples.
  void addAudioPacket(float** buffer, int numSamples, float gain);
  // Seconds of sound queued.
  float getAudioPacketQueueLength();
  TheoraAudioPacket* popAudioPacket();
  void destroyAudioPacket(TheoraAudioPacket* p);
  void destroyAllAudioPackets();
  // Pops every packet in order into the interface.
  void flushAudioPackets(TheoraAudioInterface* audioInterface);

 protected:
  void _addAudioPacket(float* data, int numSamples);

  int m_audioFrequency;
  int m_numAudioChannels;
  TheoraAudioPacket* m_theoraAudioPacketQueue;  // first packet, or null
};
