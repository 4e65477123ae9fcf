// Loading a location's description beyond its objects: layers and the
// background set-up, the camera element, lights per element list, the shadow
// map and grading, scale lines, the router and its grid, walk and footstep
// areas, walk points and drop zones; and every limit or missing attribute that
// ends the game with its message.
#include <gtest/gtest.h>

#include <cmath>

#include "core/hash.h"
#include "engine/game.h"
#include "location_fixtures.h"
#include "script/global_vars.h"
#include "system/texture.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

// Script table with two scripts, "noop" and "floor", each of which only ends. It serves as the
// globals script and as every location's script, so a floor-script naming "floor" resolves, while
// a back-button-script naming "nothing" finds no entry.
const char* const NOOP_AND_FLOOR =
    ".funct table\n.script \"noop\"\n.logic\n    end\n.script \"floor\"\n.logic\n    end\n";

// Pictures of the location "room": the main background is wider and taller
// than the 1280 x 720 screen; a narrow one is smaller on both axes.
constexpr int MAIN_WIDTH = 1920;
// Against the 720-pixel screen height this leaves a vertical scroll extent of 720 - 900 = -180;
// the width gives 1280 - 1920 = -640.
constexpr int MAIN_HEIGHT = 900;
// One background element naming the "main" picture; repeat(MAIN, 7) gives seven layers, one more
// than the six allowed.
const char* const MAIN = "<background>main</background>";

// Concatenates n copies of the element in order; for n of zero or less the loop never runs and the
// result is empty.
std::string repeat(const std::string& element, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += element;
  return out;
}

// Each test adds its locations and pictures, then mounts, then starts the game, and only then
// enters locations; anything added after mount() is not part of the mounted files.
class LocationLoadTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Declares the global "flag" that the context elements test; the lights test expects only the
    // value="0" list to apply on entry.
    addGlobals("flag");
    addGlobalsScript(NOOP_AND_FLOOR);
  }

  // Pictures of every location these tests load, under the graphics location "room".
  void addRoomPictures() {
    // The main picture is larger than the screen on both axes and so gives the scroll ranges
    // below; the narrow picture, at 1000 x 600, is smaller than the screen on both.
    addPicture("location/room/main", MAIN_WIDTH, MAIN_HEIGHT, Colour{10, 20, 30, 255});
    addPicture("location/room/narrow", 1000, 600, Colour{10, 20, 30, 255});
  }

  // A location whose description begins by taking its pictures from "room".
  void addRoom(const std::string& name, const std::string& elements) {
    // The graphics-location element comes first, so pictures named in the elements are looked up
    // under location/room/.
    addLocation(name, "<graphics-location>room</graphics-location>" + elements, NOOP_AND_FLOOR);
  }
};

// ---------------------------------------------------------------------------
// Fatal descriptions
// ---------------------------------------------------------------------------

TEST_F(LocationLoadTest, LimitsAndMissingAttributesAreFatalWithTheirMessages) {
  // A message that starts with '<' is an element error and is later prefixed with the
  // description's path; any other message must match exactly as written.
  struct Case {
    const char* name;
    std::string elements;
    std::string message;
  };
  const Case cases[] = {
      {"seventh_background", repeat(MAIN, 7), "Too many background layers! (MAX: 6)"},
      {"fifth_foreground", repeat("<foreground>main</foreground>", 5), "Too many foreground layers! (MAX: 4)"},
      {"footsteps_first",
       "<poly-footstep-area name=\"later\" object=\"tamsel\" sfx_group=\"steps\" volume=\"50\"/>"
       "<poly-walk-area name=\"later\"/>",
       "poly-footstep-area couldn't find name='later'"},
      {"router_first", std::string("<router y=\"700\" nodeDepth=\"10\" grid=\"grid.xml\"/>") + MAIN,
       "Attempting to set up a grid with no background set!"},
      {"grid", "<grid/>", "do not use <grid>"},
      {"map_name", "<shadowmap shadeA=\"0.5\" map=\"darkness\"/>",
       "Invalid attribute 'map=darkness' - shadowmap names must begin with prefix 'shadowmap'"},
      {"fifth_light", repeat("<lightcast x=\"1\" y=\"2\"/>", 5), "Too many lights! (MAX: 4)"},
      {"ninth_scale", repeat("<scaling y1=\"700\" y2=\"1000\" s1=\"0.5\" s2=\"1\"/>", 9),
       "Too many scale lines! (MAX: 8)"},
      {"flat_scale", "<scaling y1=\"700\" y2=\"700\" s1=\"0.5\" s2=\"1\" id=\"floor\"/>",
       "Scale line 'floor' has y1 = y2 = 700: it gives no scale"},
      {"lift_zone_0", "<lift-zone x=\"10\" y=\"10\" size=\"0\" width=\"100\" height=\"50\"/>",
       "<lift-zone> on line 1 needs a size above 0"},
      {"map_zone_0", "<map-zone x=\"10\" y=\"10\" size=\"0\" width=\"5\" height=\"3\"/>",
       "<map-zone> on line 1 needs a size above 0"},
      {"map_zone_big", "<map-zone x=\"10\" y=\"10\" size=\"8\" width=\"33\" height=\"32\"/>",
       "<map-zone> on line 1 of 33 x 32 cells does not fit the 1024 cells of a map zone"},
      {"scale_no_s2", "<scaling y1=\"700\" y2=\"1000\" s1=\"0.5\"/>",
       "<scaling> on line 1 needs the number attribute \"s2\""},
      {"music_no_loop", "<music name=\"theme\"/>", "<music> on line 1 needs the attribute \"looping\""},
      {"point_no_dir", "<walk-position name=\"p\" x=\"1\" y=\"2\"/>",
       "<walk-position> on line 1 needs the attribute \"dir\""},
      {"router_no_rows", std::string(MAIN) + "<router y=\"700\" grid=\"grid.xml\"/>",
       "<router> on line 1 needs the integer attribute \"nodeDepth\""},
      {"step_event",
       "<poly-footstep-area object=\"tamsel\" sfx_group=\"steps\" volume=\"50\" event=\"FOOTSTEP_LEFT\"/>",
       "<poly-footstep-area> on line 1 names the event \"FOOTSTEP_LEFT\": only FOOTSTEP_SHUFFLE_1 to "
       "FOOTSTEP_SHUFFLE_5 play from footstep areas"},
      {"lock_word", std::string(MAIN) + "<camera lockX=\"middle\"/>",
       "<camera> on line 1 lockX=\"middle\" is no lock name and no integer"},
      {"missing_picture", "<background>nowhere</background>", "room nowhere background missing"},
  };
  // All locations are added before the pictures and before mount(); no location is entered until
  // the game has started.
  for (const Case& c : cases) addRoom(c.name, c.elements);
  addRoomPictures();
  mount();
  startGame();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = c.message;
    if (message[0] == '<') message = "locations/" + std::string(c.name) + "/" + c.name + ".xml: " + message;
    // Each fatal load runs in its own death-test child process, so one failing case does not stop
    // the cases after it.
    EXPECT_DEATH(enter(c.name), rx(message));
  }
}

// ---------------------------------------------------------------------------
// Background and camera
// ---------------------------------------------------------------------------

TEST_F(LocationLoadTest, TheFirstBackgroundSizesTheViewAndItsScrollRange) {
  // The wide location has two background layers and one foreground layer. Its first layer, main,
  // fixes the size even though the second layer is narrow.
  addRoom("wide", std::string(MAIN) + "<background>narrow</background><foreground>narrow</foreground>");
  addRoom("narrow", "<background>narrow</background>");
  addRoomPictures();
  mount();
  startGame();

  Location& wide = enter("wide");
  EXPECT_EQ(wide.m_backgroundCount, 2);
  EXPECT_EQ(wide.m_foregroundCount, 1);
  EXPECT_EQ(wide.m_backgroundLayers[1], "narrow");
  EXPECT_EQ(wide.m_backgroundWidth, MAIN_WIDTH);
  EXPECT_EQ(wide.m_backgroundHeight, MAIN_HEIGHT);
  const ScrollAxis& x = wide.m_camera.m_x;
  const ScrollAxis& y = wide.m_camera.m_y;
  // The centres are half the screen (1280 / 2 and 720 / 2). The extents are screen minus
  // background: 1280 - 1920 = -640 and 720 - 900 = -180. The low limits equal the extents, and the
  // high limit stays at 0.
  EXPECT_EQ(x.centre, 640.0f);
  EXPECT_EQ(y.centre, 360.0f);
  EXPECT_EQ(x.extent, -640.0f);
  EXPECT_EQ(x.lowLimit, -640.0f);
  EXPECT_EQ(y.extent, -180.0f);
  EXPECT_EQ(y.lowLimit, -180.0f);
  EXPECT_EQ(x.highLimit, 0.0f);

  // A background smaller than the screen does not scroll at all.
  Location& narrow = enter("narrow");
  // With 1000 < 1280 the plain difference would be +280, yet the test expects the extent to be
  // -0.0. The background does not scroll, and the sign-bit check fixes the zero's sign.
  EXPECT_EQ(narrow.m_backgroundWidth, 1000.0f);
  EXPECT_EQ(narrow.m_camera.m_x.extent, 0.0f);
  EXPECT_TRUE(std::signbit(narrow.m_camera.m_x.extent)) << "-0.0";
  EXPECT_EQ(narrow.m_camera.m_x.lowLimit, 0.0f);
  EXPECT_EQ(narrow.m_camera.m_y.lowLimit, 0.0f);
}

TEST_F(LocationLoadTest, TheCameraElementReadsItsAttributesInOrder) {
  struct Case {
    const char* name;
    std::string camera;
    // Defaults describe an unlocked camera on the main picture: scale 1, no offset, position 0,
    // and a range from 0 down to -640.
    float scale = 1.0f, offset = 0.0f;  // the world-to-screen transform of the load
    int lockX = SCROLL_LOCK_NONE;
    float positionX = 0.0f;
    float highX = 0.0f, lowX = -640.0f;
    int lockY = SCROLL_LOCK_NONE;
    float positionY = 0.0f;
  };
  // Cases hold scale, offset, lockX, positionX, highX, lowX, lockY, positionY in that order. In
  // limits, limitRight 300.4 gives -300, so the fraction is dropped. In lock_centre, x is midway
  // at -320 and bottom y is the low limit -180. In lock_640, 640 scaled by 2 is 1280 and lands at
  // centre 640, giving -640. lock_640_offset gives 640 - (640 x 1.5 + 10) = -330. lock_y gives 360
  // - 500 = -140.
  const Case cases[] = {
      // Limits: the scroll position is the negated view offset.
      {"limits", "<camera limitLeft=\"100\" limitRight=\"300.4\"/>", 1, 0, 0, -100, -100, -300},
      {"lock_right", "<camera limitLeft=\"100\" limitRight=\"300\" lockX=\"right\"/>", 1, 0, SCROLL_LOCK_END, -300,
       -100, -300},
      {"lock_left", "<camera lockX=\"left\"/>", 1, 0, SCROLL_LOCK_START, 0},
      {"lock_centre", "<camera lockX=\"centre\" lockY=\"bottom\"/>", 1, 0, SCROLL_LOCK_CENTRE, -320, 0, -640,
       SCROLL_LOCK_END, -180},
      // An integer is a world coordinate put at the screen's centre.
      {"lock_640", "<camera lockX=\"640\" lockY=\"top\"/>", 2, 0, SCROLL_LOCK_COORD, 640 - 1280, 0, -640,
       SCROLL_LOCK_START, 0},
      {"lock_640_offset", "<camera lockX=\"640\"/>", 1.5f, 10, SCROLL_LOCK_COORD, 640 - (960 + 10)},
      {"lock_y", "<camera lockY=\"500\"/>", 1, 0, SCROLL_LOCK_NONE, 0, 0, -640, SCROLL_LOCK_COORD, 360 - 500},
  };
  // Each camera element follows MAIN, so the background set-up has already run when the camera is
  // read.
  for (const Case& c : cases) addRoom(c.name, std::string(MAIN) + c.camera);
  // Here the camera element comes before the background, so the background set-up overwrites its
  // limits, lock and zoom.
  addRoom("camera_first", std::string("<camera limitLeft=\"100\" limitRight=\"300\" lockX=\"right\" zoom=\"0.5\"/>") +
                              MAIN);
  addRoom("zoom", std::string(MAIN) + "<camera zoom=\"1\" parallax=\"0.5\" lookAtX=\"1000\" lookAtY=\"700\"/>");
  addRoomPictures();
  mount();
  startGame();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The transform holds only for this iteration, so each case loads under its own scale and x
    // offset.
    ScopedScreenTransform transform(c.scale, c.scale, c.offset, 0.0f);
    Location& location = enter(c.name);
    const ScrollAxis& x = location.m_camera.m_x;
    const ScrollAxis& y = location.m_camera.m_y;
    EXPECT_EQ(x.lockMode, c.lockX);
    EXPECT_EQ(x.position, c.positionX);
    EXPECT_EQ(x.highLimit, c.highX);
    EXPECT_EQ(x.lowLimit, c.lowX);
    EXPECT_EQ(y.lockMode, c.lockY);
    EXPECT_EQ(y.position, c.positionY);
  }

  // The background set-up resets the camera: a camera element before it is lost.
  Location& first = enter("camera_first");
  EXPECT_EQ(first.m_camera.m_x.lockMode, SCROLL_LOCK_NONE);
  EXPECT_EQ(first.m_camera.m_x.highLimit, 0.0f);
  EXPECT_EQ(first.m_camera.m_x.lowLimit, -640.0f);
  // The zoom of 0.5 is lost along with the limits, leaving the zoom at 0 rather than at 0.5.
  EXPECT_EQ(first.m_camera.m_zoom, 0.0f);

  // Zoom at once, the parallax factor, then a look at a point (mode 1), centred
  // where the zoomed view's margins allow.
  Location& zoom = enter("zoom");
  EXPECT_EQ(zoom.m_camera.m_zoom, 1.0f);
  EXPECT_EQ(zoom.m_parallax, 0.5f);
  EXPECT_EQ(zoom.m_camera.m_mode, CAMERA_LOOK_AT);
  // The look-at point is put at the screen centre: 640 - 1000 = -360 on x and 360 - 700 = -340 on
  // y.
  EXPECT_EQ(zoom.m_camera.m_x.position, 640.0f - 1000.0f);
  EXPECT_EQ(zoom.m_camera.m_y.position, 360.0f - 700.0f);
}

// ---------------------------------------------------------------------------
// Lights, shadow map, grading
// ---------------------------------------------------------------------------

TEST_F(LocationLoadTest, EachElementListFillsTheLightsFromLightZero) {
  // The two top-level lights fill slots 0 and 1. The flag="0" context then matches and starts its
  // own list at slot 0, replacing x=100 with 300 and setting mask2. The flag="1" list does not
  // apply, so slot 2 stays empty.
  const std::string lights =
      "<lightcast x=\"100\" y=\"50\"/><lightcast x=\"200\" y=\"50\"/>"
      "<context global=\"flag\" value=\"0\"><lightcast x=\"300\" y=\"60\" feetMask=\"mask2\"/></context>"
      "<context global=\"flag\" value=\"1\"><lightcast x=\"400\" y=\"60\"/></context>";
  addRoom("lights", lights);
  // Four top-level lights plus four in the matching context are not fatal, because the context
  // restarts at slot 0; its last light leaves x=3 in slot 3.
  addRoom("eight", repeat("<lightcast x=\"1\" y=\"2\"/>", 4) +
                       "<context global=\"flag\" value=\"0\">" + repeat("<lightcast x=\"3\" y=\"4\"/>", 4) +
                       "</context>");
  // The context list puts x=1 in slot 0. The top-level list keeps its own count, still at zero, so
  // its light overwrites slot 0 with x=5 and mask "other".
  addRoom("second_only", "<context global=\"flag\" value=\"0\"><lightcast x=\"1\" y=\"2\"/></context>"
                         "<lightcast x=\"5\" y=\"6\" feetMask=\"other\"/>");
  addRoom("mask_of_light_1", "<lightcast x=\"1\" y=\"2\"/><lightcast x=\"3\" y=\"4\" feetMask=\"second\"/>");
  addRoom("dark", "");
  mount();
  startGame();

  Location& location = enter("lights");
  EXPECT_EQ(location.m_lights[0].m_x, 300.0f) << "the matching context refills light 0";
  EXPECT_EQ(location.m_lights[0].m_y, 60.0f);
  EXPECT_EQ(location.m_lights[1].m_x, 200.0f);
  EXPECT_FALSE(location.m_lights[2].isCast());
  EXPECT_EQ(location.m_lightMaskName, "mask2");
  // A cast light in slot 0 causes a 512 x 512 render target to be made; a location with no lights
  // has none.
  ASSERT_NE(location.m_renderTarget, nullptr) << "light 0 makes the rim light's target";
  EXPECT_EQ(location.m_renderTarget->width(), 512);
  EXPECT_EQ(location.m_renderTarget->height(), 512);

  EXPECT_EQ(enter("eight").m_lights[3].m_x, 3.0f);

  Location& second = enter("second_only");
  EXPECT_EQ(second.m_lights[0].m_x, 5.0f);
  EXPECT_EQ(second.m_lightMaskName, "other");

  // The feetMask on slot 1 is ignored, leaving the default mask.
  EXPECT_EQ(enter("mask_of_light_1").m_lightMaskName, DEFAULT_LIGHT_MASK) << "only light 0 names the mask";

  Location& dark = enter("dark");
  EXPECT_EQ(dark.m_renderTarget, nullptr);
  EXPECT_EQ(dark.m_lightMaskName, DEFAULT_LIGHT_MASK);
  EXPECT_FALSE(dark.m_lights[0].isCast());
}

TEST_F(LocationLoadTest, ShadowMapAndGradingSetTheirBytes) {
  // b="300" is clamped to 255, and the colour's alpha byte stays 255. In the shadowmap, only R and
  // B are given, so shade G and A keep their load value 0; shadeA sets the map's alpha of 0.75
  // rather than a shade byte.
  addRoom("graded", "<colour r=\"205\" g=\"215\" b=\"300\"/>"
                    "<shadowmap shadeR=\"20\" shadeB=\"60\" shadeA=\"0.75\"/>");
  // A map name starting with "shadowmap" is accepted and loaded from location/room/shadowmap_lit;
  // "graded" names no map and gets location/room/shadowmap.
  addRoom("lit", "<shadowmap shadeA=\"0.5\" map=\"shadowmap_lit\"/>");
  // A correctly prefixed map whose picture is absent leaves the map empty without ending the game,
  // unlike a badly prefixed name.
  addRoom("missing", "<shadowmap shadeA=\"0.5\" map=\"shadowmap_gone\"/>");
  addRoom("plain", "");
  // Dark on the right half of the background.
  addShadowMap("location/room/shadowmap", 2, 1, {0, 255});
  addShadowMap("location/room/shadowmap_lit", 2, 1, {255, 255});
  mount();
  startGame();

  Location& graded = enter("graded");
  EXPECT_EQ((std::vector<int>{graded.m_colour[0], graded.m_colour[1], graded.m_colour[2], graded.m_colour[3]}),
            (std::vector<int>{205, 215, 255, 255}));
  EXPECT_EQ((std::vector<int>{graded.m_shade[0], graded.m_shade[1], graded.m_shade[2], graded.m_shade[3]}),
            (std::vector<int>{20, 0, 60, 0}))
      << "an absent shade byte keeps its value from the load";
  EXPECT_FALSE(graded.m_shadowMap.empty());
  EXPECT_EQ(graded.m_shadowMap.alpha(), 0.75f);

  EXPECT_EQ(enter("lit").m_shadowMap.alpha(), 0.5f);
  EXPECT_TRUE(enter("missing").m_shadowMap.empty());
  Location& plain = enter("plain");
  EXPECT_TRUE(plain.m_shadowMap.empty());
  EXPECT_EQ(plain.m_colour[0], 255);
  EXPECT_EQ(plain.m_shade[0], 0);
}

// ---------------------------------------------------------------------------
// Walking
// ---------------------------------------------------------------------------

TEST_F(LocationLoadTest, ScaleLinesGiveOneWithoutAnyAndTheirFitWithSome) {
  addRoom("unscaled", "");
  // The two lines are stored in order as index 0 ("floor") and index 1 ("cat"). The locked="yes"
  // on the cat line sets the location-wide locked flag.
  addRoom("scaled", "<scaling y1=\"760\" y2=\"1060\" s1=\"0.62\" s2=\"1.0\" id=\"floor\"/>"
                    "<scaling y1=\"760\" y2=\"1060\" s1=\"0.22\" s2=\"0.34\" id=\"cat\" locked=\"yes\"/>");
  mount();
  startGame();

  Location& unscaled = enter("unscaled");
  EXPECT_EQ(unscaled.m_scaleCount, 0);
  // With no lines, scaleAt returns 1 for any y, even beyond the screen.
  for (float y : {0.0f, 500.0f, 1080.0f, 5000.0f}) EXPECT_EQ(unscaled.scaleAt(0, y), 1.0f) << y;
  EXPECT_FALSE(unscaled.m_scaleLinesLocked);

  Location& scaled = enter("scaled");
  EXPECT_EQ(scaled.m_scaleCount, 2);
  EXPECT_EQ(scaled.findScale("cat"), 1);
  EXPECT_NEAR(scaled.scaleAt(0, 760), 0.62f, 1e-6);
  // The fit is linear between y1 and y2. y=910 lies halfway between 760 and 1060, giving 0.62 +
  // 0.5 x (1.0 - 0.62) = 0.81.
  EXPECT_NEAR(scaled.scaleAt(0, 910), 0.81f, 1e-6);
  EXPECT_NEAR(scaled.scaleAt(1, 1060), 0.34f, 1e-6);
  EXPECT_TRUE(scaled.m_scaleLinesLocked);
  // findScale ends the game on an unknown name instead of returning an index.
  EXPECT_DEATH(scaled.findScale("dog"), rx("cant find scale indexed with name [dog]"));
}

TEST_F(LocationLoadTest, TheRouterCoversTheBackgroundAndReadsItsGridThenBlocks) {
  // The grid file blocks (0, 0) and (1, 1); the description then blocks (3, 2),
  // unblocks (0, 0), and ignores a cell outside the grid.
  addFile("locations/routed/mygrid.xml", "<grid><block x=\"0\" y=\"0\"/><cell x=\"1\" y=\"1\"/></grid>");
  // The router follows MAIN, so it sizes its grid from the background; the block and unblock
  // elements after it act on the grid already read from the file.
  addRoom("routed", std::string(MAIN) + "<router y=\"700\" nodeDepth=\"10\" grid=\"mygrid.xml\"/>"
                                        "<block x=\"3\" y=\"2\"/><unblock x=\"0\" y=\"0\"/><block x=\"99\" y=\"0\"/>");
  addRoom("no_file", std::string(MAIN) + "<router y=\"700\" nodeDepth=\"10\" grid=\"gone.xml\"/>");
  addRoomPictures();
  mount();
  startGame();

  Location& routed = enter("routed");
  const Router& router = routed.m_router;
  EXPECT_TRUE(router.loaded());
  // Columns come from the background width: 1920 / 96 = 20. Rows come from nodeDepth, and the
  // grid's top is the router's y.
  EXPECT_EQ(router.columns(), MAIN_WIDTH / 96);
  EXPECT_EQ(router.rows(), 10);
  EXPECT_EQ(router.topY(), 700.0f);
  EXPECT_EQ(routed.m_gridPath, "locations/routed/mygrid.xml");
  // The description's unblock runs after the file's block, so (0, 0) ends up open. The block at
  // column 99 lies outside the 20 columns and changes nothing.
  EXPECT_FALSE(router.isBlocked(0, 0));
  EXPECT_TRUE(router.isBlocked(1, 1));
  EXPECT_TRUE(router.isBlocked(3, 2));

  Location& noFile = enter("no_file");
  // A missing grid file still leaves the router loaded; only the file's blocks are absent.
  EXPECT_TRUE(noFile.m_router.loaded());
  EXPECT_FALSE(noFile.m_router.isBlocked(1, 1));
}

TEST_F(LocationLoadTest, WalkAreasFootstepsWalkPointsAndZonesAreKeptInOrder) {
  // The walk area's polygon file holds three nodes; the loaded area is expected to count four.
  addFile("locations/walks/floor.xml", "<polygon><node x=\"0\" y=\"0\"/><node x=\"100\" y=\"0\"/>"
                                       "<node x=\"100\" y=\"100\"/></polygon>");
  const std::string description =
      "<poly-walk-area name=\"floor\"/><poly-walk-area name=\"missing\"/>"
      "<poly-footstep-area name=\"missing\" object=\"tamsel\" sfx_group=\"carpet\" volume=\"55\"/>"
      "<poly-footstep-area object=\"pim\" sfx_group=\"paw\" volume=\"25\"/>"
      "<poly-footstep-area object=\"tamsel\" sfx_group=\"shuffle\" volume=\"35\" event=\"FOOTSTEP_SHUFFLE_5\"/>"
      "<walk-position name=\"door\" x=\"330\" y=\"880\" dir=\"w\"/>"
      "<lift-snap>72</lift-snap>"
      "<lift-zone x=\"1260\" y=\"1560\" size=\"72\" width=\"360\" height=\"100\"/>"
      "<map-zone x=\"1260\" y=\"1560\" size=\"72\" width=\"5\" height=\"3\"/>"
      "<player-walking>no</player-walking><back-button>yes</back-button>"
      "<floor-script>floor</floor-script><back-button-script>nothing</back-button-script>";
  // Added without a graphics location, so no picture or background is loaded for this location.
  addLocation("walks", description, NOOP_AND_FLOOR);
  mount();
  startGame();

  // Under scale 0.5 and x offset 4, map-zone cells are converted to screen pixels.
  ScopedScreenTransform transform(0.5f, 0.5f, 4.0f, 0.0f);
  Location& walks = enter("walks");
  ASSERT_EQ(walks.m_walkAreas.count(), 2);
  EXPECT_EQ(walks.m_walkAreas.area(0).count(), 4);
  EXPECT_TRUE(walks.m_walkAreas.area(1).live()) << "the default triangle stands in";

  ASSERT_EQ(walks.m_footstepAreas.size(), 3u);
  const FootstepArea& carpet = walks.m_footstepAreas[0];
  EXPECT_EQ(carpet.walkArea, 1);
  EXPECT_FALSE(carpet.everywhere);
  // The object is stored as the hash of its name, read as a signed 32-bit value; "missing"
  // resolved to walk area 1, and an absent event stays 0.
  EXPECT_EQ(carpet.objectKey, static_cast<int32_t>(kz8_hash("tamsel")));
  EXPECT_EQ(carpet.sfxGroup, "carpet");
  EXPECT_EQ(carpet.volume, 55);
  EXPECT_EQ(carpet.event, 0);
  EXPECT_TRUE(walks.m_footstepAreas[1].everywhere);
  EXPECT_EQ(walks.m_footstepAreas[2].event, EVENT_FOOTSTEP_SHUFFLE_5);

  ASSERT_EQ(walks.m_walkPoints.size(), 1u);
  EXPECT_EQ(walks.m_walkPoints[0].nameHash, static_cast<int32_t>(kz8_hash("door")));
  EXPECT_EQ(walks.m_walkPoints[0].direction, "w");

  EXPECT_EQ(walks.m_liftSnap, 72.0f);
  ASSERT_EQ(walks.m_liftZones.size(), 1u);
  // Lift-zone cells come from width and height divided by size: 360 / 72 = 5 columns, and 100 / 72
  // truncates to 1 row.
  EXPECT_EQ(walks.m_liftZones[0].columns, 5);
  EXPECT_EQ(walks.m_liftZones[0].rows, 1);
  EXPECT_EQ(walks.m_liftZones[0].size, 72.0f);
  const MapZone& zone = walks.m_mapZone;
  EXPECT_EQ(zone.width, 5);
  EXPECT_EQ(zone.height, 3);
  // A cell is 72 x 0.5 + 4 = 40 screen pixels.
  EXPECT_EQ(zone.screenWidth, 200);
  EXPECT_EQ(zone.screenHeight, 120);

  // "no" clears player walking and "yes" shows the back button. The floor script is found in the
  // table, while "nothing" is not and leaves an empty script without a fatal error.
  EXPECT_FALSE(walks.m_playerMayWalk);
  EXPECT_TRUE(walks.m_backButtonShown);
  EXPECT_EQ(walks.m_floorScript.name, "floor");
  EXPECT_FALSE(walks.m_floorScript.isEmpty());
  EXPECT_TRUE(walks.m_backButtonScript.isEmpty());
}

}  // namespace
}  // namespace kz8test
