// Animation sound cues: event names, which cue answers an event in which
// direction, and the sound groups' picks, played through a recording OpenAL
// driver (the real driver underneath, so the sounds are decoded and played).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_driver_openal.h"
#include "audio/audio_manager.h"
#include "audio/music_player_openal.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/xml.h"
#include "support/test_support.h"
#include "world/cue_manager.h"
#include "world_fixtures.h"

namespace {

using kz8test::PlayedSound;
using kz8test::RecordingDriver;

const char* const EVENTS =
    "<events>\n"
    "  <!-- ids as the animation tool writes them -->\n"
    "  <event name=\"SFX_DOOR\" ID=\"7\"/>\n"
    "  <event name=\"SFX_CHIME\" ID=\"3\"/>\n"
    "  <event name=\"SFX_DOOR\" ID=\"99\"/>\n"
    "  <other name=\"SFX_IGNORED\" ID=\"5\"/>\n"
    "</events>\n";

// Each sound is a tone of its own length, so a play tells which sound it was.
std::string soundOf(double seconds) {
  char text[160];
  snprintf(text, sizeof(text), "format rate=22050 length=%g\ntone at=0 dur=%g freq=440 amp=0.3\n", seconds, seconds);
  return text;
}
// Two bytes per sample, with the sample count rounded to nearest; 0.25 s gives 5512.5 + 0.5 = 5513
// samples, so 11026 bytes.
int bytesOf(double seconds) { return static_cast<int>(seconds * 22050 + 0.5) * 2; }

// The four lengths give four distinct byte counts, which is what lets a play be matched back to
// its sound.
const double SOUND_A = 0.10, SOUND_B = 0.15, SOUND_C = 0.20, CREAK = 0.25;

class CueManagerTest : public testing::Test {
 protected:
  // Built once for the whole suite: the events table, then each tone encoded by the "ogg" tool
  // into stage/audio/sfx, then the stage folder packed into general.kz8a. A failed encode stops
  // the setup at its ASSERT_EQ.
  static void SetUpTestSuite() {
    s_stage = new kz8test::TempDir();
    kz8test::writeFile(s_stage->file("stage/globals/events.xml"), EVENTS);
    std::filesystem::create_directories(s_stage->file("stage/audio/sfx"));
    const std::pair<const char*, double> sounds[] = {{"a", SOUND_A}, {"b", SOUND_B}, {"c", SOUND_C}, {"creak", CREAK}};
    for (const auto& [name, seconds] : sounds) {
      kz8test::writeFile(s_stage->file(std::string("desc/") + name), soundOf(seconds));
      kz8test::CommandResult result = kz8test::runTool(
          {"ogg", s_stage->file(std::string("desc/") + name), s_stage->file(std::string("stage/audio/sfx/") + name + ".ogg")});
      ASSERT_EQ(result.status, 0) << result.output;
    }
    kz8test::packArchive(s_stage->file("general.kz8a"), s_stage->file("stage"));
  }
  static void TearDownTestSuite() {
    delete s_stage;
    s_stage = nullptr;
  }

  // The event table is cleared before DataManager starts, so the next CueManager rereads it from
  // this suite's data folder. The sfx volume is kept here so expected gains can be scaled by it.
  void SetUp() override {
    kz8_reset_cue_events();
    setDataFolder(s_stage->path());
    setUserDataFolder(m_user.path());
    DataManager::init();
    g_configManager = new ConfigManager();
    m_driver = new RecordingDriver();
    g_audioManager = new AudioManager(m_driver, new MusicPlayer_OpenAL(), new MusicPlayer_OpenAL());
    m_sfxVolume = g_audioManager->sfxVolume();
  }
  // Torn down in reverse order, and the shared event table is cleared again so a later test or
  // suite reads its own.
  void TearDown() override {
    delete g_audioManager;
    g_audioManager = nullptr;
    delete g_configManager;
    g_configManager = nullptr;
    DataManager::shutdown();
    setDataFolder("./");
    kz8_reset_cue_events();
  }

  // The sounds played since the last call, by their lengths.
  std::vector<double> playedSounds() {
    std::vector<double> sounds;
    // Plays whose byte count matches none of the four lengths are dropped, and clearing the record
    // makes each call report only the plays since the previous one.
    for (const PlayedSound& p : m_driver->played) {
      for (double s : {SOUND_A, SOUND_B, SOUND_C, CREAK})
        if (p.byteCount == bytesOf(s)) sounds.push_back(s);
    }
    m_driver->played.clear();
    return sounds;
  }

  static kz8test::TempDir* s_stage;
  kz8test::TempDir m_user;
  RecordingDriver* m_driver = nullptr;
  float m_sfxVolume = 1.0f;
};
// Shared by every test in the suite; it is set in SetUpTestSuite and deleted in TearDownTestSuite.
kz8test::TempDir* CueManagerTest::s_stage = nullptr;

TEST_F(CueManagerTest, EventNamesResolveToTheFirstRowOfTheTable) {
  CueManager cues;
  EXPECT_EQ(cues.resolveEvent("SFX_DOOR"), 7);
  EXPECT_EQ(cues.resolveEvent("SFX_CHIME"), 3);
  // Only "event" elements count; the table is read once for the process.
  EXPECT_EQ(kz8_cue_events().size(), 3u);
  CueManager second;
  EXPECT_EQ(kz8_cue_events().size(), 3u);
}

TEST_F(CueManagerTest, AnUnknownEventIsFatalWhenTheCueIsAdded) {
  CueManager cues;
  // The lookup is exact, so a misspelt name and a lowercase name both end the process with the
  // resolveEvent message.
  EXPECT_DEATH(cues.addCue(kz8_hash("door"), "SFX_DOR", "creak", "forward", 0, 100),
               "CueManager::resolveEvent can't resolve event name SFX_DOR");
  EXPECT_DEATH(cues.addGroupCue(kz8_hash("door"), "sfx_door", "steps", "both", 0, 100),
               "can't resolve event name sfx_door");
}

TEST_F(CueManagerTest, TheDirectionTextDecidesWhichPlaysAnswer) {
  struct Case {
    const char* direction;
    bool forward;
    bool plays;
  };
  // Only exact "forward" and "backward" restrict the direction. In the cases checked, the
  // capitalised and the empty texts answer like "both".
  const Case cases[] = {
      {"forward", true, true},   {"forward", false, false}, {"backward", true, false},
      {"backward", false, true}, {"both", true, true},      {"both", false, true},
      {"Forward", false, true},  {"", true, true},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh manager, so cues from earlier cases can't answer this fire.
    CueManager cues;
    cues.addCue(kz8_hash("door"), "SFX_DOOR", "creak", c.direction, 2, 80);
    cues.fireCue(7, kz8_hash("door"), c.forward);
    EXPECT_EQ(playedSounds(), c.plays ? std::vector<double>{CREAK} : std::vector<double>{})
        << "direction \"" << c.direction << "\" playing " << (c.forward ? "forward" : "backward");
  }
}

TEST_F(CueManagerTest, ACuePlaysOnItsMappedChannelAtItsVolumeOnlyForItsObjectAndEvent) {
  CueManager cues;
  cues.addCue(kz8_hash("door"), "SFX_DOOR", "creak", "forward", 3, 40);
  // Both fires miss: the first is on event 3, which is SFX_CHIME, and the second is on the wrong
  // object hash. Either miss alone is enough to play nothing.
  cues.fireCue(3, kz8_hash("door"), true);   // another event
  cues.fireCue(7, kz8_hash("clock"), true);  // another object
  EXPECT_TRUE(m_driver->played.empty());

  cues.fireCue(7, kz8_hash("door"), true);
  ASSERT_EQ(m_driver->played.size(), 1u);
  EXPECT_EQ(m_driver->played[0].channel, g_audioManager->mapSfxChannel(3));
  // The cue's volume is a percentage: 40 becomes 0.4, scaled by the manager's sfx volume.
  EXPECT_FLOAT_EQ(m_driver->played[0].gain, 0.4f * m_sfxVolume);
  EXPECT_EQ(m_driver->played[0].byteCount, bytesOf(CREAK));
}

TEST_F(CueManagerTest, OnlyTheFirstEligibleCuePlays) {
  CueManager cues;
  // Cues are tried in the order they were added. Going forward, "a" is skipped and "b" wins over
  // "c". Going backward, "a" comes first, so "c" never plays.
  cues.addCue(kz8_hash("door"), "SFX_DOOR", "a", "backward", 0, 100);  // not eligible forward
  cues.addCue(kz8_hash("door"), "SFX_DOOR", "b", "forward", 0, 100);
  cues.addCue(kz8_hash("door"), "SFX_DOOR", "c", "both", 0, 100);
  cues.fireCue(7, kz8_hash("door"), true);
  EXPECT_EQ(playedSounds(), std::vector<double>{SOUND_B});
  cues.fireCue(7, kz8_hash("door"), false);
  EXPECT_EQ(playedSounds(), std::vector<double>{SOUND_A});
}

// The document is returned by value, so the node pointers the tests take come from the caller's
// copy.
KZ8::XMLDocument groupItems(const char* xml) {
  KZ8::XMLDocument doc;
  doc.Parse(xml);
  return doc;
}

TEST_F(CueManagerTest, ASequentialGroupStartsAtItsSecondItemAndWraps) {
  CueManager cues;
  KZ8::XMLDocument doc = groupItems(
      "<sfx-group name=\"steps\"><sfx-group-item>a</sfx-group-item><!-- b next -->"
      "<sfx-group-item>b</sfx-group-item><sfx-group-item>c</sfx-group-item></sfx-group>");
  // The node handed over is the first item, and the XML comment between items is passed over when
  // walking them. The three plays after b are c, a, b.
  cues.addSfxGroup("steps", doc.RootElement()->FirstChild(), false);
  cues.addGroupCue(kz8_hash("door"), "SFX_DOOR", "steps", "both", 1, 100);
  for (int i = 0; i < 4; ++i) cues.fireCue(7, kz8_hash("door"), true);
  EXPECT_EQ(playedSounds(), (std::vector<double>{SOUND_B, SOUND_C, SOUND_A, SOUND_B}));

  // Footsteps take the same path by the group's name.
  cues.fireGroupCue("steps", 0, 50);
  EXPECT_EQ(playedSounds(), std::vector<double>{SOUND_C});
}

TEST_F(CueManagerTest, ARandomGroupPicksByTheRuntimesRand) {
  CueManager cues;
  KZ8::XMLDocument doc = groupItems(
      "<g><sfx-group-item>a</sfx-group-item><sfx-group-item>b</sfx-group-item>"
      "<sfx-group-item>c</sfx-group-item></g>");
  cues.addSfxGroup("mixed", doc.RootElement()->FirstChild(), true);
  const char* names[] = {"a", "b", "c"};
  // Reseeding with the same value replays rand's sequence. The expected picks hold only if each
  // processGroupCue makes exactly one rand() % 3 draw.
  srand(1234);
  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) expected.push_back(names[rand() % 3]);
  srand(1234);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cues.processGroupCue("mixed"), expected[i]) << "pick " << i;
}

TEST_F(CueManagerTest, GroupsWithoutItemsPlayNothingAndUnknownGroupsAreFatalWhenFired) {
  CueManager cues;
  // A null first node makes a group with no items. In either mode, picking from it returns nullptr
  // and firing it plays nothing.
  cues.addSfxGroup("empty", nullptr, false);
  cues.addSfxGroup("empty-random", nullptr, true);
  EXPECT_EQ(cues.processGroupCue("empty"), nullptr);
  EXPECT_EQ(cues.processGroupCue("empty-random"), nullptr);
  cues.fireGroupCue("empty", 0, 100);
  EXPECT_TRUE(m_driver->played.empty());

  // Adding a cue for a missing group is fine; firing it is not.
  cues.addGroupCue(kz8_hash("door"), "SFX_DOOR", "nowhere", "both", 0, 100);
  EXPECT_DEATH(cues.fireCue(7, kz8_hash("door"), true), "processGroupCue cant find nowhere");
}

TEST(CueEvents, WithoutAnEventsFileTheFirstCueIsFatal) {
  // The mounted data has a globals folder but no events.xml, so the table stays empty and the
  // first addCue dies resolving the name.
  kz8test::ArchiveData data;
  data.add("globals/readme.txt", "no events here");
  data.mount();
  kz8_reset_cue_events();
  CueManager cues;
  EXPECT_TRUE(kz8_cue_events().empty());
  EXPECT_DEATH(cues.addCue(1, "SFX_DOOR", "a", "both", 0, 100), "can't resolve event name SFX_DOOR");
  kz8_reset_cue_events();
}

TEST(CueEvents, AnEventWithoutItsNameOrIdIsFatalNamingTheFile) {
  for (const char* element : {"<event ID=\"3\"/>", "<event name=\"X\"/>", "<event name=\"X\" ID=\"three\"/>"}) {
    kz8test::ArchiveData data;
    data.add("globals/events.xml", std::string("<events>") + element + "</events>");
    data.mount();
    kz8_reset_cue_events();
    EXPECT_DEATH(CueManager(), "globals/events.xml: <event> on line 1 needs") << element;
    kz8_reset_cue_events();
  }
}

}  // namespace
