// Packed animations: streams written by `kz8-data anim stream` load and answer
// what they were built with; damaged streams end in a fatal error; frames
// unpack into the texture ring with every row padding. Drawn on the headless
// platform, which records uploads and quads.
#include "graphics/packed_animation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

#include "graphics/graphics_fixture.h"
#include "graphics/little_endian_bytes.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "graphics/strm_format.h"
#include "support/system/headless_system.h"

using namespace kz8test;

namespace {

// Frames with a few distinct colours, so the palette holds them exactly.
TestImage pattern(int w, int h, Rgba a, Rgba b) {
  // (x + y) % 3 == 0 puts colour a on every third diagonal and b everywhere else, so each frame
  // holds exactly two colours; in a 5 x 3 frame pixel 0 is a and pixels 1 and 2 are b.
  TestImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.at(x, y) = ((x + y) % 3 == 0) ? a : b;
  return image;
}

const Rgba GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, WHITE{255, 255, 255, 255};
// The only colour with partial alpha, used to show that unpacking keeps an alpha of 128.
const Rgba HALF{40, 80, 120, 128};

// A stream file built by the data tool, with its bytes and a loader.
class StreamFile {
 public:
  // The description is written next to the stream, and buildStream fails the test if the tool
  // refuses it. The bytes are read back so that tests can damage copies of them.
  StreamFile(TempDir& dir, const std::string& name, const std::string& description) {
    m_path = dir.file(name + ".stream");
    writeFile(dir.file(name + ".xml"), description);
    buildStream(dir.file(name + ".xml"), m_path);
    m_bytes = readBytes(m_path);
  }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  std::vector<uint8_t> m_bytes;
};

// A PackedAnimation over a copy of the bytes (the animation frees its copy),
// placed well inside the view.
PackedAnimation* loadBytes(const std::vector<uint8_t>& bytes, const char* name = "test.stream") {
  char* copy = static_cast<char*>(malloc(bytes.size()));
  memcpy(copy, bytes.data(), bytes.size());
  PackedAnimation* animation = new PackedAnimation(copy, bytes.size(), name);
  animation->setPosition(100.0f, 100.0f);
  return animation;
}

// The 32-bit counterpart of setLe16, writing the lowest byte first.
void setLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

class PackedAnimationTest : public ::testing::Test {
 protected:
  // The identity transform makes world positions equal screen positions until a test changes it.
  // The frames are m0 6 x 4, m1 5 x 3, h0 3 x 3 and h1 2 x 2.
  void SetUp() override {
    m_system.install();
    setGraphicsScale(1.0f, 1.0f);
    setGraphicsOffset(0.0f, 0.0f);
    writePng(m_dir.file("m0.png"), pattern(6, 4, RED, GREEN));
    writePng(m_dir.file("m1.png"), pattern(5, 3, BLUE, WHITE));
    writePng(m_dir.file("h0.png"), pattern(3, 3, WHITE, RED));
    writePng(m_dir.file("h1.png"), pattern(2, 2, GREEN, HALF));
    // A bordered frame: trimming keeps the 4 x 2 opaque core.
    TestImage bordered(8, 6);
    // The opaque core is columns 1 to 4 of rows 2 and 3, so after trimming it sits at (1, 2) in
    // the image; the body quad at (99, 96) in TalkingBodyDrawsItsHeadAtTheHeadAnchor depends on
    // this.
    for (int y = 2; y < 4; ++y)
      for (int x = 1; x < 5; ++x) bordered.at(x, y) = BLUE;
    writePng(m_dir.file("b0.png"), bordered);
  }
  // Tests such as FramesLandThroughTheWorldToScreenTransform change the scale and offset, which
  // are process-wide settings, so they are reset here.
  void TearDown() override {
    setGraphicsScale(1.0f, 1.0f);
    setGraphicsOffset(0.0f, 0.0f);
  }

  // The character-like stream of most tests: version 5, two entries, talking
  // bodies and heads, anchors, events, and a body page smaller than its frames.
  std::string characterDescription(const std::string& flags = "0x18") {
    // Frames 0 and 2 of stand0 both use m0.png, and the second frame of walk_l0 has no image while
    // its third points at rectangle 500. Later tests rely on exactly these frames, so edits here
    // ripple through the file.
    return R"(<stream version="5" scale="0.5" flags=")" + flags + R"(" body-page="4x2">
  <entry>
    <main name="stand0">
      <frame image="m0.png" origin="4,6" anchors="1,2 3,4 -5,6 7.25,-8"/>
      <frame image="m1.png" origin="4,6" anchors="0,0 0,0 0,0 0,0"/>
      <frame image="m0.png" origin="4,6" anchors="1,1 1,1 1,1 1,1"/>
      <event frame="1" id="7"/>
      <event frame="2" id="9"/>
    </main>
    <head name="normal"><frame image="h0.png" origin="1,1"/><frame image="h1.png" origin="1,1"/></head>
    <head name="happy"><frame image="h1.png"/></head>
    <body name="gesture1"><frame image="b0.png" origin="2,6" head="0,-8"/></body>
    <body name="idle"><frame image="b0.png" origin="2,6" head="1.5,-9"/><frame image="m1.png" head="1,-9"/></body>
  </entry>
  <entry>
    <main name="walk_l0"><frame image="m1.png"/><frame/><frame rect="500"/></main>
  </entry>
</stream>)";
  }

  // The ring's pages are cast to the headless texture type to read their pixels and upload counts,
  // which holds only while m_system is the installed platform.
  const HeadlessTexture* currentBodyPage(const PackedAnimation& a) {
    return static_cast<const HeadlessTexture*>(a.bodyPages().current());
  }

  TempDir m_dir;
  HeadlessSystem m_system;
};

// --- Round trip ---

TEST_F(PackedAnimationTest, StreamAnswersWhatItWasBuiltWith) {
  StreamFile file(m_dir, "tamsel0", characterDescription());
  std::unique_ptr<PackedAnimation> a(loadBytes(file.bytes()));

  EXPECT_TRUE(a->isPacked());
  EXPECT_TRUE(a->hasAnchorPoints());
  EXPECT_EQ(a->stream().version(), 5);
  // Version 5 streams start their pack 12 bytes in, after the magic, the version and the scale;
  // version 4 starts it at 8.
  EXPECT_EQ(a->stream().packOffset(), 12u);
  EXPECT_FLOAT_EQ(a->scale(), 0.5f);
  // The memory size is the whole stream buffer, so it equals the file's length.
  EXPECT_EQ(a->memorySize(), static_cast<int64_t>(file.bytes().size()));
  EXPECT_EQ(a->entryCount(), 2);
  EXPECT_EQ(a->frameCount(), 3);
  EXPECT_EQ(a->entryFrameCount(1), 3);

  // Sizes are the trimmed rectangles times the stream's scale; offsets come from the origin.
  a->setFrame(0, 0);
  EXPECT_EQ(a->frameWidth(0), 3);   // 6 x 0.5
  EXPECT_EQ(a->frameHeight(1), 1);  // 3 x 0.5, truncated
  EXPECT_EQ(a->frameWidth(3), 0);   // out of range
  EXPECT_FLOAT_EQ(a->frameXOffset(0), -4.0f);
  EXPECT_FLOAT_EQ(a->frameYOffset(99), -6.0f);  // the current frame's, whatever the index
  // The same image used twice yields one stored rectangle, so frames 0 and 2 name the same
  // rectangle index.
  EXPECT_EQ(a->stream().entry(0).main().rectIndex(0), a->stream().entry(0).main().rectIndex(2));  // shared pixels

  EXPECT_EQ(a->eventCount(0), 2);
  EXPECT_EQ(a->event(0, 1).frame, 2);
  EXPECT_EQ(a->event(0, 1).id, 9);
  EXPECT_EQ(a->eventCount(1), 0);

  // Four points, because the writer accepts only four x,y pairs per anchored frame.
  StreamPoint anchors[4];
  ASSERT_TRUE(a->giveAnchors(0, 0, anchors));
  EXPECT_FLOAT_EQ(anchors[0].x, 1.0f);
  EXPECT_FLOAT_EQ(anchors[1].y, 4.0f);
  EXPECT_FLOAT_EQ(anchors[2].x, -5.0f);
  EXPECT_FLOAT_EQ(anchors[3].x, 7.25f);
  EXPECT_FLOAT_EQ(anchors[3].y, -8.0f);
  EXPECT_FALSE(a->giveAnchors(1, 0, anchors));  // a sequence without anchor tables
  EXPECT_FALSE(a->giveAnchors(2, 0, anchors));  // no such entry

  // The lookup needs the whole name: "walk" is a prefix of walk_l0 yet is not found.
  int entry = -1, frames = -1;
  ASSERT_TRUE(a->findEntry("walk_l0", &entry, &frames));
  EXPECT_EQ(entry, 1);
  EXPECT_EQ(frames, 3);
  EXPECT_FALSE(a->findEntry("walk", &entry, &frames));
}

TEST_F(PackedAnimationTest, FrameAndEntrySelectionFallsBackToZero) {
  StreamFile file(m_dir, "s", characterDescription());
  std::unique_ptr<PackedAnimation> a(loadBytes(file.bytes()));
  struct Case {
    int frame, entry, wantFrame, wantEntry;
  } cases[] = {{2, 0, 2, 0}, {-1, 0, 0, 0}, {3, 0, 0, 0}, {1, 1, 1, 1}, {1, 7, 1, 0}, {1, -2, 1, 0}};
  for (const Case& c : cases) {
    // Each case first moves to frame 2 of entry 1, so a result of 0 shows a real fallback rather
    // than left-over state. For example, {1, 7}: entry 7 does not exist, so the entry falls back
    // to 0 while frame 1 is kept; {3, 0}: entry 0 has only 3 frames, so frame 3 falls back to 0.
    a->setFrame(2, 1);
    a->setFrame(c.frame, c.entry);
    EXPECT_EQ(a->currentFrame(), c.wantFrame) << c.frame << "," << c.entry;
    EXPECT_EQ(a->currentEntry(), c.wantEntry) << c.frame << "," << c.entry;
  }
}

TEST_F(PackedAnimationTest, BodyAndHeadSelection) {
  StreamFile file(m_dir, "s", characterDescription());
  std::unique_ptr<PackedAnimation> a(loadBytes(file.bytes()));
  struct Case {
    const char* request;
    int entry;
    int frames;  // 0: none selected
  } bodies[] = {
      {"gesture1", 0, 1},
      {"a big gesture1 with both hands", 0, 1},  // the name occurs inside the request
      {"idle", 0, 2},
      {"gesture", 0, 0},
      {"", 0, 0},
      {"idle", 1, 0},  // an entry without bodies
  };
  for (const Case& c : bodies) {
    // selectBody answers with the chosen body's frame count, 0 when nothing is chosen, and hasBody
    // agrees with it. "gesture" contains neither body name, so it chooses nothing.
    EXPECT_EQ(a->selectBody(c.request, c.entry), c.frames) << c.request;
    EXPECT_EQ(a->hasBody(), c.frames != 0) << c.request;
  }
  std::set<int> picked;
  // The request "any" chooses one of the entry's bodies, so 64 tries are expected to show both
  // gesture1 (1 frame) and idle (2 frames).
  for (int i = 0; i < 64; ++i) picked.insert(a->selectBody("any", 0));
  EXPECT_EQ(picked, (std::set<int>{1, 2}));  // both bodies come up

  // Like bodies, heads answer with their frame count: normal has 2 frames, happy has 1.
  EXPECT_EQ(a->selectHead("normal", 0), 2);
  EXPECT_EQ(a->selectHead("happy", 0), 1);
  EXPECT_EQ(a->selectHead("norm", 0), 0);  // names must match whole
  EXPECT_FALSE(a->hasHead());
  // A body and a head are both chosen first, so the checks below show that clearBodyAndHead resets
  // both.
  a->selectBody("idle", 0);
  a->selectHead("normal", 0);
  a->clearBodyAndHead();
  EXPECT_FALSE(a->hasBody());
  EXPECT_FALSE(a->hasHead());
}

TEST_F(PackedAnimationTest, VersionFourHasItsPackAtByteEightAndScaleOne) {
  StreamFile file(m_dir, "v4", R"(<stream version="4"><entry><main name="a"><frame image="m0.png"/></main></entry></stream>)");
  // Byte 4 holds the version, just after the four-byte magic.
  EXPECT_EQ(le32(file.bytes(), 4), 4u);
  std::unique_ptr<PackedAnimation> a(loadBytes(file.bytes()));
  EXPECT_EQ(a->stream().packOffset(), 8u);
  EXPECT_FLOAT_EQ(a->scale(), 1.0f);
  // With scale 1 the width is m0's full 6 pixels, where version 5 at scale 0.5 gave 3.
  EXPECT_EQ(a->frameWidth(0), 6);
  EXPECT_FALSE(a->hasAnchorPoints());
}

TEST_F(PackedAnimationTest, DumpShowsTheStructure) {
  StreamFile file(m_dir, "s", characterDescription());
  CommandResult result = runTool({"anim", "dump", file.path()});
  ASSERT_EQ(result.status, 0) << result.output;
  // The default flags 0x18 are printed as four hex digits, and anchor values keep their fractions,
  // as in 7.25.
  for (const char* text : {"version 5, scale 0.5", "flags 0x0018", "entries: 2", "main \"stand0\": 3 frames, 2 events, anchors",
                           "event: frame 1 id 7", "head \"normal\": 2 frames", "body \"idle\": 2 frames, 0 events, head anchors",
                           "frame 0 head: (1.5, -9)", "(7.25, -8)", "main \"walk_l0\""})
    EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
}

TEST_F(PackedAnimationTest, StreamWriterRefusesDescriptionsOutsideTheFormat) {
  struct Case {
    const char* description;
    const char* message;
  } cases[] = {
      {R"(<stream version="3"/>)", "version must be 4 or 5"},
      {R"(<stream><entry><head name="h"/></entry></stream>)", "without <main>"},
      {R"(<stream><entry><main name="a"><frame image="m0.png" anchors="1,1 2,2 3,3 4,4"/><frame image="m0.png"/></main></entry></stream>)",
       "anchors on every frame or on none"},
      {R"(<stream><entry><main name="a"><frame image="m0.png" anchors="1,1 2,2"/></main></entry></stream>)",
       "four x,y points"},
      {R"(<stream><entry><main name="a"><frame image="missing.png"/></main></entry></stream>)", "cannot read"},
      {R"(<stream><entry><main><frame/></main></entry></stream>)", "without a name"},
      {R"(<stream><entry><main name="a"><event frame="1"/></main></entry></stream>)", "needs frame and id"},
  };
  for (const Case& c : cases) {
    writeFile(m_dir.file("bad.xml"), std::string(c.description));
    CommandResult result = runTool({"anim", "stream", m_dir.file("bad.xml"), m_dir.file("bad.stream")});
    // The writer exits with status 1 and names the rule that was broken, which the test matches as
    // a substring of its output.
    EXPECT_EQ(result.status, 1) << c.description;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.description << "\n" << result.output;
  }
}

// --- Drawing through the texture ring ---

TEST_F(PackedAnimationTest, EveryRowPaddingUnpacksTheSamePixels) {
  // 5-pixel rows: padded to 5, 8 (bit 3, or a high byte of 4 or 8) bytes.
  for (const char* flags : {"0", "0x08", "0x0400", "0x0810", "0x0100"}) {
    StreamFile file(m_dir, "pad", std::string(R"(<stream version="4" flags=")") + flags +
                                       R"("><entry><main name="a"><frame image="m1.png"/><frame image="h1.png"/></main></entry></stream>)");
    std::unique_ptr<PackedAnimation> a(loadBytes(file.bytes()));
    ASSERT_TRUE(a->draw()) << flags;
    const HeadlessTexture* page = currentBodyPage(*a);
    ASSERT_NE(page, nullptr);
    TestImage want = pattern(5, 3, BLUE, WHITE);
    ASSERT_EQ(page->width(), 5) << flags;
    // 5 x 3 pixels at 4 bytes each is 60 bytes, so the page holds tightly packed RGBA rows
    // whatever row padding the stream used.
    ASSERT_EQ(page->pixels().size(), 5u * 3 * 4) << flags;
    for (int i = 0; i < 15; ++i) {
      // Red and blue are enough to tell BLUE from WHITE, and alpha must stay 255 for these opaque
      // frames.
      const uint8_t* p = &page->pixels()[i * 4];
      EXPECT_EQ(p[0], want.pixels[i].r) << flags << " pixel " << i;
      EXPECT_EQ(p[2], want.pixels[i].b) << flags << " pixel " << i;
      EXPECT_EQ(p[3], 255) << flags << " pixel " << i;
    }
    a->setFrame(1);
    ASSERT_TRUE(a->draw());  // the semi-transparent colour keeps its alpha
    // Pixel 3 of the 2 x 2 h1 is (1, 1). Since (1 + 1) % 3 is not 0 it is HALF, so the page must
    // hold an alpha of 128 there.
    EXPECT_EQ(currentBodyPage(*a)->pixels()[3 * 4 + 3], 128) << flags;
  }
}

TEST_F(PackedAnimationTest, FramesLandThroughTheWorldToScreenTransform) {
  StreamFile file(m_dir, "s", characterDescription());
  std::unique_ptr<PackedAnimation> a(loadBytes(file.bytes()));
  setGraphicsScale(0.5f, 0.5f);
  setGraphicsOffset(10.0f, 0.0f);
  a->setPosition(100.0f, 50.0f);
  a->setFrameScale(2.0f, 2.0f);
  m_system.clearRecord();
  ASSERT_TRUE(a->draw());
  // Each quad records x,y pairs per vertex. Indices 0 and 1 are the first vertex, and indices 6
  // and 7 are the fourth, at the opposite corner.
  std::vector<DrawCall> quads = m_system.drawsOf(DrawKind::Quad);
  ASSERT_EQ(quads.size(), 1u);
  // Screen = world x 0.5 + offset, then the rectangle offset (-4, -6) x frame scale 2.
  EXPECT_FLOAT_EQ(quads[0].positions[0], 100 * 0.5f + 10 - 8);
  EXPECT_FLOAT_EQ(quads[0].positions[1], 50 * 0.5f - 12);
  EXPECT_FLOAT_EQ(quads[0].positions[6], 52.0f + 12);  // 6 pixels wide x 2
  EXPECT_FLOAT_EQ(quads[0].positions[7], 13.0f + 8);   // 4 pixels high x 2
  // The quad is 12 = 6 pixels x frame scale 2 wide; neither the graphics scale of 0.5 nor the
  // stream's scale shrinks it.
  EXPECT_FLOAT_EQ(a->screenX(), 52.0f);
  EXPECT_FLOAT_EQ(a->width(), 12.0f);
  EXPECT_FLOAT_EQ(a->height(), 8.0f);
}

TEST_F(PackedAnimationTest, FramesStayInTheirRingPageUntilAnotherIsDrawn) {
  StreamFile file(m_dir, "s", characterDescription());
  std::unique_ptr<PackedAnimation> a(loadBytes(file.bytes()));
  EXPECT_EQ(a->bodyPages().count(), 2);  // the largest main sequence (3) capped at 2
  a->setFrame(0);
  // Drawing the same frame twice must upload it only once.
  a->draw();
  a->draw();
  const HeadlessTexture* first = currentBodyPage(*a);
  EXPECT_EQ(first->uploads(), 1);
  a->setFrame(2);  // the same rectangle as frame 0: no new upload
  a->draw();
  EXPECT_EQ(currentBodyPage(*a), first);
  EXPECT_EQ(first->uploads(), 1);
  // Frame 1 uses m1, a different rectangle, so it goes to the next page of the two-page ring with
  // one upload of its own.
  a->setFrame(1);
  a->draw();
  EXPECT_NE(currentBodyPage(*a), first);  // the ring moved on
  EXPECT_EQ(currentBodyPage(*a)->uploads(), 1);
}

TEST_F(PackedAnimationTest, EmptyFramesAndCulledFramesDrawNothing) {
  StreamFile file(m_dir, "s", characterDescription());
  std::unique_ptr<PackedAnimation> a(loadBytes(file.bytes()));
  // The record is cleared so that only quads drawn by this test are counted.
  m_system.clearRecord();
  for (int frame : {1, 2}) {  // a frame without image, and a rectangle index beyond the table
    a->setFrame(frame, 1);
    EXPECT_FALSE(a->draw()) << frame;
  }
  a->setFrame(0, 0);
  // A frame that fails to draw, whether empty or culled, must neither inflate nor upload pixels,
  // as the loop at the end checks.
  a->setPosition(5000.0f, 10.0f);  // right of the 1280-wide view
  EXPECT_FALSE(a->draw());
  EXPECT_TRUE(m_system.drawsOf(DrawKind::Quad).empty());
  for (int i = 0; i < a->bodyPages().count(); ++i)  // nothing was inflated or uploaded
    EXPECT_EQ(static_cast<const HeadlessTexture*>(a->bodyPages().page(i))->uploads(), 0);
}

TEST_F(PackedAnimationTest, TalkingBodyDrawsItsHeadAtTheHeadAnchor) {
  StreamFile file(m_dir, "s", characterDescription());
  std::unique_ptr<PackedAnimation> a(loadBytes(file.bytes()));
  a->setPosition(100.0f, 100.0f);
  a->selectBody("idle", 0);
  a->selectHead("normal", 0);
  a->setHeadFrame(1);
  m_system.clearRecord();
  ASSERT_TRUE(a->draw());
  std::vector<DrawCall> quads = m_system.drawsOf(DrawKind::Quad);
  ASSERT_EQ(quads.size(), 2u);
  // Body: the trimmed 4 x 2 core of b0 sits at (1 - 2, 2 - 6) from the position.
  EXPECT_FLOAT_EQ(quads[0].positions[0], 99.0f);
  EXPECT_FLOAT_EQ(quads[0].positions[1], 96.0f);
  // Head frame 1 (h1, origin (1,1)) at the body frame's head anchor (1.5, -9).
  EXPECT_FLOAT_EQ(quads[1].positions[0], 100.0f + 1.5f - 1.0f);
  EXPECT_FLOAT_EQ(quads[1].positions[1], 100.0f - 9.0f - 1.0f);
  EXPECT_EQ(a->headPages().count(), 2);
  // The head's top is 100 - 9 - 1 = 90 and the body's bottom is 96 + 2 = 98, so the covered area
  // spans 90 to 98 and is 8 high.
  EXPECT_FLOAT_EQ(a->screenY(), 90.0f);  // the area covers body and head
  EXPECT_FLOAT_EQ(a->height(), 8.0f);
}

TEST_F(PackedAnimationTest, BodyWithHeadAnchorsNeedsAHead) {
  StreamFile file(m_dir, "s", characterDescription());
  std::unique_ptr<PackedAnimation> a(loadBytes(file.bytes()));
  a->selectBody("gesture1", 0);
  // gesture1's frame has a head anchor but no head was selected, so drawing exits with code 1 and
  // a message containing "m_head".
  EXPECT_EXIT(a->draw(), ::testing::ExitedWithCode(1), "m_head");
}

TEST_F(PackedAnimationTest, PremultipliedFramesUseBlendModeTwoWhileDrawing) {
  StreamFile file(m_dir, "s", characterDescription("0x12"));
  std::unique_ptr<PackedAnimation> a(loadBytes(file.bytes()));
  m_system.clearRecord();
  a->draw();
  std::vector<DrawCall> quads = m_system.drawsOf(DrawKind::Quad);
  ASSERT_EQ(quads.size(), 1u);
  // With these flags the quad is drawn in the premultiplied mode, and the system is back at
  // BLEND_ALPHA once draw returns.
  EXPECT_EQ(quads[0].blendMode, BLEND_PREMULTIPLIED);
  EXPECT_EQ(m_system.blendMode(), BLEND_ALPHA);
}

// --- Damaged streams ---

// Offsets inside a built stream, found by reading it as the format says.
struct Layout {
  explicit Layout(const std::vector<uint8_t>& b) : bytes(b) {
    // Offsets in the pack table are relative to the pack's start, and an entry's sequence offsets
    // are relative to the entry. So entry0 is read from pack + 24, main0 from entry0 + 4, and the
    // rectangle table from pack + 12.
    pack = le32(b, 4) == 5 ? 12 : 8;
    entry0 = pack + le32(b, pack + 24);
    main0 = entry0 + le32(b, entry0 + 4);
    rects = pack + le32(b, pack + 12);
  }
  // A reference, so a Layout must not outlive the vector it reads.
  const std::vector<uint8_t>& bytes;
  size_t pack, entry0, main0, rects;
};

TEST_F(PackedAnimationTest, DamagedStreamsEndInAFatalErrorNamingThem) {
  StreamFile file(m_dir, "s", characterDescription());
  const std::vector<uint8_t> good = file.bytes();
  Layout at(good);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;
  } cases[] = {
      {"cut inside the header", [](auto& b) { b.resize(10); }, "Damaged stream 'bad.stream'"},
      {"cut in half", [](auto& b) { b.resize(b.size() / 2); }, "Damaged stream 'bad.stream'"},
      {"entry past the end", [&](auto& b) { setLe32(b, at.pack + 24, uint32_t(b.size())); }, "an entry lies outside"},
      {"entry count too large", [&](auto& b) { setLe16(b, at.pack + 8, 0x4000); }, "entry table runs past"},
      {"rectangle table past the end", [&](auto& b) { setLe32(b, at.pack + 12, 0x7FFFFFF0); }, "frame-rectangle table"},
      {"negative palette offset", [&](auto& b) { setLe32(b, at.pack + 16, uint32_t(-100)); }, "palette runs past"},
      {"main sequence past the end", [&](auto& b) { setLe32(b, at.entry0 + 4, 0x10000000); }, "a main sequence lies outside"},
      {"frame count past the end", [&](auto& b) { setLe16(b, at.main0 + 26, 0xFFFF); }, "frames or events past the end"},
      {"unterminated name", [&](auto& b) { setLe32(b, at.main0, uint32_t(b.size() - 1 - at.main0)); b.back() = 'x'; },
       "unterminated name"},
      {"name before the file", [&](auto& b) { setLe32(b, at.main0, uint32_t(-int(at.main0) - 8)); }, "name outside"},
      {"anchor table past the end", [&](auto& b) { setLe32(b, at.main0 + 12, uint32_t(b.size())); }, "anchor table"},
      {"head-anchor table past the end", [&](auto& b) {
         // The layout is read from the copy being damaged. The entry's sequence table is entry0 +
         // 8 plus 4 bytes per slot, the two heads fill slots 0 and 1, so slot 2 is the first body,
         // whose head-anchor offset sits at byte 20.
         Layout l(b);
         size_t body = l.entry0 + le32(b, l.entry0 + 8 + 4 * 2);  // first body, after two heads
         setLe32(b, body + 20, uint32_t(b.size()));
       }, "head-anchor table"},
      {"pixels past the end", [&](auto& b) { setLe32(b, at.rects + 8, uint32_t(b.size())); }, "pixels lie outside"},
      {"negative packed size", [&](auto& b) { setLe32(b, at.rects + 12, uint32_t(-5)); }, "negative packed size"},
      {"padding not a power of two", [&](auto& b) { setLe16(b, at.pack + STREAM_PACK_FLAGS_AT, 0x0310); }, "power of two"},
      {"version 6", [](auto& b) { setLe32(b, 4, 6); }, "PackedAnimation version mismatch! \\(found: 6, should be: 4 or 5\\)"},
      {"not a stream", [](auto& b) { b[0] = 'X'; }, "no \"STRM\" header"},
      {"scale 0", [](auto& b) { setLe32(b, 8, 0); }, "the scale is not a number"},
      {"scale NaN", [](auto& b) { setLe32(b, 8, 0x7FC00000); }, "the scale is not a number"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    // EXPECT_EXIT runs the statement in a child process and matches its error output as a regular
    // expression, which is why the version-6 message escapes its parentheses. Construction alone
    // must end in the error; the delete only disposes of the animation if it returned.
    EXPECT_EXIT(delete loadBytes(bytes, "bad.stream"), ::testing::ExitedWithCode(1), c.message) << c.what;
  }
}

TEST_F(PackedAnimationTest, PixelsThatDoNotInflateAreFatalWhenDrawn) {
  StreamFile file(m_dir, "s", characterDescription());
  std::vector<uint8_t> bytes = file.bytes();
  Layout at(bytes);
  // Rectangle 0's pixels start at the rectangle table plus the offset at byte 8, and its packed
  // size is at byte 12.
  size_t pixels = at.rects + le32(bytes, at.rects + 8);
  // The first two bytes are kept and every later byte is flipped with 0x5A. Loading still passes,
  // and the failure comes only when draw inflates the pixels.
  for (size_t i = 2; i < le32(bytes, at.rects + 12); ++i) bytes[pixels + i] ^= 0x5A;
  std::unique_ptr<PackedAnimation> a(loadBytes(bytes, "bad.stream"));  // the structure is sound
  EXPECT_EXIT(a->draw(), ::testing::ExitedWithCode(1), "Damaged stream 'bad.stream': frame rectangle 0 does not inflate");
}

// --- Loading by name ---

TEST_F(PackedAnimationTest, LoadAnimationTriesMegaThenStreamThenPages) {
  GraphicsData data;
  StreamFile one(m_dir, "one", R"(<stream version="4"><entry><main name="a"><frame image="m0.png"/></main></entry></stream>)");
  StreamFile two(m_dir, "two", R"(<stream version="4"><entry><main name="b"><frame image="m1.png"/><frame image="m1.png"/></main></entry></stream>)");
  // both.stream's frame counts and size differ from both.mega's, so the memory size of the loaded
  // animation shows which file won.
  writeFile(data.stage() + "anim/both.mega", one.bytes());
  writeFile(data.stage() + "anim/both.stream", two.bytes());
  // A .mega with no stream inside is skipped, so other falls through to other.stream and its 2
  // frames.
  writeFile(data.stage() + "anim/other.mega", std::string("RIFFxxxxxxxx"));  // no stream: skipped
  writeFile(data.stage() + "anim/other.stream", two.bytes());
  data.remount();

  std::unique_ptr<Animation> both(loadAnimation("anim/both"));
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->memorySize(), static_cast<int64_t>(one.bytes().size()));
  std::unique_ptr<Animation> other(loadAnimation("anim/other"));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->frameCount(), 2);
  EXPECT_EQ(loadAnimation("anim/none"), nullptr);
}

TEST_F(PackedAnimationTest, OlderFormatsAreRefusedByName) {
  GraphicsData data;
  // A version 3 header and a MEGA header with version 1 are each refused by name with exit code 1.
  std::vector<uint8_t> v3 = {'S', 'T', 'R', 'M', 3, 0, 0, 0};
  writeFile(data.stage() + "old.stream", v3);
  writeFile(data.stage() + "older.mega", std::string("MEGA\x01\0\0\0", 8));
  data.remount();
  EXPECT_EXIT(loadAnimation("old"), ::testing::ExitedWithCode(1), "old.stream deprecated stream format");
  EXPECT_EXIT(loadAnimation("older"), ::testing::ExitedWithCode(1), "older.mega deprecated mega format");
}

TEST_F(PackedAnimationTest, CacheLookupsFilterPackedAnimationsAndEntries) {
  GraphicsData data;
  StreamFile file(m_dir, "s", characterDescription());
  // Files go under graphics/1280x720/ and are looked up through caches built for 1280 x 720 with
  // paths that leave that folder out.
  writeFile(data.stage() + "graphics/1280x720/mega/tamsel0.stream", file.bytes());
  writeFile(data.stage() + "graphics/1280x720/mega/empty.stream",
            readBytes([&] {
              // The empty stream is built inside a lambda; the StreamFile goes out of scope, but
              // its file stays in m_dir to be read.
              StreamFile e(m_dir, "e", R"(<stream version="4"><entry><main name="a"/></entry></stream>)");
              return e.path();
            }()));
  data.remount();
  ResourceCaches caches(1280, 720);
  EXPECT_NE(caches.getPackedAnimation("mega/tamsel0", 4), nullptr);
  EXPECT_NE(caches.getPackedAnimationWithAnim("mega/tamsel0", 1, 0), nullptr);
  EXPECT_EQ(caches.getPackedAnimationWithAnim("mega/tamsel0", 2, 0), nullptr);  // no such entry
  EXPECT_EQ(caches.getPackedAnimationWithAnim("mega/empty", 0, 0), nullptr);    // no frames
  // The first lookup, which passed priority 4, filled slot 0.
  EXPECT_EQ(caches.animations().slot(0).priority, 4);
  PackedAnimation* empty = caches.getPackedAnimation("mega/empty", 0);
  ASSERT_NE(empty, nullptr);
  // The only main sequence of the empty stream has no frames, so there are no ring pages and draw
  // returns false.
  EXPECT_EQ(empty->bodyPages().count(), 0);  // every sequence empty: no ring
  EXPECT_FALSE(empty->draw());
}

}  // namespace
