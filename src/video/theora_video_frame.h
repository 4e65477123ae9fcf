// One decoded picture of a clip in its output pixel format. Frames live in the
// clip's frame queue for the clip's life and are reused; their flags are read and
// changed only under the queue's mutex. A worker writes the pixels of a frame that
// is in use and not ready without the lock: no other thread touches such a frame.
#pragma once

#include "video/theora_pixel_transform.h"

class TheoraVideoClip;

class TheoraVideoFrame {
 public:
  explicit TheoraVideoFrame(TheoraVideoClip* parent);
  virtual ~TheoraVideoFrame();

  // Fills the buffer from a decoded picture and marks the frame ready.
  virtual void decode(TheoraYCbCrPlanes* planes);
  unsigned char* getBuffer() { return m_buffer; }
  bool hasBuffer() const { return m_buffer != nullptr; }
  int getWidth();
  int getHeight();
  int getStride();
  int getFrameNumber() const { return m_frameNumber; }
  float getTimeToDisplay() const { return m_timeToDisplay; }
  void clear();  // not ready, not in use; caller holds the queue's mutex

  float m_timeToDisplay;  // seconds on the clip's clock
  bool m_ready;           // holds a decoded picture
  bool m_inUse;           // taken by a decoder
  int m_iteration;        // pass through a looping clip
  int m_bpp;              // bytes per pixel
  int m_frameNumber;

 protected:
  TheoraVideoClip* m_parent;
  unsigned char* m_buffer;  // bpp × stride × height bytes, 0xFF at creation
};
