// Decoded sound of a clip (see theora_audio_packet_queue.h).
#include "video/theora_audio_packet_queue.h"

#include <cstddef>

#include "video/theora_audio_interface.h"

TheoraAudioPacketQueue::TheoraAudioPacketQueue()
    : m_audioFrequency(0), m_numAudioChannels(0), m_theoraAudioPacketQueue(nullptr) {}

TheoraAudioPacketQueue::~TheoraAudioPacketQueue() { destroyAllAudioPackets(); }

// Seconds come from the total interleaved sample count over rate × channels: two packets of 44,100
// samples at 44,100 Hz stereo give 88,200 / 88,200 = 1 second. Both format fields start at 0, so
// this answers 0 until they are set, with no division by zero.
float TheoraAudioPacketQueue::getAudioPacketQueueLength() {
  if (m_numAudioChannels <= 0 || m_audioFrequency <= 0) return 0.0f;
  float len = 0.0f;
  for (TheoraAudioPacket* p = m_theoraAudioPacketQueue; p; p = p->next)
    len += static_cast<float>(p->numSamples);
  return len / static_cast<float>(m_audioFrequency * m_numAudioChannels);
}

// The packet takes ownership of data, which destroyAudioPacket frees with delete[]. Appending
// walks the whole list to its tail.
void TheoraAudioPacketQueue::_addAudioPacket(float* data, int numSamples) {
  TheoraAudioPacket* packet = new TheoraAudioPacket;
  packet->pcm = data;
  packet->numSamples = numSamples;
  packet->next = nullptr;
  if (!m_theoraAudioPacketQueue) {
    m_theoraAudioPacketQueue = packet;
    return;
  }
  TheoraAudioPacket* last = m_theoraAudioPacketQueue;
  while (last->next) last = last->next;
  last->next = packet;
}

// Sample i of channel c lands at i × channels + c, so frame 2 of the right channel in stereo goes
// to index 5. The stored count is frames × channels, as TheoraAudioPacket::numSamples expects.
void TheoraAudioPacketQueue::addAudioPacket(float** buffer, int numSamples, float gain) {
  int channels = m_numAudioChannels;
  float* data = new float[static_cast<std::size_t>(numSamples) * channels];
  for (int i = 0; i < numSamples; i++)
    for (int c = 0; c < channels; c++) {
      float sample = buffer[c][i];
      data[i * channels + c] = gain < 1.0f ? sample * gain : sample;
    }
  _addAudioPacket(data, numSamples * channels);
}

void TheoraAudioPacketQueue::addAudioPacket(float* data, int numSamples, float gain) {
  // numSamples counts frames here as well, so the copy is frames × channels long.
  int count = numSamples * m_numAudioChannels;
  float* copy = new float[static_cast<std::size_t>(count)];
  for (int i = 0; i < count; i++) copy[i] = gain < 1.0f ? data[i] * gain : data[i];
  _addAudioPacket(copy, count);
}

// The caller owns the detached packet and must release it with destroyAudioPacket. An empty queue
// gives null.
TheoraAudioPacket* TheoraAudioPacketQueue::popAudioPacket() {
  TheoraAudioPacket* p = m_theoraAudioPacketQueue;
  if (p) m_theoraAudioPacketQueue = p->next;
  return p;
}

void TheoraAudioPacketQueue::destroyAudioPacket(TheoraAudioPacket* p) {
  if (!p) return;
  delete[] p->pcm;
  delete p;
}

void TheoraAudioPacketQueue::destroyAllAudioPackets() {
  while (TheoraAudioPacket* p = popAudioPacket()) destroyAudioPacket(p);
}

// Each packet is freed right after addSamples returns, so the interface must copy whatever it
// keeps.
void TheoraAudioPacketQueue::flushAudioPackets(TheoraAudioInterface* audioInterface) {
  while (TheoraAudioPacket* p = popAudioPacket()) {
    audioInterface->addSamples(p->pcm, p->numSamples);
    destroyAudioPacket(p);
  }
}
