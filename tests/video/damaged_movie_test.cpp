// Damaged movies raise the library's exception with its text from
// createVideoClip, and leave neither a clip nor a held work mutex behind; so do
// movies whose sound OpenAL cannot play. Damage after the headers is skipped.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "video/theora_audio_interface.h"
#include "video/theora_exception.h"
#include "video/theora_openal_audio_interface.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_manager.h"
#include "video/video_test_support.h"

using namespace kz8test;

namespace {

// Offsets of the Ogg pages of a file.
std::vector<size_t> pageStarts(const std::string& bytes) {
  std::vector<size_t> starts;
  for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 1)) starts.push_back(at);
  return starts;
}

// The file without the pages of the stream whose beginning page comes index-th.
std::string withoutStream(const std::string& bytes, int index) {
  std::vector<size_t> starts = pageStarts(bytes);
  starts.push_back(bytes.size());
  auto serialAt = [&](size_t at) { return bytes.substr(at + 14, 4); };
  std::string serial = serialAt(starts[static_cast<size_t>(index)]);
  std::string out;
  for (size_t i = 0; i + 1 < starts.size(); i++)
    if (serialAt(starts[i]) != serial) out += bytes.substr(starts[i], starts[i + 1] - starts[i]);
  return out;
}

// Replaces the first `from` after the start of a page by `to` and recomputes the
// page's checksum, so the page is read and its packet refused.
std::string withPacketDamaged(std::string bytes, size_t pageStart, const std::string& from, const std::string& to) {
  size_t at = bytes.find(from, pageStart);
  EXPECT_NE(at, std::string::npos);
  bytes.replace(at, to.size(), to);
  unsigned char* p = reinterpret_cast<unsigned char*>(&bytes[pageStart]);
  ogg_page page;
  page.header = p;
  page.header_len = 27 + p[26];
  page.body = p + page.header_len;
  page.body_len = 0;
  for (int i = 0; i < p[26]; i++) page.body_len += p[27 + i];
  ogg_page_checksum_set(&page);
  return bytes;
}

TEST(DamagedMovie, RaisesTheLibrarysExceptionWithItsText) {
  TempDir dir;
  const std::string good = readFile(makeMovie(dir, "good.ogv", {"--frame", "60,128,128*10", "--tone", "440"}));
  std::vector<size_t> pages = pageStarts(good);
  ASSERT_GE(pages.size(), 6u);
  // Pages: Theora beginning, Vorbis beginning, Theora comment + setup, Vorbis
  // comment + setup, then data.
  // A flipped byte breaks the page's checksum: the page is skipped and its stream
  // has a gap where the setup header was.
  std::string theoraGap = good, vorbisGap = good;
  theoraGap[pages[2] + 200] ^= 0x5A;
  vorbisGap[pages[3] + 200] ^= 0x5A;

  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
  } cases[] = {
      {"empty file", "", "invalid theora stream"},
      {"garbage", std::string(20000, '\x5a'), "invalid theora stream"},
      {"sound without pictures", withoutStream(good, 0), "invalid theora stream"},
      {"only the beginning pages", good.substr(0, pages[2]), "End of file found prematurely"},
      {"headers cut short", good.substr(0, pages[2] + 40), "End of file found prematurely"},
      {"Theora setup page lost", theoraGap, "Error parsing Theora stream headers."},
      {"Theora setup header damaged", withPacketDamaged(good, pages[2], "\x82theora", "\x82thxora"),
       "Error parsing Theora stream headers."},
      {"Vorbis setup page lost", vorbisGap, "Error parsing vorbis stream headers"},
      {"Vorbis setup header damaged", withPacketDamaged(good, pages[3], "\x05vorbis", "\x05vxrbis"), "invalid stream"},
  };
  TheoraVideoManager manager(2);
  // Sound streams are parsed only when there is a factory to play them.
  Theora_OpenAL_AudioInterfaceFactory factory;
  manager.setAudioInterfaceFactory(&factory);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file("bad.ogv"), c.bytes);
    try {
      manager.createVideoClip(dir.file("bad.ogv"), TH_RGB);
      ADD_FAILURE() << "no exception";
    } catch (_TheoraGenericException& e) {
      EXPECT_EQ(e.getText(), c.text);
      EXPECT_EQ(e.describe().find("[video/theora_video_clip_theora.cpp:"), 0u) << e.describe();
    }
  }
  // The work mutex is free and no clip stayed: a good movie still plays.
  manager.setAudioInterfaceFactory(nullptr);
  TheoraVideoClip* clip = manager.createVideoClip(dir.file("good.ogv"), TH_YUV);
  EXPECT_EQ(playThrough(clip).size(), 1u);
  EXPECT_EQ(manager.getVideoClipByName("File Source"), clip);
}

// Stands in for the engine's sink: records the formats it is asked for and makes
// none, so the clip plays without sound.
class FormatRecorder : public TheoraAudioInterfaceFactory {
 public:
  TheoraAudioInterface* create(TheoraVideoClip*, int channels, int rate) override {
    formats.emplace_back(channels, rate);
    return nullptr;
  }
  std::vector<std::pair<int, int>> formats;
};

// A Vorbis header may claim up to 255 channels and 2^32 - 1 Hz; a sink is made
// only for sound OpenAL plays, or the sink would reserve a second of sound by
// those numbers.
TEST(DamagedMovie, SoundOpenALDoesNotPlayIsRefused) {
  TempDir dir;
  // Mono: its setup header names no channel, so a header claiming more channels
  // is still read to its end.
  const std::string mono =
      readFile(makeMovie(dir, "mono.ogv", {"--frame", "60,128,128*10", "--tone", "440", "--channels", "1"}));
  std::vector<size_t> pages = pageStarts(mono);
  ASSERT_GE(pages.size(), 3u);
  // The identification header on the sound's beginning page: "\x01vorbis", the
  // version, the channel count (1 byte), the rate (4 bytes, little-endian).
  const size_t header = mono.find("\x01vorbis", pages[1]);
  ASSERT_LT(header, pages[2]);
  auto withFormat = [&](int channels, uint32_t rate) {
    std::string from = mono.substr(header, 16), to = from;
    to[11] = static_cast<char>(channels);
    for (int i = 0; i < 4; i++) to[12 + i] = static_cast<char>(rate >> (8 * i));
    return withPacketDamaged(mono, pages[1], from, to);
  };

  struct Case {
    int channels;
    uint32_t rate;
    bool playable;
  } cases[] = {
      {1, 44100, true},       {1, 8000, true},        {1, 192000, true},      {1, 7999, false},
      {1, 192001, false},     {1, 0x7FFFFFFF, false}, {1, 0xFFFFFFFF, false}, {3, 44100, false},
      {255, 44100, false},
  };
  TheoraVideoManager manager(1);
  FormatRecorder recorder;
  manager.setAudioInterfaceFactory(&recorder);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.rate) + " Hz");
    writeFile(dir.file("sound.ogv"), withFormat(c.channels, c.rate));
    recorder.formats.clear();
    try {
      TheoraVideoClip* clip = manager.createVideoClip(dir.file("sound.ogv"), TH_RGB);
      EXPECT_TRUE(c.playable) << "no exception";
      EXPECT_EQ(recorder.formats, (std::vector<std::pair<int, int>>{{c.channels, static_cast<int>(c.rate)}}));
      manager.destroyVideoClip(clip);
    } catch (_TheoraGenericException& e) {
      EXPECT_FALSE(c.playable) << e.getText();
      EXPECT_EQ(e.getText(), "Unsupported sound format (channels: " + std::to_string(c.channels) +
                                 ", rate: " + std::to_string(c.rate) + " Hz)");
      EXPECT_TRUE(recorder.formats.empty());
    }
  }
  EXPECT_EQ(manager.getVideoClipByName("File Source"), nullptr);
}

}  // namespace

namespace {

// Damage after the headers is no error: lost pages and refused packets are
// skipped, and the clip plays what is left to its end, every picture at its own
// number (with sound: see the OpenAL tests).
TEST(DamagedMovie, DamageInThePicturesIsSkipped) {
  TempDir dir;
  std::vector<std::string> args = {"--frame", "pattern*40", "--keyframe-interval", "8"};
  const std::string good = readFile(makeMovie(dir, "good.ogv", args));
  // The Theora beginning page, one page of comment and setup headers, then one
  // page per picture: picture n is on page n + 2.
  std::vector<size_t> pages = pageStarts(good);
  ASSERT_EQ(pages.size(), 42u);
  // Pictures whose pages end before a byte offset.
  auto picturesBefore = [&](size_t offset) {
    int n = 0;
    for (size_t page = 2; page < pages.size(); page++) {
      size_t end = page + 1 < pages.size() ? pages[page + 1] : good.size();
      if (end <= offset) n++;
    }
    return n;
  };

  std::string scribbled = good;
  for (size_t i = pages[8]; i < good.size(); i += 97) scribbled[i] = static_cast<char>(scribbled[i] * 31 + 7);
  std::string cut = good.substr(0, good.size() / 2);
  // A page whose checksum is right but whose picture packet (a keyframe's) is
  // nonsense: the decoder refuses it and cannot rebuild the pictures that build
  // on it, up to the next keyframe.
  std::string nonsense = withPacketDamaged(good, pages[10], good.substr(pages[10] + 28, 4), "\x40\xff\x13\x77");

  struct Case {
    const char* name;
    const std::string& bytes;
    int intactBefore;  // every picture before this one is shown...
    int intactFrom;    // ...and every one from this one on
  } cases[] = {
      {"pages scribbled from page 8 on", scribbled, picturesBefore(pages[8]), 40},
      {"second half cut off", cut, picturesBefore(cut.size()), 40},
      {"keyframe 8 refused", nonsense, 8, 16},
  };
  TheoraVideoManager manager(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file("bad.ogv"), c.bytes);
    TheoraVideoClip* clip = manager.createVideoClip(dir.file("bad.ogv"), TH_RGB);
    std::vector<int> shown;
    for (const ShownFrame& frame : playThrough(clip)) shown.push_back(frame.number);
    for (size_t i = 1; i < shown.size(); i++) EXPECT_GT(shown[i], shown[i - 1]);
    std::vector<int> required;
    for (int n = 0; n < 40; n++)
      if (n < c.intactBefore || n >= c.intactFrom) required.push_back(n);
    std::vector<int> missing;
    std::set_difference(required.begin(), required.end(), shown.begin(), shown.end(), std::back_inserter(missing));
    EXPECT_TRUE(missing.empty()) << "intact pictures not shown: " << ::testing::PrintToString(missing)
                                 << "; shown: " << ::testing::PrintToString(shown);
    EXPECT_LT(shown.empty() ? 0 : shown.back(), 40);
    EXPECT_TRUE(clip->getEndOfFile());
    manager.destroyVideoClip(clip);
  }
}

}  // namespace
