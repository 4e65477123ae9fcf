// A decoded picture of a clip (see theora_video_frame.h).
#include "video/theora_video_frame.h"

#include <cstdlib>
#include <cstring>

#include "video/theora_frame_queue.h"
#include "video/theora_video_clip.h"

TheoraVideoFrame::TheoraVideoFrame(TheoraVideoClip* parent)
    : m_timeToDisplay(0.0f), m_ready(false), m_inUse(false), m_iteration(0), m_bpp(0), m_frameNumber(0),
      m_parent(parent), m_buffer(nullptr) {
  // Sized for the mode the clip is switching to: an output-mode change rebuilds
  // the frames before the new mode takes effect.
  int mode = parent->getRequestedOutputMode();
  m_bpp = (mode > 0 && mode < TH_NUM_OUTPUT_MODES) ? TH_BYTES_PER_PIXEL[mode] : 0;
  size_t size = static_cast<size_t>(m_bpp) * static_cast<size_t>(parent->getStride()) *
                static_cast<size_t>(parent->getHeight());
  if (size == 0) return;
  m_buffer = static_cast<unsigned char*>(malloc(size));
  // X bytes are never written and keep this value.
  if (m_buffer) memset(m_buffer, 0xFF, size);
}

TheoraVideoFrame::~TheoraVideoFrame() { free(m_buffer); }

int TheoraVideoFrame::getWidth() { return m_parent->getWidth(); }
int TheoraVideoFrame::getHeight() { return m_parent->getHeight(); }
int TheoraVideoFrame::getStride() { return m_parent->getStride(); }

void TheoraVideoFrame::clear() {
  m_inUse = false;
  m_ready = false;
}

void TheoraVideoFrame::decode(TheoraYCbCrPlanes* planes) {
  if (planes->raw) {
    int rowBytes = getWidth() * m_bpp;
    int h = getHeight();
    if (planes->rawStride == rowBytes) {
      memcpy(m_buffer, planes->raw, static_cast<size_t>(rowBytes) * h);
    } else {
      for (int y = 0; y < h; y++)
        memcpy(m_buffer + static_cast<size_t>(y) * rowBytes, planes->raw + static_cast<long>(y) * planes->rawStride,
               static_cast<size_t>(rowBytes));
    }
  } else {
    planes->out = m_buffer;
    planes->w = getWidth();
    planes->h = getHeight();
    theoraConvertPicture(m_parent->getOutputMode(), *planes);
  }
  TheoraFrameQueue* queue = m_parent->getFrameQueue();
  queue->lock();
  m_ready = true;
  queue->unlock();
}
