// Saved character positions: filling the store from a location, excluding,
// putting the characters back once on entering their location (before the
// camera looks for the player), a new game's emptying, saving, and the checks
// on what a saved game gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game.h"
#include "graphics/screen_transform.h"
#include "mega_fixtures.h"
#include "system/gl_fixture.h"
#include "world/camera.h"
#include "world/location.h"
#include "world/pushed_megas.h"
#include "world_fixtures.h"

using namespace kz8test;

namespace {

std::vector<std::string> names(const PushedMegaLocation& store) {
  std::vector<std::string> out;
  for (const PushedMega& entry : store.entries()) out.push_back(entry.mega);
  return out;
}

std::string printed(const KZ8::XMLNode& node) {
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  node.Accept(&printer);
  return printer.CStr();
}

// A background 1920 pixels wide (wider than the screen, so the camera
// scrolls), as the location "test"'s "main".
void addWideBackground(ObjectWorld& world) {
  TempDir dir;
  const int width = 1920, height = 8;
  writeFile(dir.file("main.png"), makePng(width, height, 4, std::vector<uint8_t>(width * height * 4, 128)));
  CommandResult result = runTool({"texture", dir.file("main.png"), dir.file("main.tex")});
  ASSERT_EQ(result.status, 0) << result.output;
  world.add(std::string("graphics/1280x720/location/") + LOCATION + "/main.tex", readFile(dir.file("main.tex")));
}

// The location "test" with three walking characters ("hero", the player,
// "sidekick", "asleep", the last not live), a plain prop and a wide
// background, and a store made as start-up makes it.
class PushedMegas : public ::testing::Test {
 protected:
  void SetUp() override {
    addMegaSet(world, "hero", heroSet());
    world.addDefinition("hero", walkerDefinition("hero", 100, 500, "n", "<hotspot x=\"1\" y=\"1\" live=\"no\"/>"));
    world.addDefinition("sidekick", walkerDefinition("hero", 300, 520, "w", "<hotspot x=\"1\" y=\"1\"/>"));
    world.addDefinition("asleep", walkerDefinition("hero", 700, 700, "s", "<live>no</live>"));
    world.addDefinition("prop", "<hotspot x=\"5\" y=\"5\"/>");
    addWideBackground(world);
    world.startWithObjects({"hero", "prop", "sidekick", "asleep"},
                           "<active-player-name>hero</active-player-name><background>main</background>");
  }
  Mega& mega(const char* name) { return world.object(name); }

  ObjectWorld world;
};

}  // namespace

TEST_F(PushedMegas, SavingTheLocationTakesItsLiveWalkingCharacters) {
  mega("hero").m_feet = WorldPoint{120.5f, 480.25f};
  mega("hero").m_direction = 2;
  g_location->saveMegaPositions();
  EXPECT_EQ(g_pushedMegas->locationName(), "test");
  ASSERT_EQ(names(*g_pushedMegas), (std::vector<std::string>{"hero", "sidekick"}));
  const PushedMega& hero = g_pushedMegas->entries()[0];
  EXPECT_EQ(hero.x, 120.5f);
  EXPECT_EQ(hero.y, 480.25f);
  EXPECT_EQ(hero.dir, 2);
  EXPECT_FALSE(hero.hotspot);
  EXPECT_TRUE(g_pushedMegas->entries()[1].hotspot);
}

TEST_F(PushedMegas, ExcludeRemovesTheFirstMatchOnly) {
  PushedMegaLocation& store = *g_pushedMegas;
  store.add("hero", 1, 2, 0, false);
  store.add("sidekick", 3, 4, 1, false);
  store.add("hero", 5, 6, 2, true);
  store.exclude("hero");
  EXPECT_EQ(names(store), (std::vector<std::string>{"sidekick", "hero"}));
  EXPECT_EQ(store.entries()[1].x, 5.0f);
  store.exclude("nobody");
  EXPECT_EQ(store.entries().size(), 2u);
}

TEST_F(PushedMegas, DirectionsOutsideTheEightAreDropped) {
  PushedMegaLocation& store = *g_pushedMegas;
  store.add("a", 1, 2, -1, false);
  store.add("b", 1, 2, 8, false);
  store.add("c", 1, 2, 7, false);
  EXPECT_EQ(names(store), (std::vector<std::string>{"c"}));
}

TEST_F(PushedMegas, RestoreActsOnceThenForgetsAndEmptiesTheReturnStack) {
  PushedMegaLocation& store = *g_pushedMegas;
  store.setLocationName("test");
  store.add("sidekick", 900, 610, 3, false);
  store.add("hero", 40, 650, 6, true);
  g_game->m_pushedLocations = {"attic", "cellar"};

  // Positions of another location stay where they are.
  store.setLocationName("elsewhere");
  store.restore();
  EXPECT_EQ(store.entries().size(), 2u);
  EXPECT_EQ(mega("hero").m_feet.x, 100.0f);

  store.setLocationName("test");
  store.restore();
  EXPECT_EQ(mega("sidekick").m_feet.x, 900.0f);
  EXPECT_EQ(mega("sidekick").m_direction, 3);
  EXPECT_FALSE(mega("sidekick").m_hotspotLive);
  EXPECT_EQ(mega("hero").m_feet.y, 650.0f);
  EXPECT_EQ(mega("hero").m_animPath, "mega/hero6");
  EXPECT_TRUE(mega("hero").m_hotspotLive);
  EXPECT_TRUE(store.entries().empty());
  EXPECT_EQ(store.locationName(), PUSHED_MEGAS_RESTORED_LOCATION);
  EXPECT_TRUE(g_game->m_pushedLocations.empty());

  // Entering again does not move them.
  mega("hero").m_feet = WorldPoint{1, 1};
  g_game->m_pushedLocations = {"attic"};
  store.restore();
  EXPECT_EQ(mega("hero").m_feet.x, 1.0f);
  EXPECT_EQ(g_game->m_pushedLocations.size(), 1u);
}

TEST_F(PushedMegas, ANewGameEmptiesTheEntriesAndKeepsTheName) {
  g_pushedMegas->setLocationName("test");
  g_pushedMegas->add("hero", 1, 2, 3, true);
  delete g_game;
  g_game = new Game(g_system);
  EXPECT_TRUE(g_pushedMegas->entries().empty());
  EXPECT_EQ(g_pushedMegas->locationName(), "test");
}

// The location change puts the characters back before the camera looks for
// the player, so the camera aims at the player where it now stands.
TEST_F(PushedMegas, AfterALocationChangeTheCameraAimsAtThePlayerWhereItWasPutBack) {
  g_pushedMegas->setLocationName("test");
  g_pushedMegas->add("hero", 900, 610, 3, true);
  g_game->setLocation("test");
  g_game->update(0.0f);
  Mega& hero = mega("hero");
  ASSERT_EQ(hero.m_feet.x, 900.0f);
  const Camera& camera = g_location->m_camera;
  EXPECT_EQ(camera.m_object, &hero);
  const float focusX = kz8_world_to_screen_x(hero.giveFocusPoint()->x);
  EXPECT_EQ(camera.m_x.target, camera.m_x.centre - kz8_scroll_nearest(focusX));
}

TEST_F(PushedMegas, AMissingCharacterIsFatal) {
  g_pushedMegas->setLocationName("test");
  g_pushedMegas->add("hero", 1, 2, 3, true);
  g_pushedMegas->add("ghost", 1, 2, 3, true);
  EXPECT_DEATH(g_pushedMegas->restore(),
               rx("trying to reset position for ghost but not found. Likely #save_mega_positions mismatch"));
}

TEST_F(PushedMegas, SavedOnlyWithEntries) {
  KZ8::XMLElement empty("body");
  g_pushedMegas->setLocationName("test");
  g_pushedMegas->save(&empty);
  EXPECT_EQ(printed(empty), "<body />");

  KZ8::XMLElement body("body");
  g_pushedMegas->add("hero", -3, 99, 3, true);
  mega("sidekick").m_feet = WorldPoint{10.9f, -0.5f};
  mega("sidekick").m_direction = 5;
  g_pushedMegas->addFromMega(mega("sidekick"));
  g_pushedMegas->save(&body);
  EXPECT_EQ(printed(body),
            "<body><pushed_mega_location>test</pushed_mega_location>"
            "<pushed_mega mega=\"hero\" x=\"-3\" y=\"99\" dir=\"3\" hotspot=\"true\" />"
            "<pushed_mega mega=\"sidekick\" x=\"10\" y=\"0\" dir=\"5\" hotspot=\"true\" /></body>");
}
