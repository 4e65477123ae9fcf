// "KZ8A" archives and the data manager: lookups, extraction, the mounted
// archives' order, user files, path builders, and damaged archives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/archive_file.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core_fixtures.h"

namespace {

using kz8test::archiveBytes;
using kz8test::archiveField;
using kz8test::entryFor;
using kz8test::FixtureEntry;
using kz8test::noise;
using kz8test::withU32;
using kz8test::sortedArchiveBytes;

// Returns the resource's bytes through the out-size, not strlen, so embedded NUL bytes survive. A
// null result becomes the marker "<missing>", so a failed lookup shows up readably in an EXPECT_EQ
// message instead of as a null dereference.
std::string loaded(const char* path) {
  size_t size = 0;
  FileBuffer data(DataManager::loadFile(path, &size));
  if (!data) return "<missing>";
  return std::string(data.get(), size);
}

// Adds nothing of its own. Tests use the inherited writeArchive, archivePath, m_data and m_user to
// place archives and files in the folders EngineFolders prepares.
class Archives : public kz8test::EngineFolders {};

// ---------------------------------------------------------------------------
// Lookup and extraction
// ---------------------------------------------------------------------------

TEST_F(Archives, EntriesOnBothSidesOfTheSignBitAreFound) {
  // Hashes around 0x80000000 in unsigned order: a signed comparison would put
  // the upper half first and lose entries in the bisection.
  const uint32_t hashes[] = {0x00000000u, 0x00000001u, 0x7FFFFFFEu, 0x7FFFFFFFu,
                             0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  // Each payload names its own hash, so a bisection that lands on a neighbouring entry fails the
  // content check. Even hashes are packed and odd ones stored, so both read paths meet both
  // halves: for example 0x7FFFFFFF is stored and 0x80000000 is packed.
  std::vector<FixtureEntry> entries;
  for (uint32_t hash : hashes) entries.push_back({hash, "data of " + std::to_string(hash), hash % 2 == 0});
  writeArchive("general", archiveBytes(entries));  // already in unsigned order

  // Opened directly rather than through DataManager, so findHash and getFileByHash can be called
  // with raw hashes instead of paths.
  ArchiveFile archive(fopen(archivePath("general").c_str(), "rb"), "general");
  for (uint32_t hash : hashes) {
    ASSERT_NE(archive.findHash(hash), nullptr) << std::hex << hash;
    size_t size = 0;
    FileBuffer data(archive.getFileByHash(hash, false, &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data.get(), size), "data of " + std::to_string(hash));
  }
  // Each absent hash falls between two present neighbours: 0x80000002 between 0x80000001 and
  // 0xFFFFFFFE, and 0x7FFFFFFD between 0x00000001 and 0x7FFFFFFE. A search that picks the wrong
  // gap still has to report null.
  EXPECT_EQ(archive.findHash(0x80000002u), nullptr);
  EXPECT_EQ(archive.findHash(0x7FFFFFFDu), nullptr);
}

TEST_F(Archives, PathsAreFoundByTheirHash) {
  // Real paths, spread over both halves of the hash range.
  const char* paths[] = {"globals/globals.xml", "languages/english.txa", "ui/pointer", "mega/tamsel0",
                         "location/harbour/bg",  "menu/button_back",      "sfx/door",   "icons/lantern"};
  // Counts the paths hashing into the upper half. The two asserts below require at least one path
  // on each side, so the test cannot pass with all hashes on one side of the sign bit.
  int upper = 0;
  std::vector<FixtureEntry> entries;
  for (const char* path : paths) {
    upper += kz8_hash(path) >= 0x80000000u;
    entries.push_back(entryFor(path, std::string("<") + path + ">"));
  }
  ASSERT_GT(upper, 0);
  ASSERT_LT(upper, 8);
  // The entries arrive in path order, not hash order, so the sorting builder is used here rather
  // than archiveBytes.
  writeArchive("general", sortedArchiveBytes(entries));
  DataManager::init();
  for (const char* path : paths) {
    EXPECT_TRUE(DataManager::fileExists(path)) << path;
    // Each payload is the path wrapped in '<' and '>', so its size is the path length plus 2:
    // "ui/pointer" has 10 characters and gives 12.
    EXPECT_EQ(DataManager::fileSize(path), strlen(path) + 2) << path;
  }
  EXPECT_EQ(loaded("ui/pointer"), "<ui/pointer>");
}

TEST_F(Archives, StoredAndPackedEntriesComeBackByteForByte) {
  // 3000 bytes of noise, one NUL and 5000 repeated bytes, 8001 in all. This catches a read that
  // stops at a NUL and feeds the packer both incompressible and highly compressible data.
  const std::string binary = noise(3000, 1) + std::string(1, '\0') + std::string(5000, 'v');
  writeArchive("general", sortedArchiveBytes({entryFor("stored.bin", binary, false),
                                              entryFor("packed.bin", binary, true),
                                              entryFor("empty.bin", "", false)}));
  DataManager::init();
  EXPECT_EQ(loaded("stored.bin"), binary);
  EXPECT_EQ(loaded("packed.bin"), binary);
  // A zero-length entry must come back as an empty buffer, not as null, which loaded() would turn
  // into "<missing>".
  EXPECT_EQ(loaded("empty.bin"), "");
  // fileSize reports the unpacked size, 8001 here, not the size the packed entry takes in the
  // archive.
  EXPECT_EQ(DataManager::fileSize("packed.bin"), binary.size());
}

TEST_F(Archives, XmlPathsGetATerminatingNul) {
  // ".xml" anywhere in the path counts; the size reported stays the entry's.
  const char* xmlPaths[] = {"globals/hints.xml", "locations/a.xml.bak"};
  const std::string text = "<hints><hint/></hints>";
  // "globals/hints.txt" is the non-XML control: it is only checked for content, not for a trailing
  // NUL.
  writeArchive("general", sortedArchiveBytes({entryFor(xmlPaths[0], text, true), entryFor(xmlPaths[1], text, false),
                                              entryFor("globals/hints.txt", text, false)}));
  DataManager::init();
  for (const char* path : xmlPaths) {
    size_t size = 0;
    FileBuffer data(DataManager::loadFile(path, &size));
    ASSERT_NE(data, nullptr) << path;
    EXPECT_EQ(size, text.size());
    // The NUL sits one byte past the reported size, 22 for this text. The buffer therefore holds
    // size + 1 bytes, while size itself stays the entry's.
    EXPECT_EQ(data.get()[size], '\0') << path;
    EXPECT_STREQ(data.get(), text.c_str());
  }
  EXPECT_EQ(loaded("globals/hints.txt"), text);
}

TEST_F(Archives, ArchiveMayBeginInsideAFile) {
  // Offsets count from the archive's first byte, wherever the stream was.
  const std::string junk = "JUNK-BEFORE-THE-ARCHIVE";
  const std::string archive = sortedArchiveBytes({entryFor("a", "alpha", false), entryFor("b", noise(500, 2), true)});
  // The archive follows 23 bytes of junk, and the stream is placed at its first byte before
  // construction. Every entry offset must therefore be resolved from that position, not from the
  // start of the file.
  kz8test::writeFile(m_data.file("wrapped"), junk + archive);
  FILE* fp = fopen(m_data.file("wrapped").c_str(), "rb");
  ASSERT_EQ(fseek(fp, static_cast<long>(junk.size()), SEEK_SET), 0);
  ArchiveFile file(fp, "wrapped");
  size_t size = 0;
  FileBuffer a(file.getFileByName("a", &size));
  EXPECT_EQ(std::string(a.get(), size), "alpha");
  FileBuffer b(file.getFileByName("b", &size));
  EXPECT_EQ(std::string(b.get(), size), noise(500, 2));

  // seekToFile leaves the stream at the entry's bytes, not unpacked.
  FILE* at = file.seekToFile("a");
  // seekToFile hands back the FILE the archive was built on. "a" is stored, so the next 5 bytes at
  // that position are its text.
  ASSERT_EQ(at, fp);
  char bytes[5];
  ASSERT_EQ(fread(bytes, 1, 5, at), 5u);
  EXPECT_EQ(std::string(bytes, 5), "alpha");
  EXPECT_EQ(file.seekToFile("missing"), nullptr);
}

TEST_F(Archives, MissingResourcesAreSoft) {
  writeArchive("general", sortedArchiveBytes({entryFor("present", "x")}));
  DataManager::init();
  EXPECT_FALSE(DataManager::fileExists("absent"));
  EXPECT_EQ(DataManager::fileSize("absent"), 0u);
  EXPECT_EQ(DataManager::loadFile("absent"), nullptr);
  // A null path is accepted as well and gives null, like an unknown name.
  EXPECT_EQ(DataManager::loadFile(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// The mounted archives
// ---------------------------------------------------------------------------

TEST_F(Archives, GeneralWinsOverSfxAndAMissingArchiveIsSkipped) {
  // No "graphics" archive: mounting goes on with the other two.
  writeArchive("general", sortedArchiveBytes({entryFor("shared", "from general"), entryFor("only/general", "g")}));
  // The sfx copy of "shared" is longer, so the size check below also shows which archive answered,
  // not only the loaded text.
  writeArchive("sfx", sortedArchiveBytes({entryFor("shared", "from sfx, longer"), entryFor("only/sfx", "s")}));
  DataManager::init();
  // general is searched before sfx, so its entry shadows the one of the same name.
  EXPECT_EQ(loaded("shared"), "from general");
  EXPECT_EQ(DataManager::fileSize("shared"), strlen("from general"));
  EXPECT_EQ(loaded("only/sfx"), "s");
  EXPECT_EQ(loaded("only/general"), "g");
}

TEST_F(Archives, NoArchivesMeansNothingIsFound) {
  DataManager::init();
  EXPECT_FALSE(DataManager::fileExists("globals/globals.xml"));
  // init returns even with no archive files, and openArchive on a missing file gives null.
  EXPECT_EQ(DataManager::openArchive("general"), nullptr);
}

// What the start-up errors say about a resource the engine cannot start
// without: the archive it belongs in, and why that one lacks it.
TEST_F(Archives, TheAbsenceOfAResourceNamesItsArchive) {
  // An empty general archive, a graphics archive that lacks the path, and no sfx file at all give
  // the three wordings: "holds no entries", "holds no <path>" and "is missing".
  writeArchive("general", sortedArchiveBytes({}));
  writeArchive("graphics", sortedArchiveBytes({entryFor("ui/pointer", "p")}));
  DataManager::init();
  EXPECT_EQ(DataManager::absence("globals/globals.xml", "general"), archivePath("general") + " holds no entries");
  EXPECT_EQ(DataManager::absence("fonts/a.xml", "graphics"), archivePath("graphics") + " holds no fonts/a.xml");
  EXPECT_EQ(DataManager::absence("door", "sfx"), archivePath("sfx") + " is missing");
}

TEST_F(Archives, InitDropsArchivesMountedBefore) {
  writeArchive("sfx", sortedArchiveBytes({entryFor("door", "creak")}));
  DataManager::init();
  ASSERT_TRUE(DataManager::fileExists("door"));
  // The second init runs after the file is removed. The entry vanishing shows that init drops the
  // earlier mounts rather than reading through an old handle.
  std::remove(archivePath("sfx").c_str());
  DataManager::init();
  EXPECT_FALSE(DataManager::fileExists("door"));
}

TEST_F(Archives, ArchivesAndDataFilesAreOpenedFromTheDataFolder) {
  kz8test::writeFile(m_data.file("icon.bmp"), "BM");
  // The caller closes the returned FILE.
  FILE* fp = DataManager::openDataFile("icon.bmp");
  ASSERT_NE(fp, nullptr);
  fclose(fp);
  writeArchive("music", sortedArchiveBytes({entryFor("music/theme.ogg", "OggS")}));
  // The caller owns the returned archive, so it is held by unique_ptr here.
  std::unique_ptr<ArchiveFile> music(DataManager::openArchive("music"));
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->hasFile("music/theme.ogg"));
  EXPECT_EQ(music->fileSize("music/theme.ogg"), 4u);
  // An absent name gives size 0 rather than an error.
  EXPECT_EQ(music->fileSize("music/other.ogg"), 0u);
}

// ---------------------------------------------------------------------------
// User files and path builders
// ---------------------------------------------------------------------------

TEST_F(Archives, UserFilesAreOpenedInTheUserFolder) {
  // Mode 0 reads, so a missing file gives null and nothing is created.
  EXPECT_EQ(DataManager::openUserFile("missing.sav", 0), nullptr);
  // Mode 1 opens for writing and creates the file in the user folder, not the data folder.
  FILE* out = DataManager::openUserFile("slot.sav", 1);
  ASSERT_NE(out, nullptr);
  fputs("saved", out);
  fclose(out);
  EXPECT_EQ(kz8test::readFile(m_user.file("slot.sav")), "saved");
  FILE* in = DataManager::openUserFile("slot.sav", 7);  // any mode but 1 reads
  ASSERT_NE(in, nullptr);
  char text[8] = {};
  // Asks for 8 bytes but only 5 exist. text was zero-filled, so STREQ works without an explicit
  // terminator.
  EXPECT_EQ(fread(text, 1, sizeof(text), in), 5u);
  fclose(in);
  EXPECT_STREQ(text, "saved");
}

// A plain TEST with no fixture, because the path builders need no folders or archives.
TEST(DataManagerPaths, BuildTheStandardResourcePaths) {
  EXPECT_EQ(DataManager::iconPath("lantern"), "icons/lantern");
  EXPECT_EQ(DataManager::uiPath("cogs"), "ui/cogs");
  EXPECT_EQ(DataManager::megaPath("tamsel0"), "mega/tamsel0");
  EXPECT_EQ(DataManager::menuPath("button_back"), "menu/button_back");
  // Width and height are joined with 'x' into one folder name between "movie/" and the file name.
  EXPECT_EQ(DataManager::moviePath(1920, 1080, "intro.ogv"), "movie/1920x1080/intro.ogv");
  EXPECT_EQ(DataManager::locationPath("harbour", "grid.xml"), "location/harbour/grid.xml");
  EXPECT_EQ(DataManager::locationAnimationPath("harbour", "gull"), "location/harbour/animation/gull");
  // Long names are kept whole.
  EXPECT_EQ(DataManager::uiPath(std::string(2000, 'n').c_str()).size(), 2003u);
}

// ---------------------------------------------------------------------------
// Damaged archives: each a fatal error naming the archive, never a crash
// ---------------------------------------------------------------------------

using ArchivesDeathTest = Archives;

TEST_F(ArchivesDeathTest, DamagedArchivesAreFatalErrorsNamingTheArchive) {
  const std::string text = std::string(3000, 't') + noise(1000, 3);
  const std::string good = archiveBytes({{0x10, "stored entry", false}, {0x20, text, true}});
  // The start of entry 1's packed data and its packed size, taken from the intact bytes. They are
  // used below to aim the damage.
  const size_t packedAt = kz8test::getU32(good, archiveField(1, 1));
  const uint32_t packedSize = kz8test::getU32(good, archiveField(1, 3));

  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  std::string badMagic = good;
  // Only the first magic byte changes, so the rest of the header is still valid.
  badMagic[0] = 'Q';
  // Each case truncates the intact archive or rewrites one 32-bit field. Offset 4 holds the
  // version, set here to 3, and offset 12 holds the entry count, set to 0x10000000 so the table
  // runs far past the file. Entry 0's hash becomes 0x30, above entry 1's 0x20, to break the order,
  // and 0xFFFFFFFF appears in the message as 4294967295.
  const Case cases[] = {
      {"truncated header", good.substr(0, 10), "short header"},
      {"truncated table", good.substr(0, 30), "entry table runs past the end"},
      {"truncated data", good.substr(0, good.size() - 20), "runs past the end"},
      {"bad magic", badMagic, "bad magic"},
      {"bad version", withU32(good, 4, 3), "version 3, expected 2"},
      {"count past the end", withU32(good, 12, 0x10000000), "entry table runs past the end"},
      {"stored entry past the end", withU32(good, archiveField(0, 1), static_cast<uint32_t>(good.size() - 4)),
       "runs past the end"},
      {"stored size past the end", withU32(good, archiveField(0, 2), 0xFFFFFFF0u), "runs past the end"},
      {"packed size past the end", withU32(good, archiveField(1, 3), packedSize + 100), "runs past the end"},
      {"packed size below 6", withU32(good, archiveField(1, 3), 5), "packed size of 5"},
      {"size beyond any inflate", withU32(good, archiveField(1, 2), 0xFFFFFFFFu), "claims 4294967295 bytes"},
      {"entries out of order", withU32(good, archiveField(0, 0), 0x30), "not sorted"},
  };
  for (const Case& c : cases) {
    // EXPECT_EXIT runs init in a child process, so each fatal exit leaves the test running. The
    // dot in ".kz8a" is escaped because the message is matched as a regex.
    writeArchive("general", c.bytes);
    EXPECT_EXIT(DataManager::init(), testing::ExitedWithCode(1),
                std::string("ERROR: Damaged archive '.*general\\.kz8a': .*") + c.message)
        << c.what;
  }

  // Damage that shows only when the entry is read.
  struct ReadCase {
    const char* what;
    std::string bytes;
  };
  std::string notDeflate = good;
  // Overwrites 38 bytes starting two bytes into the packed data, leaving the archive table
  // untouched so init still accepts it.
  for (size_t i = packedAt + 2; i < packedAt + 40; ++i) notDeflate[i] = static_cast<char>(0xFF);
  // The claimed unpacked size is 10 bytes above or below the real one. Init cannot see this; it
  // shows only when entry 0x20 is inflated.
  const ReadCase readCases[] = {
      {"inflates short", withU32(good, archiveField(1, 2), static_cast<uint32_t>(text.size() + 10))},
      {"inflates long", withU32(good, archiveField(1, 2), static_cast<uint32_t>(text.size() - 10))},
      {"not deflate data", notDeflate},
  };
  for (const ReadCase& c : readCases) {
    writeArchive("general", c.bytes);
    // Entry 0x10 is read first and must succeed, so the exit comes from entry 0x20, whose hash the
    // message prints as 8 hex digits.
    EXPECT_EXIT(
        {
          DataManager::init();
          ArchiveFile* archive = DataManager::openArchive("general");
          free(archive->getFileByHash(0x10, false));  // the intact entry still reads
          free(archive->getFileByHash(0x20, false));
        },
        testing::ExitedWithCode(1), "ERROR: Damaged archive '.*general\\.kz8a': '00000020' does not inflate")
        << c.what;
  }
}

TEST_F(ArchivesDeathTest, AFileShortenedAfterOpeningIsAFatalErrorOnRead) {
  // Larger than the stream's buffer, so the read reaches the shortened file.
  const std::string bytes = sortedArchiveBytes({entryFor("big", noise(100000, 4), false)});
  // The 100000-byte entry is stored. Truncating the file to 100 bytes after init keeps the already
  // read header valid, so only the read of "big" comes up short.
  writeArchive("general", bytes);
  EXPECT_EXIT(
      {
        DataManager::init();
        kz8test::writeFile(archivePath("general"), bytes.substr(0, 100));
        free(DataManager::loadFile("big"));
      },
      testing::ExitedWithCode(1), "ERROR: Damaged archive '.*general\\.kz8a': short read of 'big'");
}

}  // namespace
