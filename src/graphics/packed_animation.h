// Packed animations: a "STRM" stream (strm_format.h) of entries, each a main
// sequence (a direction of a walk, an object's animation) with optional talking
// bodies and heads. Frames stay zlib-packed 8-bit palette images in memory; the
// frame about to be drawn is inflated and uploaded into a ring of at most two
// textures (one ring for bodies, one for heads), and a frame still in its ring
// page is not uploaded again.
//
// The whole stream is checked when it loads (stream_data.h), so drawing trusts
// its offsets. The animation owns the stream bytes, the unpack buffer and both
// rings. Main thread only (textures).
#pragma once

#include <cstdint>
#include <memory>

#include "core/data_manager.h"
#include "graphics/animation.h"
#include "graphics/stream_data.h"

class PackedAnimation : public Animation {
 public:
  // The stream at path; null without the platform object, when the file is
  // missing or when it is no stream. Refuses older formats with a fatal error.
  static PackedAnimation* load(const char* path);

  // Takes ownership of data (malloc'd, as DataManager::loadFile gives it). name
  // is for error messages.
  PackedAnimation(char* data, size_t size, const char* name);
  ~PackedAnimation() override = default;

  bool isPacked() const override { return true; }
  bool hasAnchorPoints() const override;
  // An entry outside the pack selects entry 0; a frame outside its main
  // sequence selects frame 0.
  void setFrame(int frame, int entry = 0) override;
  int frameCount() const override;  // of the current entry's main sequence
  int frameWidth(int i) const override;   // rectangle width x scale
  int frameHeight(int i) const override;
  float frameXOffset(int i) const override;  // the current frame's (i ignored)
  float frameYOffset(int i) const override;
  float scale() const override { return m_stream.scale(); }
  int64_t memorySize() const override { return static_cast<int64_t>(m_size); }
  bool draw() override;
  // The area the last draw covered, in screen pixels.
  float screenX() const override { return m_drawnLeft; }
  float screenY() const override { return m_drawnTop; }
  float width() const override { return m_drawnRight - m_drawnLeft; }
  float height() const override { return m_drawnBottom - m_drawnTop; }

  // --- Entries ---
  int currentEntry() const { return m_entry; }
  int entryCount() const { return m_stream.entryCount(); }
  int entryFrameCount(int entry) const;  // 0 for an entry outside the pack
  // The first entry whose main sequence has that name.
  bool findEntry(const char* name, int* entry, int* frameCount) const;
  int eventCount(int entry) const;
  StreamEvent event(int entry, int i) const;  // checks "i < m_events"
  // The four anchor points (pixels) of a frame of an entry's main sequence;
  // false without such an entry or without anchor tables.
  bool giveAnchors(int entry, int frame, StreamPoint points[4]) const;

  // --- Talking bodies and heads ---
  // The body sequence drawn instead of the main one: none for an empty request
  // or an entry without bodies; "any" picks one at random; otherwise the first
  // body whose name occurs inside the request. Answers its frame count (0: none).
  int selectBody(const char* request, int entry);
  // The head sequence of exactly that name; its frame count, 0 for none.
  int selectHead(const char* name, int entry);
  void clearBodyAndHead();
  bool hasBody() const { return m_body.valid(); }
  bool hasHead() const { return m_head.valid(); }
  // Frames outside the sequence select frame 0.
  void setBodyFrame(int frame);
  void setHeadFrame(int frame);
  int bodyFrame() const { return m_bodyFrame; }
  int headFrame() const { return m_headFrame; }

  const StreamData& stream() const { return m_stream; }
  // The texture rings, for inspection.
  const TexturePages& bodyPages() const { return m_texture; }
  const TexturePages& headPages() const { return m_headPages; }

 private:
  // Draws one frame rectangle at (ox, oy) pixels from the position through a
  // ring; false when empty, culled or without a page.
  bool drawRect(const StreamRect& r, float ox, float oy, TexturePages& ring, int* lastUploaded);

  FileBuffer m_data;  // the whole stream file
  size_t m_size;
  StreamData m_stream;
  std::unique_ptr<uint8_t[]> m_unpack;  // one frame's palette indices
  size_t m_unpackSize;
  float m_rectX = 0.0f;  // the current frame rectangle's offset
  float m_rectY = 0.0f;
  float m_drawnLeft = 0.0f, m_drawnTop = 0.0f, m_drawnRight = 0.0f, m_drawnBottom = 0.0f;
  int32_t m_entry = 0;
  StreamSequence m_body;  // selected talking body, or none
  int m_bodyFrame = 0;
  int m_lastBodyRect = -1;  // rectangle in the body ring's current page
  StreamSequence m_head;
  int m_headFrame = 0;
  TexturePages m_headPages;
  int m_lastHeadRect = -1;
};
