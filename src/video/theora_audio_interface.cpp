// Sound sinks of the video library (see theora_audio_interface.h).
#include "video/theora_audio_interface.h"

TheoraAudioInterface::TheoraAudioInterface(TheoraVideoClip* owner, int nChannels, int freq)
    : m_clip(owner), m_numChannels(nChannels), m_freq(freq) {}

TheoraAudioInterface::~TheoraAudioInterface() {}

TheoraAudioInterfaceFactory::~TheoraAudioInterfaceFactory() {}
