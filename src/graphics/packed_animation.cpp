/*
 * Plays an animation stored as a "STRM" stream. The stream holds frame rectangles of zlib-packed
 * palette pixels, grouped into entries; each entry's main sequence holds the frames, and optional
 * body and head sequences form talking figures. load checks the file's magic and version and hands
 * the buffer to the object. setFrame, or selectBody and selectHead with their frame setters,
 * choose what draw shows. draw passes each rectangle to drawRect, which culls it, inflates and
 * uploads it to the ring's next texture page only when it differs from the last upload, and leaves
 * the drawn bounds and rectangle offset in members.
 */
#include "graphics/packed_animation.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/random.h"
#include "core/util.h"
#include "graphics/screen_transform.h"
#include "graphics/strm_format.h"
#include "system/system.h"

namespace {

constexpr int MAX_RING_PAGES = 2;  // recently drawn frames kept per ring
constexpr float NO_AREA = 99999.0f;

int32_t versionWord(const char* data) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(data) + 4;
  // Reads a little-endian 32-bit word at byte 4: the bytes 03 00 00 00 read as 3.
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

PackedAnimation* PackedAnimation::load(const char* path) {
  if (!g_system) return nullptr;
  size_t size = 0;
  FileBuffer data(DataManager::loadFile(path, &size));
  if (!data) return nullptr;
  // The mega magic stops the program, while any other unknown magic only answers null.
  if (size >= 4 && memcmp(data.get(), STREAM_MEGA_MAGIC, 4) == 0)
    kz8_fatal(kz8_format("%s deprecated mega format", path));
  if (size < 4 || memcmp(data.get(), STREAM_MAGIC, 4) != 0) return nullptr;
  // Files of 4 to 7 bytes skip the version check.
  if (size >= 8 && versionWord(data.get()) < STREAM_VERSION_MIN)
    kz8_fatal(kz8_format("%s deprecated stream format", path));
  // release hands the buffer to the object, which keeps it as m_data for the stream built on it.
  return new PackedAnimation(data.release(), size, path);
}

PackedAnimation::PackedAnimation(char* data, size_t size, const char* name)
    : m_data(data),
      m_size(size),
      m_stream((KZ8_CHECK(data), reinterpret_cast<const uint8_t*>(data)), size, name),
      m_unpackSize(m_stream.unpackBytes()) {
  // One buffer sized for the largest inflated rectangle serves every frame; at least one byte is
  // allocated.
  m_unpack.reset(new uint8_t[std::max<size_t>(m_unpackSize, 1)]);
  // With two pages per ring, a new frame is uploaded to one page while the previous upload stays
  // on the other; a stream whose largest main sequence has one frame gets one page.
  int rings = std::min(m_stream.largestMainFrameCount(), MAX_RING_PAGES);
  // One byte per pixel: the pages take palette indices, which upload colours with the stream's
  // palette.
  m_texture.allocate(rings, m_stream.bodyPageWidth(), m_stream.bodyPageHeight(), 1);
  m_headPages.allocate(rings, m_stream.headPageWidth(), m_stream.headPageHeight(), 1);
  // Only a stream with entries gets an initial frame, since setFrame reads entry 0.
  if (m_stream.entryCount() > 0) setFrame(0, 0);
}

bool PackedAnimation::hasAnchorPoints() const { return (m_stream.flags() & STREAM_FLAG_ANCHORS) != 0; }

// ---------------------------------------------------------------------------
// Frames and entries
// ---------------------------------------------------------------------------

void PackedAnimation::setFrame(int frame, int entry) {
  // Unlike Animation::setFrame, a bad entry or frame falls back to 0 instead of keeping the
  // current one.
  if (entry < 0 || entry >= m_stream.entryCount()) entry = 0;
  StreamSequence main = m_stream.entry(entry).main();  // checks "i < m_anims"
  m_entry = entry;
  if (frame < 0 || frame >= main.frameCount()) frame = 0;
  m_frame = frame;
  // The rectangle's offset is kept for frameXOffset and frameYOffset; an empty main sequence gives
  // a default rectangle.
  StreamRect r = main.frameCount() > 0 ? m_stream.rect(main.rectIndex(frame)) : StreamRect();
  m_rectX = r.x;
  m_rectY = r.y;
  m_sprite.w = static_cast<float>(frameWidth(frame));
  m_sprite.h = static_cast<float>(frameHeight(frame));
}

int PackedAnimation::entryFrameCount(int entry) const {
  if (entry < 0 || entry >= m_stream.entryCount()) return 0;
  return m_stream.entry(entry).main().frameCount();
}

int PackedAnimation::frameCount() const { return entryFrameCount(m_entry); }

int PackedAnimation::frameWidth(int i) const {
  if (i < 0 || i >= frameCount()) return 0;
  // The stream rectangle's size times scale(), truncated to int.
  return static_cast<int>(m_stream.rect(m_stream.entry(m_entry).main().rectIndex(i)).width * scale());
}

int PackedAnimation::frameHeight(int i) const {
  if (i < 0 || i >= frameCount()) return 0;
  return static_cast<int>(m_stream.rect(m_stream.entry(m_entry).main().rectIndex(i)).height * scale());
}

// The index is ignored: these answer the offset of the last frame set or rectangle drawn, and
// after a head draw that offset includes the head anchor.
float PackedAnimation::frameXOffset(int) const { return m_rectX; }
float PackedAnimation::frameYOffset(int) const { return m_rectY; }

// A linear search by exact name; the first match wins, and either output pointer may be null.
bool PackedAnimation::findEntry(const char* name, int* entry, int* frameCount) const {
  for (int e = 0; e < m_stream.entryCount(); ++e) {
    StreamSequence main = m_stream.entry(e).main();
    if (strcmp(main.name(), name) == 0) {
      if (entry) *entry = e;
      if (frameCount) *frameCount = main.frameCount();
      return true;
    }
  }
  return false;
}

int PackedAnimation::eventCount(int entry) const {
  if (entry < 0 || entry >= m_stream.entryCount()) return 0;
  return m_stream.entry(entry).main().eventCount();
}

StreamEvent PackedAnimation::event(int entry, int i) const { return m_stream.entry(entry).main().event(i); }

bool PackedAnimation::giveAnchors(int entry, int frame, StreamPoint points[4]) const {
  if (entry < 0 || entry >= m_stream.entryCount()) return false;
  StreamSequence main = m_stream.entry(entry).main();
  if (!main.hasAnchors()) return false;
  // Copies one point per anchor table for the frame, so points must hold STREAM_ANCHOR_TABLES
  // entries.
  for (int t = 0; t < STREAM_ANCHOR_TABLES; ++t) points[t] = main.anchor(t, frame);
  return true;
}

// ---------------------------------------------------------------------------
// Talking bodies and heads
// ---------------------------------------------------------------------------

int PackedAnimation::selectBody(const char* request, int entry) {
  // The previous body is dropped first, so a request that matches nothing leaves no body selected.
  m_body = StreamSequence();
  m_bodyFrame = 0;
  StreamEntry e = m_stream.entry(entry);
  int m_bodies = e.bodyCount();
  if (!request || !*request || m_bodies == 0) return 0;
  if (strcmp(request, "any") == 0) {
    int i = kz8_rand_int(0, m_bodies - 1);
    KZ8_CHECK(i < m_bodies);
    m_body = e.body(i);
  } else {
    // A body matches when its name appears anywhere in the request; for example, the request
    // "talk_angry" picks a body named "angry". The first match in order wins.
    for (int i = 0; i < m_bodies && !m_body.valid(); ++i)
      if (strstr(request, e.body(i).name())) m_body = e.body(i);
  }
  return m_body.valid() ? m_body.frameCount() : 0;
}

int PackedAnimation::selectHead(const char* name, int entry) {
  m_head = StreamSequence();
  m_headFrame = 0;
  StreamEntry e = m_stream.entry(entry);
  // Heads must match the name exactly; a null name selects no head.
  for (int i = 0; i < e.headCount() && name; ++i) {
    if (strcmp(e.head(i).name(), name) == 0) {
      m_head = e.head(i);
      return m_head.frameCount();
    }
  }
  return 0;
}

void PackedAnimation::clearBodyAndHead() {
  m_body = StreamSequence();
  m_head = StreamSequence();
  m_bodyFrame = m_headFrame = 0;
}

void PackedAnimation::setBodyFrame(int frame) {
  // An out-of-range frame, or any frame while no body is selected, becomes 0.
  m_bodyFrame = m_body.valid() && frame >= 0 && frame < m_body.frameCount() ? frame : 0;
}

void PackedAnimation::setHeadFrame(int frame) {
  m_headFrame = m_head.valid() && frame >= 0 && frame < m_head.frameCount() ? frame : 0;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

bool PackedAnimation::draw() {
  bool premultiplied = (m_stream.flags() & STREAM_FLAG_PREMULTIPLIED) != 0;
  // The stream's flag switches blending for this draw only; blending is set back to ordinary alpha
  // at the end.
  if (premultiplied) g_system->setBlendMode(BLEND_PREMULTIPLIED);
  // The bounds start inverted so that the first drawn rectangle sets them; if nothing draws they
  // stay at these extremes.
  m_drawnLeft = m_drawnTop = NO_AREA;
  m_drawnRight = m_drawnBottom = -NO_AREA;

  bool drew = false;
  // A selected body replaces the main sequence. Its head is drawn only when the body frame itself
  // drew, at the body's head anchor for that frame.
  if (m_body.valid()) {
    if (m_body.frameCount() > 0) {
      drew = drawRect(m_stream.rect(m_body.rectIndex(m_bodyFrame)), 0.0f, 0.0f, m_texture, &m_lastBodyRect);
      if (drew && m_body.hasHeadAnchors()) {
        KZ8_CHECK(m_head.valid());  // "m_head": a body with head anchors needs a head
        StreamPoint anchor = m_body.headAnchor(m_bodyFrame);
        if (m_head.frameCount() > 0)
          drawRect(m_stream.rect(m_head.rectIndex(m_headFrame)), anchor.x, anchor.y, m_headPages, &m_lastHeadRect);
      }
    }
  } else if (m_stream.entryCount() > 0) {
    StreamSequence main = m_stream.entry(m_entry).main();
    if (main.frameCount() > 0)
      drew = drawRect(m_stream.rect(main.rectIndex(m_frame)), 0.0f, 0.0f, m_texture, &m_lastBodyRect);
  }

  if (premultiplied) g_system->setBlendMode(BLEND_ALPHA);
  return drew;
}

bool PackedAnimation::drawRect(const StreamRect& r, float ox, float oy, TexturePages& ring, int* lastUploaded) {
  if (r.empty()) return false;
  m_rectX = r.x + ox;
  m_rectY = r.y + oy;
  // The position goes to screen pixels, the rectangle offset is added after scaling by the frame
  // scale, and the result goes back to world units for the sprite.
  float sx = kz8_world_to_screen_x(m_x) + m_rectX * m_frameScaleX;
  float sy = kz8_world_to_screen_y(m_y) + m_rectY * m_frameScaleY;
  m_sprite.x = kz8_screen_to_world_x(sx);
  m_sprite.y = kz8_screen_to_world_y(sy);
  // Each rectangle fills a page on its own, so the whole texture is drawn.
  m_sprite.uLeft = m_sprite.vTop = 0.0f;
  m_sprite.uRight = m_sprite.vBottom = 1.0f;
  m_sprite.w = r.width * m_frameScaleX;
  m_sprite.h = r.height * m_frameScaleY;
  // Culling comes before the upload, so a frame off screen costs no inflate.
  if (culled(sx, sy, m_sprite.w, m_sprite.h)) return false;

  Texture2D* page = ring.current();
  // The index of the last upload to this ring lets a frame drawn again reuse the current page; a
  // new rectangle goes to the ring's next page.
  if (*lastUploaded != r.index) {
    page = ring.advance();
    if (!page) return false;
    // unpacked starts as the buffer capacity and comes back as the number of bytes inflated, which
    // must cover pitch times height.
    uint32_t unpacked = static_cast<uint32_t>(m_unpackSize);
    int pitch = m_stream.rowPitch(r.width);
    int ret = kz8_uncompress(m_unpack.get(), &unpacked, r.pixels, r.packedSize);
    if (ret != Z_OK || unpacked < static_cast<uint32_t>(pitch) * r.height)
      kz8_fatal(kz8_format("Damaged stream '%s': frame rectangle %d does not inflate to %d x %d pixels (zlib %d)",
                           m_stream.name().c_str(), r.index, pitch, r.height, ret));
    page->upload(m_unpack.get(), r.width, r.height, pitch, m_stream.palette());
    *lastUploaded = r.index;
  }
  if (!page) return false;
  page->draw(m_sprite);
  // The bounds are kept in screen pixels as the union of every rectangle this draw placed.
  m_drawnLeft = std::min(m_drawnLeft, sx);
  m_drawnTop = std::min(m_drawnTop, sy);
  m_drawnRight = std::max(m_drawnRight, sx + m_sprite.w);
  m_drawnBottom = std::max(m_drawnBottom, sy + m_sprite.h);
  return true;
}
