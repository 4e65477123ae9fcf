// The "TL3S" save file and the slot scan: the header's exact bytes, the body
// inflating back with zlib's own uncompress, one table of damaged files (none
// may crash or allocate what its header asks, nor nest deeper than the
// parser's stack allows), and the slot captions.
#include "saves/save_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/folders.h"
#include "core/log.h"
#include "core/safe_file.h"
#include "saves/save_file_manager.h"
#include "saves/save_format.h"
#include "saves/restore_check.h"
#include "saves/save_body_text.h"
#include "support/test_support.h"

namespace kz8test {
namespace {

using Bytes = std::vector<uint8_t>;

// A body of 279 bytes that zlib packs into 157.
const char* const BODY_279 =
    "<?xml version=\"1.0\" ?>\n<tl3_save_game>\n\t<flag name=\"g427\" value=\"63966\" />\n"
    "\t<flag name=\"g263\" value=\"10732\" />\n\t<flag name=\"g310\" value=\"44398\" />\n"
    "\t<flag name=\"g22\" value=\"9480\" />\n"
    "\t<player_name>adjzdjxubtceizxegywnctnewbbfkiaaaaaaaaaaaaaaaaaaaaaa</player_name>\n</tl3_save_game>\n";

// Reads a little-endian 32-bit word. The top byte is cast to uint32_t before the shift by 24, so a
// byte of 0x80 or more never shifts into the sign of an int.
uint32_t wordAt(const Bytes& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Writes the low byte first, the same order wordAt reads.
void setWord(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Carries the elements the slot record takes: version, time, percent and location-name-ref.
const std::string RECORD = body(
    "\t<version>1</version>\n\t<time>3900000</time>\n\t<percent>12</percent>\n"
    "\t<location>room</location>\n\t<location-name-ref>location_name_room</location-name-ref>\n");

// The fixed key makes the 32-byte header fully predictable. It is followed only by the 157 packed
// bytes.
TEST(SaveFile, HeaderHoldsMagicVersionLengthsKeyAndCheckWords) {
  const std::string text = BODY_279;
  ASSERT_EQ(text.size(), 279u);
  Bytes file = kz8_pack_save_game(text, 0x01020304);
  const Bytes expected = {0x54, 0x4c, 0x33, 0x53, 0x01, 0x00, 0x00, 0x00, 0x9d, 0x00, 0x00,
                          0x00, 0x17, 0x01, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0x99, 0x03,
                          0x02, 0x01, 0x13, 0x02, 0x02, 0x01, 0xc1, 0x7f, 0x7f, 0xc1};
  ASSERT_EQ(file.size(), 32u + 157u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 32), expected);

  // zlib's own uncompress of the rest gives the body back.
  std::string out(279, '\0');
  uLongf length = out.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length, file.data() + 32, file.size() - 32), Z_OK);
  EXPECT_EQ(length, 279u);
  EXPECT_EQ(out, text);
}

// Reseeding with the same value makes the first rand() the key that packSaveGame draws. Word 16
// holds the key, word 20 holds word 8 xor the key, word 24 holds the body size xor the key, and
// the file is 32 bytes plus word 8.
TEST(SaveFile, EverySaveTakesItsKeyFromRand) {
  srand(77);
  const uint32_t key = static_cast<uint32_t>(rand());
  srand(77);
  Bytes file = packSaveGame(RECORD);
  EXPECT_EQ(wordAt(file, 16), key);
  EXPECT_EQ(wordAt(file, 20), wordAt(file, 8) ^ key);
  EXPECT_EQ(wordAt(file, 24), static_cast<uint32_t>(RECORD.size()) ^ key);
  EXPECT_EQ(file.size(), 32u + wordAt(file, 8));
}

// ---------------------------------------------------------------------------
// The slot scan over damaged files
// ---------------------------------------------------------------------------

class SlotScan : public ::testing::Test {
 protected:
  // Slots are read from the test's own temporary folder. TearDown points the user folder back at
  // "./".
  void SetUp() override { setUserDataFolder(m_user.path()); }
  void TearDown() override {
    delete g_saveFileManager;
    g_saveFileManager = nullptr;
    setUserDataFolder("./");
  }
  // Builds the name from SAVE_FILE_NAME_FORMAT; profile 2, slot 5 gives TL3Save_2.005.
  std::string path(int profile, int slot) { return m_user.file(kz8_format(SAVE_FILE_NAME_FORMAT, profile, slot)); }
  // Each call deletes the old manager and builds a new one, so every call rescans the folder.
  SaveFileManager& scan() {
    delete g_saveFileManager;
    g_saveFileManager = new SaveFileManager();
    return *g_saveFileManager;
  }
  TempDir m_user;
};

// One damaged file: its name for messages, how to build it, and whether the slot must still count
// as used.
struct Damage {
  const char* name;
  std::function<Bytes()> file;
  bool used;
};

// A fixed key keeps every damaged file reproducible.
Bytes packed(const std::string& text = RECORD) { return kz8_pack_save_game(text, 0x5a5a1234); }

// Adds delta to one byte, wrapping modulo 256.
Bytes changed(size_t at, uint8_t delta = 1) {
  Bytes file = packed();
  file[at] = static_cast<uint8_t>(file[at] + delta);
  return file;
}

// Puts depth - 1 levels of <n> under the root, so nested(17) is 17 element levels deep counting
// tl3_save_game, and nested(16) is 16.
std::string nested(int depth) {
  std::string open, close;
  for (int i = 1; i < depth; ++i) {
    open += "<n>";
    close = "</n>" + close;
  }
  return body("\t<version>1</version>\n\t" + open + close + "\n");
}

const Damage DAMAGES[] = {
    {"exactly 32 bytes",
     [] {
       Bytes f = packed();
       // Only the header is left, so the packed length in word 8 has no bytes behind it.
       f.resize(32);
       return f;
     },
     false},
    {"one byte more than P + 32",
     [] {
       Bytes f = packed();
       f.push_back(0);
       return f;
     },
     false},
    {"one byte less than P + 32",
     [] {
       Bytes f = packed();
       f.pop_back();
       return f;
     },
     false},
    {"header version 2",
     [] {
       Bytes f = packed();
       // Version 2 is refused, while version 0 below is still read.
       setWord(f, 4, 2);
       return f;
     },
     false},
    {"header version 0",
     [] {
       Bytes f = packed();
       setWord(f, 4, 0);
       return f;
     },
     true},
    {"wrong magic", [] { return changed(3); }, false},
    {"byte 20 changed", [] { return changed(20); }, false},
    {"byte 23 changed", [] { return changed(23); }, false},
    {"byte 24 changed", [] { return changed(24); }, false},
    {"byte 27 changed", [] { return changed(27); }, false},
    {"bytes 28 to 31 changed",
     [] {
       Bytes f = packed();
       // Zeroing the last header word still leaves the slot used.
       setWord(f, 28, 0);
       return f;
     },
     true},
    {"a flipped payload byte",
     [] {
       Bytes f = packed();
       // Inverts one byte inside the packed data, past the header.
       f[f.size() / 2 + 16] ^= 0xFF;
       return f;
     },
     false},
    {"L = 0xFFFFFFFF with consistent check words",
     [] {
       Bytes f = packed();
       // Word 24 is made to agree with the huge L, so only the size itself can refuse the file.
       setWord(f, 12, 0xFFFFFFFF);
       setWord(f, 24, 0xFFFFFFFF ^ wordAt(f, 16));
       return f;
     },
     false},
    {"L one short of the body",
     [] {
       Bytes f = packed();
       // word 12 is read again after it changed, so word 24 matches the new L.
       setWord(f, 12, wordAt(f, 12) - 1);
       setWord(f, 24, wordAt(f, 12) ^ wordAt(f, 16));
       return f;
     },
     false},
    {"L beyond what the stream inflates to",
     [] {
       Bytes f = packed();
       // A body length 100 above the real one still gives a used slot.
       setWord(f, 12, wordAt(f, 12) + 100);
       setWord(f, 24, wordAt(f, 12) ^ wordAt(f, 16));
       return f;
     },
     true},
    {"P = 0xFFFFFFE0 with consistent check words",
     [] {
       Bytes f = packed();
       // Word 8 is 0xFFFFFFE0, so P + 32 comes to 0x100000000, which is 0 in 32 bits.
       setWord(f, 8, 0xFFFFFFE0);
       setWord(f, 20, 0xFFFFFFE0 ^ wordAt(f, 16));
       return f;
     },
     false},
    {"a body that does not parse", [] { return packed(body("\t<percent>12</perc>\n")); }, false},
    {"an empty body", [] { return packed(""); }, false},
    {"a body nested 17 deep", [] { return packed(nested(17)); }, false},
    {"a body nested 16 deep", [] { return packed(nested(16)); }, true},
    {"a stray text node under the root", [] { return packed(body("\tstray\n\t<version>1</version>\n")); }, false},
    {"a comment under the root", [] { return packed(body("\t<!-- note -->\n\t<version>1</version>\n")); }, true},
};

// Every damaged file goes into the same slot (0, 4) and is followed by a fresh scan. A slot that
// stays used must also read back a file that is not empty.
TEST_F(SlotScan, DamagedFilesLeaveTheirSlotUnused) {
  for (const Damage& damage : DAMAGES) {
    writeFile(path(0, 4), damage.file());
    EXPECT_EQ(scan().isProfileSlotUsed(0, 4), damage.used) << damage.name;
    if (damage.used) { EXPECT_FALSE(g_saveFileManager->profileSlot(0, 4).readFile().empty()) << damage.name; }
  }
}

// Bodies of a few hundred packed bytes whose 60 000 nested elements hide, from
// a guard with rules of its own, in markup TinyXML reads otherwise: a comment
// or CDATA whose "<" a UTF-8 sequence swallows, a quoted value whose closing
// quote one swallows. TinyXML's recursion through them overran the stack at
// every start while such a file was in the user folder.
std::vector<std::string> hostileBodies() {
  // 60 000 opening tags, each meant to add a level of nesting.
  std::string elements;
  for (int i = 0; i < 60000; ++i) elements += "<a>";
  const std::string declaration = "<?xml version=\"1.0\" ?>\n";
  return {
      declaration + "<tl3_save_game>\xe2<!--" + elements + "--></tl3_save_game>\n",
      declaration + "<tl3_save_game>\xc3<![CDATA[" + elements + "]]></tl3_save_game>\n",
      declaration + "<tl3_save_game a=\"\xe2\"x\">" + elements + "\"/>\n",
  };
}

// Each body gets its own slot, 1 to 3. EXPECT_EXIT runs the scan in a child process, so a crash
// shows as this test's failure, and both the scan and the restore check must refuse every body.
TEST_F(SlotScan, ABodyNestedPastTheStackInAnyMarkupLeavesItsSlotUnused) {
  const std::vector<std::string> bodies = hostileBodies();
  for (size_t i = 0; i < bodies.size(); ++i) writeFile(path(0, static_cast<int>(i) + 1), packed(bodies[i]));
  // In a process of its own: a stack overflow must show as this test's failure.
  EXPECT_EXIT(
      {
        SaveFileManager& manager = scan();
        bool refused = true;
        for (size_t i = 0; i < bodies.size(); ++i) {
          refused = refused && !manager.isProfileSlotUsed(0, static_cast<int>(i) + 1);
          refused = refused && !kz8_save_body_restorable(bodies[i]);
        }
        exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The committed file says 12 percent and its temporary twin says 50. The slot must show 12, the
// two temporary files must go, and the committed history must stay.
TEST_F(SlotScan, TheTemporaryFilesOfASaveKilledBeforeItsRenameAreRemoved) {
  writeFile(path(1, 3), packed());
  writeFile(path(1, 3) + ".history", "<tl3_history/>");
  writeFile(path(1, 3) + SAFE_FILE_TEMP_SUFFIX, packed(body("\t<percent>50</percent>\n")));
  writeFile(path(1, 3) + ".history" + SAFE_FILE_TEMP_SUFFIX, "<tl3_hist");
  EXPECT_EQ(scan().profileSlot(1, 3).m_percent, 12);
  EXPECT_FALSE(fileExists(path(1, 3) + SAFE_FILE_TEMP_SUFFIX));
  EXPECT_FALSE(fileExists(path(1, 3) + ".history" + SAFE_FILE_TEMP_SUFFIX));
  EXPECT_TRUE(fileExists(path(1, 3) + ".history"));
}

// A FIFO, a folder or a device under a slot's name is an unused slot, found
// at once: opening a FIFO for reading used to wait for a writer for good, at
// every start. (The limit only turns such a wait into a failure.)
TEST_F(SlotScan, ASlotThatIsNoRegularFileIsUnused) {
  // Slot 1 is a FIFO, slot 2 a folder, slot 3 a link to /dev/zero and slot 4 a real save. In the
  // child, alarm(60) ends a scan that blocks, and that child exit fails the test.
  ASSERT_EQ(mkfifo(path(0, 1).c_str(), 0600), 0);
  ASSERT_EQ(mkdir(path(0, 2).c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/zero", path(0, 3).c_str()), 0);
  writeFile(path(0, 4), packed());
  EXPECT_EXIT(
      {
        alarm(60);
        SaveFileManager& manager = scan();
        bool unused = !manager.isProfileSlotUsed(0, 1) && !manager.isProfileSlotUsed(0, 2) &&
                      !manager.isProfileSlotUsed(0, 3) && manager.isProfileSlotUsed(0, 4);
        exit(unused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The header claims the whole oversized length, with word 20 consistent. resize_file then makes
// the file that large without writing its contents.
TEST_F(SlotScan, AFileAboveTheCapIsRefusedWithoutBeingRead) {
  // Sparse: the header claims the whole file, consistently.
  const size_t size = MAX_SAVE_BYTES + 33;
  Bytes file = packed();
  setWord(file, 8, static_cast<uint32_t>(size - 32));
  setWord(file, 20, static_cast<uint32_t>(size - 32) ^ wordAt(file, 16));
  writeFile(path(1, 2), file);
  std::filesystem::resize_file(path(1, 2), size);
  EXPECT_FALSE(scan().isProfileSlotUsed(1, 2));
}

// Slot 0 of a profile is what hasAutosave reports, and slot 5 a manual save. Slot 1 only has a
// leftover temporary file.
TEST_F(SlotScan, TheRecordTakesFourElementsOfTheBody) {
  writeFile(path(2, 5), packed());
  writeFile(path(2, 6), packed(body("\t<version>2</version>\n\t<percent>7</percent>\n")));
  writeFile(path(2, 0), packed());
  writeFile(path(2, 1) + SAFE_FILE_TEMP_SUFFIX, packed());  // a stale temporary file
  SaveFileManager& manager = scan();
  const SaveSlot& slot = manager.profileSlot(2, 5);
  EXPECT_TRUE(slot.m_used);
  EXPECT_EQ(slot.m_fileName, "TL3Save_2.005");
  EXPECT_EQ(slot.m_historyFileName, "TL3Save_2.005.history");
  EXPECT_EQ(slot.m_locationNameKey, "location_name_room");
  EXPECT_EQ(slot.m_percent, 12);
  EXPECT_EQ(slot.m_playTime, 3900000);
  EXPECT_EQ(slot.m_version, 1);
  // A body of version 2 is listed with its version (the menu refuses it).
  EXPECT_TRUE(manager.isProfileSlotUsed(2, 6));
  EXPECT_EQ(manager.profileSlot(2, 6).m_version, 2);
  EXPECT_FALSE(manager.isProfileSlotUsed(2, 1)) << "temporary files are never slots";
  EXPECT_FALSE(fileExists(path(2, 1) + SAFE_FILE_TEMP_SUFFIX)) << "and the scan removes them";
  EXPECT_TRUE(manager.hasAutosave(2));
  EXPECT_TRUE(manager.hasManualSave(2));
  EXPECT_TRUE(manager.hasAnySave(2));
  EXPECT_FALSE(manager.hasAnySave(3));
}

// With only slot 0 written, the profile has a save but no manual one.
TEST_F(SlotScan, AutosaveAloneIsNoManualSave) {
  writeFile(path(3, 0), packed());
  SaveFileManager& manager = scan();
  EXPECT_TRUE(manager.hasAutosave(3));
  EXPECT_TRUE(manager.hasAnySave(3));
  EXPECT_FALSE(manager.hasManualSave(3));
}

// 3900000 is 65 minutes, so 1:05. 3599000 is 59 minutes 59 seconds, so 0:59. 36059999 is 600
// minutes and 59.999 seconds, so 10:00.
TEST(SlotCaption, HoursAndMinutesAreCutNotRounded) {
  struct Case {
    int percent;
    int playTime;
    const char* ending;
  };
  const Case cases[] = {
      {12, 3900000, " - 12% - 1:05"},
      {0, 3599000, " - 0% - 0:59"},
      {100, 36000000 + 59999, " - 100% - 10:00"},
  };
  for (const Case& c : cases) {
    SaveSlot slot;
    slot.m_percent = c.percent;
    slot.m_playTime = c.playTime;
    std::string caption = kz8_slot_caption(slot);
    ASSERT_GE(caption.size(), strlen(c.ending));
    EXPECT_EQ(caption.substr(caption.size() - strlen(c.ending)), c.ending);
  }
}

using SlotScanDeathTest = SlotScan;

// Each call trips the assertion whose text the pattern names: slot 9, slot -1 and profile 4 are
// all out of range.
TEST_F(SlotScanDeathTest, SlotAndProfileNumbersOutOfRangeAreFatal) {
  SaveFileManager& manager = scan();
  EXPECT_DEATH(manager.slot(9), "slotNum >= 0 && slotNum < NUM_SLOTS");
  EXPECT_DEATH(manager.saveToSlot(-1, SavedGame()), "slotNum >= 0 && slotNum<NUM_SLOTS");
  EXPECT_DEATH(manager.hasAnySave(4), "profile >= 0 && profile<MAX_PROFILES");
}

}  // namespace
}  // namespace kz8test
