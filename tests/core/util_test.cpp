// The engine-wide helpers: name hash, powers of two, raw inflate, UTF-8 to
// UTF-16, message formatting, logging and the fatal error.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/log.h"
#include "core/util.h"
#include "core_fixtures.h"

namespace {

using kz8test::noise;
using kz8test::zlibWrap;

// ---------------------------------------------------------------------------
// kz8_hash
// ---------------------------------------------------------------------------

TEST(Hash, KnownValues) {
  struct Case {
    const char* name;
    uint32_t hash;
  };
  // The small cases trace the formula: each char is added to the sum so far times 131, so "ab" is
  // 97 * 131 + 98 = 12805. Byte 0xE9 counts as 233 - 256 = -23, so on its own it wraps to 2^32 -
  // 23.
  const Case cases[] = {
      {"", 0},
      {"a", 0x61},
      {"ab", 97 * 131 + 98},
      {"\xE9", static_cast<uint32_t>(-23)},  // a byte above 0x7F counts as a negative char
      {"a\xE9", 97u * 131u - 23u},
      {"globals/globals.xml", 0xa00454aa},
      {"languages/english.txa", 0xdead15eb},
      {"key_adezhs", 0x220a1bf3},
      {"key_yjvxth", 0x220a1bf3},
  };
  for (const Case& c : cases) EXPECT_EQ(kz8_hash(c.name), c.hash) << c.name;
  // A null name hashes like the empty one, to 0.
  EXPECT_EQ(kz8_hash(nullptr), 0u);
}

// ---------------------------------------------------------------------------
// kz8_next_pow2
// ---------------------------------------------------------------------------

TEST(NextPow2, RoundsUpToAPowerOfTwoAndZeroGivesTwo) {
  // Zero is the only input that neither stays put nor rounds up to the next power: it gives 2. An
  // input of 1 stays 1, powers of two up to 0x80000000 come back unchanged, and 0x40000001 rounds
  // to the top bit.
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 2},      {1, 1},       {2, 2},       {3, 4},
                                                 {512, 512},  {513, 1024},  {1023, 1024}, {0x40000001u, 0x80000000u},
                                                 {0x80000000u, 0x80000000u}};
  for (auto [in, out] : cases) EXPECT_EQ(kz8_next_pow2(in), out) << in;
}

// ---------------------------------------------------------------------------
// kz8_uncompress
// ---------------------------------------------------------------------------

struct InflateResult {
  // The zlib status that kz8_uncompress returned.
  int status;
  // The room passed in, overwritten with the count of bytes inflated.
  uint32_t length;
  std::string bytes;
};

// Inflates into a buffer one byte larger than the room it reports, prefilled with 0x5A. The length
// goes in as the room and is read back as the output size.
InflateResult inflateInto(const std::string& packed, uint32_t room) {
  std::vector<char> out(room + 1, '\x5A');
  uint32_t length = room;
  int status = kz8_uncompress(out.data(), &length, packed.data(), static_cast<uint32_t>(packed.size()));
  // On any status but Z_OK no bytes are kept, so comparing bytes only checks successful output.
  return {status, length, std::string(out.data(), status == Z_OK ? length : 0)};
}

TEST(Uncompress, InflatesZlibDataAndReportsTheLength) {
  const std::string text = std::string(5000, 'a') + "the lantern star of velmo " + noise(300, 1);
  // Level 0 writes stored blocks, while 1 and 9 write compressed ones, so each block kind is
  // inflated.
  for (int level : {0, 1, 9}) {
    InflateResult result = inflateInto(zlibWrap(text, level), 8000);
    EXPECT_EQ(result.status, Z_OK) << "level " << level;
    EXPECT_EQ(result.length, text.size());
    EXPECT_EQ(result.bytes, text);
  }
  // An empty stream inflates with Z_OK and length 0.
  InflateResult empty = inflateInto(zlibWrap(""), 16);
  EXPECT_EQ(empty.status, Z_OK);
  EXPECT_EQ(empty.length, 0u);
}

TEST(Uncompress, IgnoresTheChecksum) {
  const std::string text = "checksums are never verified, by design of the format";
  std::string packed = zlibWrap(text);
  // These flip the first and the last of the four trailing bytes, the Adler-32 checksum of a zlib
  // stream, and the inflate must still succeed with the full text.
  packed[packed.size() - 1] ^= 0x55;
  packed[packed.size() - 4] ^= 0x55;
  InflateResult result = inflateInto(packed, 200);
  EXPECT_EQ(result.status, Z_OK);
  EXPECT_EQ(result.bytes, text);
}

TEST(Uncompress, ErrorCodes) {
  const std::string text = std::string(2000, 'x') + noise(2000, 2);
  const std::string packed = zlibWrap(text);
  // Incompressible data goes into stored blocks, so an output one byte too
  // small stops the inflate with input still left: the room was too small.
  const std::string incompressible = noise(4000, 3);
  const std::string stored = zlibWrap(incompressible, 0);

  struct Case {
    const char* what;
    std::string input;
    uint32_t room;
    int status;
  };
  // Truncated or malformed input gives Z_DATA_ERROR; only output room one byte short of the stored
  // data gives Z_BUF_ERROR. The five-byte stream, a two-byte header and an empty block, still
  // fails even though the checksum is not verified: the six bytes of header and checksum are not
  // all there.
  const Case cases[] = {
      {"stream cut short", packed.substr(0, packed.size() / 2), 8000, Z_DATA_ERROR},
      {"stored stream cut short", stored.substr(0, stored.size() - 100), 8000, Z_DATA_ERROR},
      {"output one byte too small", stored, static_cast<uint32_t>(incompressible.size() - 1), Z_BUF_ERROR},
      {"not deflate data", std::string("\x78\x9c\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00", 12), 100, Z_DATA_ERROR},
      {"empty input", "", 100, Z_DATA_ERROR},
      {"shorter than header and checksum", std::string("\x78\x9c\x03\x00\x00", 5), 100, Z_DATA_ERROR},
  };
  for (const Case& c : cases) EXPECT_EQ(inflateInto(c.input, c.room).status, c.status) << c.what;
  // Exactly the room needed is enough.
  EXPECT_EQ(inflateInto(stored, static_cast<uint32_t>(incompressible.size())).status, Z_OK);
}

// ---------------------------------------------------------------------------
// kz8_utf8_to_utf16 and kz8_widen
// ---------------------------------------------------------------------------

TEST(Utf8ToUtf16, ConvertsValidTextAndRejectsInvalidSequences) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<uint16_t> units;  // empty with valid = false: null expected
    bool valid = true;
  };
  // Valid cases cover each sequence length at its lowest and highest allowed values; invalid ones
  // cover overlong forms, surrogates, code points past U+10FFFF, bad lead bytes and cut sequences.
  // U+1F600 less 0x10000 is 0xF600: its top ten bits 0x3D plus 0xD800 give 0xD83D, and its low ten
  // bits 0x200 plus 0xDC00 give 0xDE00.
  const Case cases[] = {
      {"empty", "", {}},
      {"ASCII", "Velmo!", {'V', 'e', 'l', 'm', 'o', '!'}},
      {"two bytes", "\xC3\xA9", {0x00E9}},
      {"lowest two-byte", "\xC2\x80", {0x0080}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}},
      {"lowest three-byte after E0", "\xE0\xA0\x80", {0x0800}},
      {"highest before surrogates", "\xED\x9F\xBF", {0xD7FF}},
      {"four bytes", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {"highest code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
      {"mixed", "a\xC3\xA9\xE2\x82\xAC", {'a', 0x00E9, 0x20AC}},
      {"overlong two-byte", "\xC0\x80", {}, false},
      {"lead C1", "\xC1\xBF", {}, false},
      {"overlong three-byte", "\xE0\x80\x80", {}, false},
      {"surrogate", "\xED\xA0\x80", {}, false},
      {"overlong four-byte", "\xF0\x80\x80\x80", {}, false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {}, false},
      {"lead F5", "\xF5\x80\x80\x80", {}, false},
      {"lead FF", "\xFF", {}, false},
      {"lone continuation", "a\x80", {}, false},
      {"missing continuation", "\xC3" "a", {}, false},
      {"text ends inside a character", "\xE2\x82", {}, false},
      {"four-byte cut short", "\xF0\x9F\x98", {}, false},
  };
  for (const Case& c : cases) {
    uint16_t out[16];
    // A capacity of 16 units, terminator included, holds every valid case here.
    uint16_t* result = kz8_utf8_to_utf16(out, c.text, 16);
    if (!c.valid) {
      EXPECT_EQ(result, nullptr) << c.what;
      continue;
    }
    ASSERT_EQ(result, out) << c.what;
    std::vector<uint16_t> got;
    // The output is read up to its 0 unit, so each valid result must be terminated.
    for (uint16_t* p = out; *p; ++p) got.push_back(*p);
    EXPECT_EQ(got, c.units) << c.what;
  }
}

TEST(Utf8ToUtf16, CapacityCountsTheTerminator) {
  struct Case {
    const char* text;
    int capacity;
    bool fits;
  };
  // A capacity of 0 fails even for the empty text. "a" plus a surrogate pair needs 1 + 2 + 1 = 4
  // units, one more than 3.
  const Case cases[] = {
      {"", 1, true},          {"", 0, false},
      {"abc", 4, true},       {"abc", 3, false},
      {"\xC3\xA9", 2, true},  {"\xC3\xA9", 1, false},
      // A surrogate pair needs both units free besides the terminator.
      {"\xF0\x9F\x98\x80", 3, true}, {"\xF0\x9F\x98\x80", 2, false},
      {"a\xF0\x9F\x98\x80", 3, false},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> out(c.capacity + 1, 0xAAAA);  // one guard unit past the capacity
    uint16_t* result = kz8_utf8_to_utf16(out.data(), c.text, c.capacity);
    EXPECT_EQ(result != nullptr, c.fits) << c.text << " in " << c.capacity;
    // Even a failing conversion must leave the guard unit untouched, so nothing is written at
    // index capacity.
    EXPECT_EQ(out[c.capacity], 0xAAAA) << "wrote past the capacity";
  }
}

TEST(Widen, UsesTheSharedBufferOf4096Units) {
  // kz8_widen converts into one shared buffer and returns its address, so a later call returns the
  // same pointer and overwrites this result.
  uint16_t* wide = kz8_widen("\xC3\xA9t\xC3\xA9");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide[0], 0x00E9);
  EXPECT_EQ(wide[1], 't');
  EXPECT_EQ(wide[3], 0);
  // MAX_WIDE_TEXT - 1 characters plus the terminator fill the buffer exactly; one character more
  // makes it return null.
  EXPECT_EQ(kz8_widen(std::string(MAX_WIDE_TEXT - 1, 'w').c_str()), wide);
  EXPECT_EQ(wide[MAX_WIDE_TEXT - 2], 'w');
  EXPECT_EQ(kz8_widen(std::string(MAX_WIDE_TEXT, 'w').c_str()), nullptr);
  // Invalid UTF-8 also returns null.
  EXPECT_EQ(kz8_widen("\xC0\x80"), nullptr);
}

// ---------------------------------------------------------------------------
// kz8_format, kz8_log, kz8_fatal, KZ8_CHECK
// ---------------------------------------------------------------------------

TEST(Format, FormatsLikePrintfAndTruncatesTo1023Characters) {
  EXPECT_STREQ(kz8_format("%s %d %08x", "room", -7, 0xbeefu), "room -7 0000beef");
  std::string long2000(2000, 'q');
  // Output is capped at 1023 characters plus the NUL, so the 'L' at index 1022 is kept and the 'X'
  // at index 1023 is cut.
  long2000[1022] = 'L';
  long2000[1023] = 'X';
  const char* result = kz8_format("%s", long2000.c_str());
  EXPECT_EQ(strlen(result), 1023u);
  EXPECT_EQ(std::string(result), long2000.substr(0, 1023));
  // The previous result may be an argument of the next call.
  const char* path = kz8_format("languages/%s.txa", "english");
  EXPECT_STREQ(kz8_format("'%s' is damaged (%s)", path, path),
               "'languages/english.txa' is damaged (languages/english.txa)");
}

TEST(Log, WritesPrefixTextAndNewlineTruncatedLikeFormat) {
  testing::internal::CaptureStdout();
  kz8_log("line one", "P: ");
  kz8_log("line two");
  kz8_log(std::string(1500, 'z').c_str(), ">");
  std::string out = testing::internal::GetCapturedStdout();
  // Prefix and text together are cut to 1023 characters, so the one-character prefix ">" leaves
  // room for 1022 'z'. The newline is still written after the cut text.
  std::string expected = "P: line one\nline two\n>" + std::string(1022, 'z');
  EXPECT_EQ(out, expected);
}

TEST(FatalDeathTest, PrintsErrorOnStandardErrorAndExitsWithStatus1) {
  EXPECT_EXIT(kz8_fatal("Couldn't find game assets!"), testing::ExitedWithCode(1),
              "ERROR: Couldn.t find game assets!\n");
  // A message built by kz8_format can be passed straight to kz8_fatal.
  EXPECT_EXIT(kz8_fatal(kz8_format("bad %s at %d", "thing", 3)), testing::ExitedWithCode(1), "ERROR: bad thing at 3");
}

TEST(FatalDeathTest, FailedCheckNamesTheExpressionFileAndLine) {
  int expected = 2, got = 3;
  // The EXPECT_EXIT that expands KZ8_CHECK sits on the next line, and that is the line the message
  // must name.
  int line = __LINE__ + 1;
  // The failed check prints the expression as written, then on a later line the file name and the
  // line in parentheses.
  EXPECT_EXIT(KZ8_CHECK(expected == got), testing::ExitedWithCode(1),
              "ERROR: Check failed: expected == got\n.*util_test\\.cpp\\(" + std::to_string(line) + "\\)");
}

}  // namespace
