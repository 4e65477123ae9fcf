// What play asks of a location: footsteps from the footstep areas (through a
// recording OpenAL driver), lift-zone and map-zone drops, the lift puzzles'
// alignment, background exchange, walk points and the re-centre point, the
// moved objects a saved game keeps, the script host's walk-area and map-zone
// answers, the walk-area and grid editors through the camera, and the camera
// following the player after a location change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_driver_openal.h"
#include "audio/audio_manager.h"
#include "audio/music_player_openal.h"
#include "core/hash.h"
#include "core/xml.h"
#include "engine/game.h"
#include "location_fixtures.h"
#include "script/global_vars.h"
#include "support/fake_world_events.h"
#include "world/host_queries.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

class QueryTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The lift-zone drop reads crate_original, crate_now and the slot globals, and the map-zone
    // drop writes last_dropped_x and last_dropped_y, so each of these is declared here before any
    // location is mounted.
    addGlobals(
        "debug_start last_dropped_x last_dropped_y crate_original crate_now slot0 slot1 slot2 slot3 slot4");
    addGlobalsScript(NOOP);
  }

  // Writes locations/<location>/<name>.xml with the corners (0, 0), (size, 0), (size, size), (0,
  // size) in that order. For example, size 100 gives a square over x and y 0 to 100, which a
  // location can then name as a walk or footstep area.
  void addSquare(const std::string& location, const std::string& name, int size) {
    const std::string s = std::to_string(size);
    addFile("locations/" + location + "/" + name + ".xml",
            "<polygon><node x=\"0\" y=\"0\"/><node x=\"" + s + "\" y=\"0\"/><node x=\"" + s + "\" y=\"" + s +
                "\"/><node x=\"0\" y=\"" + s + "\"/></polygon>");
  }

  // Reads a global by name from the script's global variable table, as it stands after the last
  // call.
  int global(const char* name) { return g_globalVars->getGVar(name); }
};

// ---------------------------------------------------------------------------
// Footsteps
// ---------------------------------------------------------------------------

class FootstepTest : public QueryTest {
 protected:
  // Each sound in SOUNDS is built from a tone script by the external "ogg" tool and added to the
  // mounted files, so a footstep group naming the sound finds real audio. A failing tool stops the
  // test before any location is entered.
  void SetUp() override {
    QueryTest::SetUp();
    // Each sound a tone of its own length, so a play tells which sound it was.
    for (const auto& [name, seconds] : SOUNDS) {
      char text[160];
      // At 22050 samples a second, a length of 0.10 s comes out as 2205 samples; played() relies
      // on that count to tell the sounds apart.
      snprintf(text, sizeof(text), "format rate=22050 length=%g\ntone at=0 dur=%g freq=440 amp=0.3\n", seconds,
               seconds);
      writeFile(m_scripts.file(name), text);
      CommandResult result = runTool({"ogg", m_scripts.file(name), m_scripts.file(name + ".ogg")});
      ASSERT_EQ(result.status, 0) << result.output;
      // Sounds are looked up under audio/sfx/ by the bare name an sfx-group-item holds, "carpet"
      // for example.
      addFile("audio/sfx/" + name + ".ogg", readFile(m_scripts.file(name + ".ogg")));
    }
  }

  void TearDown() override {
    // The manager that startAudio installed is deleted and the global cleared before the base
    // tear-down, so no later code finds a deleted manager through the global.
    delete g_audioManager;
    g_audioManager = nullptr;
    QueryTest::TearDown();
  }

  // Takes the place of the silent audio the world's services made.
  void startAudio() {
    // The manager made at game start is deleted first. It is then replaced by one whose driver
    // records each play instead of sounding it; m_driver keeps that driver for played().
    delete g_audioManager;
    m_driver = new RecordingDriver();
    g_audioManager = new AudioManager(m_driver, new MusicPlayer_OpenAL(), new MusicPlayer_OpenAL());
  }

  // The sound (by name) and channel of each play since the last call.
  std::vector<std::string> played() {
    std::vector<std::string> out;
    for (const PlayedSound& p : m_driver->played) {
      for (const auto& [name, seconds] : SOUNDS) {
        // A play is matched to a sound by its byte count: the sound's samples, rounded, times two.
        // For example, carpet at 0.10 s is 2205 samples and 4410 bytes. The volume shown is the
        // gain over the sfx volume as a rounded percentage, so a record's volume of 55 reads back
        // as 55.
        if (p.byteCount == static_cast<int>(seconds * 22050 + 0.5) * 2)
          out.push_back(name + " " + std::to_string(p.channel) + " " +
                        std::to_string(static_cast<int>(p.gain / g_audioManager->sfxVolume() * 100 + 0.5f)));
      }
    }
    // Clearing the record makes each call report only the plays since the previous call.
    m_driver->played.clear();
    return out;
  }

  // The lengths are 0.05 s apart, which gives five distinct byte counts, so no play can match two
  // names.
  const std::vector<std::pair<std::string, double>> SOUNDS = {
      {"carpet", 0.10}, {"marble", 0.15}, {"shuffle", 0.20}, {"paw", 0.25}, {"chime", 0.30}};
  RecordingDriver* m_driver = nullptr;
};

TEST_F(FootstepTest, AStepPlaysTheFirstFootstepAreaThatApplies) {
  // SFX_CHIME is given the number 5, the event the last case sends to pim's sfx cue.
  addEvents({{"SFX_CHIME", 5}});
  // The carpet square (0 to 100) lies inside the hall square (0 to 1000). The carpet record is
  // listed first, so a step at (50, 50) plays carpet even though the hall also holds that point.
  addSquare("steps", "carpet", 100);
  addSquare("steps", "hall", 1000);
  std::string groups;
  // Each group is named after its sound plus "s" and holds that sound as its one item ("carpets"
  // holds "carpet"), matching the sfx_group attributes below.
  for (const char* sound : {"carpet", "marble", "shuffle", "paw", "chime"})
    groups += std::string("<sfx-group name=\"") + sound + "s\" type=\"random\"><sfx-group-item>" + sound +
              "</sfx-group-item></sfx-group>";
  // Tamsel has three records in order: carpet area, hall area, and one with no area that answers
  // only the shuffle event. Pim has one record with no area, and zarin has none, so zarin's steps
  // stay silent.
  addLocation("steps",
              "<poly-walk-area name=\"hall\"/><poly-walk-area name=\"carpet\"/>" + groups +
                  "<poly-footstep-area name=\"carpet\" object=\"tamsel\" sfx_group=\"carpets\" volume=\"55\"/>"
                  "<poly-footstep-area name=\"hall\" object=\"tamsel\" sfx_group=\"marbles\" volume=\"65\"/>"
                  "<poly-footstep-area object=\"tamsel\" sfx_group=\"shuffles\" volume=\"35\" "
                  "event=\"FOOTSTEP_SHUFFLE_1\"/>"
                  "<poly-footstep-area object=\"pim\" sfx_group=\"paws\" volume=\"25\"/>"
                  "<sfx object=\"pim\" event=\"SFX_CHIME\" direction=\"both\" channel=\"2\" volume=\"45\" "
                  "group=\"chimes\"/>"
                  "<object>tamsel</object><object>pim</object><object>zarin</object>",
              NOOP);
  for (const char* name : {"tamsel", "pim", "zarin"}) addObject("steps", name);
  mount();
  startGame();
  // Called after startGame, which makes the silent audio this replaces, so every play in the cases
  // reaches the recording driver.
  startAudio();
  Location& steps = enter("steps");

  struct Case {
    const char* object;
    float x, y;
    int event;
    std::vector<std::string> played;  // sound, channel, volume
  };
  // The expected channel alternates per object: tamsel's FOOTSTEP_1 and FOOTSTEP_2 play on 4 and
  // 5, and pim's on 6 and 7. At (1500, 500) tamsel is outside both squares, so FOOTSTEP_1 finds no
  // area, yet the shuffle record, which has no area, still plays. Pim's record also has no area,
  // so pim's steps play anywhere. The chime keeps its record's channel 2.
  const Case cases[] = {
      {"tamsel", 50, 50, EVENT_FOOTSTEP_1, {"carpet 4 55"}},
      {"tamsel", 50, 50, EVENT_FOOTSTEP_2, {"carpet 5 55"}},
      {"tamsel", 500, 500, EVENT_FOOTSTEP_1, {"marble 4 65"}},  // off the carpet: the next record applies
      {"tamsel", 1500, 500, EVENT_FOOTSTEP_1, {}},               // on no walk area
      {"tamsel", 1500, 500, EVENT_FOOTSTEP_SHUFFLE_1, {"shuffle 4 35"}},
      {"tamsel", 50, 50, EVENT_FOOTSTEP_SHUFFLE_1 + 1, {}},      // no record for that shuffle
      {"pim", 1500, 500, EVENT_FOOTSTEP_1, {"paw 6 25"}},
      {"pim", 1500, 500, EVENT_FOOTSTEP_2, {"paw 7 25"}},
      {"pim", 1500, 500, EVENT_FOOTSTEP_SHUFFLE_5, {}},
      {"zarin", 50, 50, EVENT_FOOTSTEP_1, {}},
      {"pim", 50, 50, 5, {"chime 2 45"}},  // any other event is a sound cue
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " event " + std::to_string(c.event) + " at " + std::to_string(c.x));
    GameObject* object = steps.findObject(c.object);
    // The step is placed by the object's hotspot; the footstep areas are tested against this
    // point.
    object->m_hotspot = WorldPoint{c.x, c.y};
    steps.handleAnimationEvent(c.event, object, true);
    // played() drains the record, so each case sees only its own plays.
    EXPECT_EQ(played(), c.played);
  }
}

// ---------------------------------------------------------------------------
// Drop zones
// ---------------------------------------------------------------------------

TEST_F(QueryTest, ALiftZoneDropSlidesTheObjectToTheColumnUnderIt) {
  // Five columns of 50 from x 100, one row from y 500.
  addLocation("lift", "<object>crate</object><lift-zone x=\"100\" y=\"500\" size=\"50\" width=\"250\" height=\"50\"/>",
              NOOP);
  addObject("lift", "crate");
  mount();
  startGame();
  FakeWorldEvents events;
  Location& lift = enter("lift");
  GameObject* crate = lift.findObject("crate");
  // The crate starts in column 1, so after a drop its offset is (new column - 1) x 50. Slot2 and
  // slot4 start taken.
  g_globalVars->setGVar("crate_original", 1);
  g_globalVars->setGVar("crate_now", 1);
  g_globalVars->setGVar("slot2", 1);
  g_globalVars->setGVar("slot4", 1);  // the crate will hold column 4 when it moves on

  struct Case {
    const char* what;
    const char* prefix;
    float pointerX, pointerY, dragX, scroll;
    float offsetX;  // the crate's position offset afterwards
    int now;        // crate_now afterwards
    int released;
  };
  // For "column 2", pointer 230 is 130 into the zone, or 2.6 columns, giving column 2 and offset
  // 50. For the 20 grip, 130 - 20 = 110 gives column 0 and offset -50. When scrolled, the view at
  // -100 puts pointer 200 at world 300, giving column 4 and offset 150. With no prefix the slots
  // are not consulted, which is why the first drop lands in the taken column 2. A refused drop
  // leaves the offset and crate_now as the previous drop set them.
  const Case cases[] = {
      {"column 2", nullptr, 230, 520, 0, 0, 50, 2, 1},
      {"left of the zone", nullptr, 90, 520, 0, 0, 50, 2, 0},
      {"below the zone", nullptr, 230, 560, 0, 0, 50, 2, 0},
      {"column 0, gripped 20 from its hotspot", nullptr, 130, 520, 20, 0, -50, 0, 1},
      {"scrolled: column 4", nullptr, 200, 520, 0, -100, 150, 4, 1},
      {"a taken column stops the drop", "slot", 230, 520, 0, 0, 150, 4, 0},
      {"a free column takes the slot", "slot", 280, 520, 0, 0, 100, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.events.clear();
    // The pc is set to 7 before each drop, so a drop that restarts the logic script shows as 0 and
    // a refused one leaves 7.
    crate->m_logicScript.pc = 7;
    // The scroll is set per case; the pointer's world x is the pointer less the scroll, so 200 -
    // (-100) = 300.
    lift.m_camera.m_x.position = c.scroll;
    lift.dropInLiftZone(crate, c.prefix, c.pointerX, c.pointerY, c.dragX, 0);
    EXPECT_EQ(crate->m_positionOffset.x, c.offsetX);
    EXPECT_EQ(crate->m_positionOffset.y, 0.0f);
    EXPECT_EQ(global("crate_now"), c.now);
    EXPECT_EQ(events.count("releaseLiftedObject"), c.released);
    EXPECT_EQ(crate->m_logicScript.pc, c.released ? 0 : 7) << "the logic script restarts";
  }
  // The last drop took slot 3 and gave back slot 4, the column it left.
  EXPECT_EQ(global("slot3"), 1);
  EXPECT_EQ(global("slot4"), 0);
  EXPECT_EQ(global("slot2"), 1);
}

TEST_F(QueryTest, AMapZoneDropTakesOneFreeCellUnderThePointer) {
  // 5 x 3 cells of 40 from (100, 100); the lift step is 40.
  addLocation("map", "<object>gem</object><object>coin</object><lift-snap>40</lift-snap>"
                     "<map-zone x=\"100\" y=\"100\" size=\"40\" width=\"5\" height=\"3\"/>",
              NOOP);
  addObject("map", "gem");
  addObject("map", "coin");
  mount();
  startGame();
  Location& map = enter("map");
  GameObject* gem = map.findObject("gem");
  GameObject* coin = map.findObject("coin");
  // The zone's cells are indexed row x 5 + column. Each holds the name hash of the object in that
  // cell, or 0 where the cell is free; the test reads the table directly after every drop.
  const uint32_t* cells = map.m_mapZone.cells;

  struct Case {
    const char* what;
    GameObject* object;
    float pointerX, pointerY, dragX;
    int cell;  // the cell the object holds afterwards, -1 none
    float offsetX, offsetY;
    int lastX, lastY;
  };
  // Cell (1, 0) is index 1, (3, 2) is 2 x 5 + 3 = 13, and (0, 2) is 10. The expected offsets equal
  // the pointer rounded down to the lift step of 40: (150, 130) gives (120, 120), and (230, 190)
  // gives (200, 160). The coin's refused drops leave last_dropped_x and last_dropped_y at the
  // gem's (3, 2) and leave the coin's offset at 0.
  const Case cases[] = {
      {"cell (1, 0)", gem, 150, 130, 0, 1, 120, 120, 1, 0},
      {"moved to (3, 2): the old cell frees up", gem, 230, 190, 0, 13, 200, 160, 3, 2},
      {"onto a taken cell", coin, 230, 190, 0, -1, 0, 0, 3, 2},
      {"outside the zone", coin, 90, 130, 0, -1, 0, 0, 3, 2},
      // Held 30 left of its hotspot: the object is over the zone, the pointer
      // past its right edge, in no cell of it.
      {"the pointer off the zone", coin, 305, 130, 30, -1, 0, 0, 3, 2},
      {"the pointer left of the zone", coin, 55, 130, -50, -1, 0, 0, 3, 2},
      {"cell (0, 2)", coin, 110, 190, 0, 10, 80, 160, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    map.dropInMapZone(c.object, c.pointerX, c.pointerY, c.dragX, 0);
    int held = -1;
    // Every cell holding the object is counted, which checks that a move gives up the old cell
    // instead of taking a second one.
    int count = 0;
    for (int i = 0; i < MAX_ZONE_SIZE; ++i) {
      if (cells[i] != c.object->m_nameHash) continue;
      held = i;
      ++count;
    }
    EXPECT_EQ(held, c.cell);
    EXPECT_LE(count, 1) << "one cell per object";
    EXPECT_EQ(c.object->m_positionOffset.x, c.offsetX);
    EXPECT_EQ(c.object->m_positionOffset.y, c.offsetY);
    EXPECT_EQ(global("last_dropped_x"), c.lastX);
    EXPECT_EQ(global("last_dropped_y"), c.lastY);
  }
  // Cell 5 (column 0, row 1) was never dropped on and is still free.
  EXPECT_EQ(cells[5], 0u);

  // Cells are asked by column and row; outside the zone none is taken, even
  // where column + row x width would name a taken cell.
  EXPECT_TRUE(map.isMapZoneCellTaken(3, 2));
  // The host query names no location and answers for the map that was entered; (0, 2) is the
  // coin's cell.
  EXPECT_TRUE(kz8_host_map_zone_cell_taken(0, 2));
  EXPECT_FALSE(map.isMapZoneCellTaken(1, 0));
  EXPECT_FALSE(map.isMapZoneCellTaken(8, 1)) << "index 13";
  EXPECT_FALSE(map.isMapZoneCellTaken(-2, 3)) << "index 13";
  // Row 300 is far outside the zone's three rows.
  EXPECT_FALSE(kz8_host_map_zone_cell_taken(0, 300));
}

TEST_F(QueryTest, LiftObjectsAreAlignedWithinAPixelOfTheFirst) {
  // Only objects whose hotspot is of type lift take part. "plain", with an x offset of 999, would
  // break any alignment but is not counted.
  addLocation("aligned", "<object>plain</object><object>a</object><object>b</object><object>c</object>", NOOP);
  addObject("aligned", "plain", "<position-offset x=\"999\" y=\"0\"/>");
  for (const char* name : {"a", "b", "c"}) addObject("aligned", name, "<hotspot x=\"0\" y=\"0\" type=\"lift\"/>");
  addLocation("none", "<object>plain</object>", NOOP);
  addObject("none", "plain");
  addLocation("one", "<object>a</object>", NOOP);
  addObject("one", "a", "<hotspot x=\"0\" y=\"0\" type=\"lift\"/>");
  mount();
  startGame();

  EXPECT_FALSE(enter("none").checkAllAligned()) << "no lift object";
  EXPECT_TRUE(enter("one").checkAllAligned());

  Location& aligned = enter("aligned");
  aligned.findObject("c")->m_live = false;  // counted all the same
  struct Case {
    float bx, by, cx, cy;
    float scale;
    bool aligned;
  };
  // Each difference from a at (10, 0) is scaled to pixels before the one-pixel test. b at (10.5,
  // 0.9) and c at (9, 1) pass, with a difference of exactly 1 allowed. 11.5 and -1.5 are 1.5
  // pixels off, and at scale 2 the 0.6 difference of b becomes 1.2 pixels.
  const Case cases[] = {
      {10, 0, 10, 0, 1, true},   {10.5f, 0.9f, 9, 1, 1, true}, {11.5f, 0, 10, 0, 1, false},
      {10, 0, 10, -1.5f, 1, false}, {10.6f, 0, 10, 0, 2, false},  // 0.6 world units are 1.2 pixels
  };
  for (const Case& c : cases) {
    ScopedScreenTransform transform(c.scale, c.scale, 3.0f, 3.0f);
    // a is reset every case, so each case compares b and c against the same point.
    aligned.findObject("a")->m_positionOffset = WorldPoint{10, 0};
    aligned.findObject("b")->m_positionOffset = WorldPoint{c.bx, c.by};
    aligned.findObject("c")->m_positionOffset = WorldPoint{c.cx, c.cy};
    EXPECT_EQ(aligned.checkAllAligned(), c.aligned) << c.bx << " " << c.by << " " << c.cx << " " << c.cy;
  }
}

// ---------------------------------------------------------------------------
// Backgrounds, walk points, saved positions
// ---------------------------------------------------------------------------

TEST_F(QueryTest, ABackgroundExchangedForAnotherSizeIsSetUpAgain) {
  // Day and night have the same size, while wide is 2560, so exchanging night for wide changes the
  // background width. Sky, stars, rail and gone have no pictures added.
  addPicture("location/room/day", 1920, 720, Colour{1, 2, 3, 255});
  addPicture("location/room/night", 1920, 720, Colour{3, 2, 1, 255});
  addPicture("location/room/wide", 2560, 720, Colour{3, 2, 1, 255});
  addLocation("room", "<background>day</background><background>sky</background><foreground>rail</foreground>", NOOP);
  mount();
  startGame();
  Location& room = enter("room");
  // The scroll of -300 tells whether an exchange kept the view or set the camera up again.
  room.m_camera.m_x.jumpTo(-300.0f);

  room.functionBackgroundExchange("day", "night");
  EXPECT_EQ(room.m_backgroundLayers[0], "night");
  EXPECT_EQ(room.m_camera.m_x.position, -300.0f) << "the same size keeps the view";

  room.functionBackgroundExchange("sky", "stars");
  EXPECT_EQ(room.m_backgroundLayers[1], "stars");

  room.functionBackgroundExchange("night", "wide");
  EXPECT_EQ(room.m_backgroundWidth, 2560.0f);
  // With a view 1280 wide, the low limit is 1280 - 2560 = -1280.
  EXPECT_EQ(room.m_camera.m_x.lowLimit, -1280.0f);
  EXPECT_EQ(room.m_camera.m_x.position, 0.0f) << "another size sets the camera up again";

  // Only background layers are searched, so the foreground "rail" is not found and the location
  // stops with this message.
  EXPECT_DEATH(room.functionBackgroundExchange("rail", "x"),
               rx("functionBackgroundExchange[rail x] couldn't find layer to exchange"));
  // Exchanging for a picture that does not exist stops with the location and picture named.
  EXPECT_DEATH(room.functionBackgroundExchange("wide", "gone"), rx("room gone background missing"));
}

TEST_F(QueryTest, WalkPointsAndTheRecentrePoint) {
  addPicture("location/hall/main", 1920, 720, Colour{1, 2, 3, 255});
  // Two walk positions are named door. The lookups return the first, (330, 880) facing w, and not
  // the later (1, 1). Tamsel's hotspot y of 800 is the height the recentre point takes.
  addLocation("hall", "<active-player-name>tamsel</active-player-name><background>main</background>"
                      "<walk-position name=\"door\" x=\"330\" y=\"880\" dir=\"w\"/>"
                      "<walk-position name=\"bench\" x=\"1000\" y=\"880\" dir=\"n\"/>"
                      "<walk-position name=\"door\" x=\"1\" y=\"1\" dir=\"s\"/><object>tamsel</object>",
              NOOP);
  addObject("hall", "tamsel", "<hotspot x=\"900\" y=\"800\"/>");
  mount();
  startGame();
  // The recentre arithmetic below takes the third argument, 10, off the screen x before dividing
  // by the scale 0.5.
  ScopedScreenTransform transform(0.5f, 0.5f, 10.0f, 0.0f);
  Location& hall = enter("hall");

  WorldPoint door = hall.giveNamedWalkPoint("door", kz8_hash("door"));
  EXPECT_EQ(door.x, 330.0f);
  EXPECT_EQ(door.y, 880.0f);
  EXPECT_STREQ(hall.giveNamedWalkPointDir("bench", kz8_hash("bench")), "n");
  EXPECT_STREQ(hall.giveNamedWalkPointDir("door", kz8_hash("door")), "w") << "the first of that name";
  EXPECT_DEATH(hall.giveNamedWalkPoint("gate", kz8_hash("gate")),
               rx("giveNamedWalkPoint: no such waypoint exists [gate]"));
  EXPECT_DEATH(hall.giveNamedWalkPointDir("gate", kz8_hash("gate")),
               rx("giveNamedWalkPointDir: no such waypoint exists [gate]"));

  // The view's middle at the player's height, both sides alike.
  hall.m_camera.m_x.jumpTo(-300.0f);
  WorldPoint right = hall.giveRecentrePointRight();
  // The screen middle 640 less the scroll -300 is 940; less the shift 10 it is 930; over the scale
  // 0.5 it is world x 1860.
  EXPECT_EQ(right.x, (640 + 300 - 10) / 0.5f);
  EXPECT_EQ(right.y, 800.0f);
  WorldPoint left = hall.giveRecentrePointLeft();
  EXPECT_EQ(left.x, right.x);
  EXPECT_EQ(left.y, right.y);
}

TEST_F(QueryTest, MovedObjectsAndLiftObjectsKeepTheirCoordinates) {
  addLocation("room", "<object>still</object><object>moved</object><object>lift</object><object>gone</object>",
              NOOP);
  // Only objects that moved or that are lift objects are saved. "still" has no offset, and "gone"
  // has one but is not live. The saved order follows the location's object list.
  addObject("room", "still");
  addObject("room", "moved", "<position-offset x=\"5\" y=\"0\"/>");
  addObject("room", "lift", "<hotspot x=\"7\" y=\"8\" type=\"lift\"/>");
  addObject("room", "gone", "<position-offset x=\"5\" y=\"5\"/><live>no</live>");
  mount();
  startGame();
  Location& room = enter("room");

  // A fresh document with a "game" root collects the output, so every child found afterwards comes
  // from saveExtraCoordInfo.
  KZ8::XMLDocument doc;
  KZ8::XMLElement* root = new KZ8::XMLElement("game");
  doc.LinkEndChild(root);
  room.saveExtraCoordInfo(root);
  std::vector<std::string> saved;
  for (KZ8::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    EXPECT_EQ(e->ValueStr(), "extra-coord-info");
    saved.push_back(e->Attribute("object"));
  }
  EXPECT_EQ(saved, (std::vector<std::string>{"moved", "lift"}));
}

// ---------------------------------------------------------------------------
// Walk areas, the editors and the script host
// ---------------------------------------------------------------------------

TEST_F(QueryTest, WalkAreasAnswerScriptsAndTheirEditorWorksThroughTheLocation) {
  // The small square (0 to 100) lies inside the large one (0 to 200) and is listed first, so index
  // 0 is small and index 1 is large.
  addSquare("yard", "small", 100);
  addSquare("yard", "large", 200);
  addLocation("yard", "<poly-walk-area name=\"small\"/><poly-walk-area name=\"large\"/>", NOOP);
  mount();
  startGame();
  Location& yard = enter("yard");

  EXPECT_TRUE(kz8_host_point_in_walk_area(150, 150, "large"));
  EXPECT_FALSE(kz8_host_point_in_walk_area(150, 150, "small"));
  EXPECT_FALSE(kz8_host_point_in_walk_area(50, 50, "pond")) << "an unknown area";
  EXPECT_TRUE(yard.isPointInWalkAreaIndex(50, 50, 0));
  // The index is checked: with two areas, index 2 stops on the assertion on the walk area count.
  EXPECT_DEATH(yard.isPointInWalkAreaIndex(50, 50, 2), "num < m_walkArea.size\\(\\)");

  // Inside both: the areas cancel out, the selection is the first.
  EXPECT_FALSE(yard.pickWalkArea(50, 50));
  EXPECT_EQ(yard.selectedWalkArea(), 0);
  EXPECT_TRUE(yard.pickWalkArea(150, 150));
  EXPECT_EQ(yard.selectedWalkArea(), 1);

  // The vertex at (200, 200) belongs to the large area only.
  ASSERT_TRUE(yard.pickWalkAreaVertex(195, 198));
  EXPECT_EQ(yard.selectedWalkArea(), 1);
  // The expected (250, 250) is the new pointer plus the (5, 2) by which the pick at (195, 198)
  // fell short of the vertex.
  yard.moveWalkAreaVertex(245, 248);
  EXPECT_EQ(yard.m_walkAreas.area(1).point(2).x, 250.0f);
  EXPECT_EQ(yard.m_walkAreas.area(1).point(2).y, 250.0f);
  // Insert and delete act on the selected area, index 1, adding one point and then removing one.
  yard.insertWalkAreaVertex();
  EXPECT_EQ(yard.m_walkAreas.area(1).count(), 6);
  yard.deleteWalkAreaVertex();
  EXPECT_EQ(yard.m_walkAreas.area(1).count(), 5);
  // (2, 2) is near the corner (0, 0) that both squares share, and the first area, small, is the
  // one selected.
  ASSERT_TRUE(yard.pickWalkAreaVertex(2, 2));
  EXPECT_EQ(yard.selectedWalkArea(), 0);
  yard.releaseWalkAreaVertex();
  EXPECT_FALSE(yard.m_walkAreas.area(0).vertexPicked());
}

TEST_F(QueryTest, TheGridEditorPicksAndDrawsThroughTheCamera) {
  addPicture("location/grid/main", 1920, 720, Colour{1, 2, 3, 255});
  // The expected numbers use grid columns 96 wide and rows 24 high starting at y 100, with a
  // cell's index at row x 20 + column.
  addLocation("grid", "<background>main</background><router y=\"100\" nodeDepth=\"20\" grid=\"none.xml\"/>"
                      "<camera zoom=\"1\"/><block x=\"4\" y=\"4\"/>",
              NOOP);
  mount();
  startGame();
  Location& grid = enter("grid");
  grid.render(0.0f);  // the frame sets the zoomed projections up

  // Zoomed twice about the centre: the screen's corner shows (320, 180).
  grid.pickGridCell(0, 0);
  EXPECT_EQ(grid.m_router.cursorCell(), 3 * 20 + 3);
  grid.m_camera.m_x.position = -96;  // the view moved one column right
  grid.pickGridCell(0, 0);
  EXPECT_EQ(grid.m_router.cursorCell(), 3 * 20 + 4);

  grid.m_router.pickCell(-1.0f, -1.0f);  // no cursor cell, no label
  system().clearRecord();
  grid.drawGrid();
  std::vector<DrawCall> lines = system().drawsOf(DrawKind::Line);
  // One line per column and one per row, 20 of each.
  ASSERT_EQ(lines.size(), 20u + 20u);
  EXPECT_EQ(lines[0].ortho.left, 320.0f) << "under layer 0's zoomed projection";
  EXPECT_EQ(lines[1].positions[0], 96.0f - 96.0f) << "shifted by the scroll";
  std::vector<DrawCall> cells = system().drawsOf(DrawKind::Rect);
  ASSERT_EQ(cells.size(), 1u);
  // The block at (4, 4) is drawn at x 4 x 96 = 384 less the scroll of 96, and at y 100 + 4 x 24 =
  // 196.
  EXPECT_EQ(cells[0].positions[0], 4 * 96.0f - 96.0f);
  EXPECT_EQ(cells[0].positions[1], 100 + 4 * 24.0f);
  EXPECT_EQ(system().ortho().left, 0.0f) << "the plain projection again";
}

// ---------------------------------------------------------------------------
// The camera after a location change
// ---------------------------------------------------------------------------

// (That the saved positions put the player back first: pushed_megas_test.)
TEST_F(QueryTest, AfterALocationChangeTheCameraSnapsOntoThePlayer) {
  addPicture("location/hall/main", 1920, 720, Colour{1, 2, 3, 255});
  addLocation("hall", "<active-player-name>tamsel</active-player-name><background>main</background>"
                      "<object>tamsel</object>",
              NOOP);
  addObject("hall", "tamsel", "<hotspot x=\"900\" y=\"600\"/>");
  addLocation("empty", "<background>main</background>", NOOP);
  addPicture("location/empty/main", 1920, 720, Colour{1, 2, 3, 255});
  mount();
  Game& game = startGame();
  // The location change takes effect in the update that follows, and the checks come only after
  // it.
  game.setLocation("hall");
  game.update(0.0f);

  Location& hall = *g_location;
  EXPECT_EQ(hall.m_camera.m_object, hall.findObject("tamsel"));
  // 640 - 900 = -260 puts the hotspot x of 900 at the screen's middle, 640, within the first
  // update.
  EXPECT_EQ(hall.m_camera.m_x.position, 640.0f - 900.0f) << "snapped onto the player at once";

  game.setLocation("empty");
  game.update(0.0f);
  // "empty" names no active player, so the camera follows no object and stays at 0.
  EXPECT_EQ(g_location->m_camera.m_object, nullptr);
  EXPECT_EQ(g_location->m_camera.m_x.position, 0.0f);
}

}  // namespace
}  // namespace kz8test
