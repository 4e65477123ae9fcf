// The demo game's Archive as the build leaves it in the demo data folder: its
// description and object definitions in both states (dark and lamplit), every
// script they name, the walk geometry (each walk point inside the walk area on
// a free cell, the drawer's cell free until the drawer blocks it), the two
// shadow maps (the lamplit one lighter where the lamp shines), the pictures of
// both states and of every object, and the streams that carry the telegraph's
// and the drawer's events. Skipped until the demo data has been built.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/data_manager.h"
#include "core/folders.h"
#include "core/xml.h"
#include "graphics/stream_data.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "demo_data_support.h"
#include "support/test_support.h"
#include "world/cue_manager.h"
#include "world/shadow_map.h"

namespace {

using kz8test::attribute;
using kz8test::demoText;
using kz8test::DemoXml;
using kz8test::number;

const char* const ARCHIVE = "scene_02_archive";
const std::string FOLDER = std::string("locations/") + ARCHIVE + "/";
const std::string GRAPHICS = std::string("graphics/1280x720/location/") + ARCHIVE + "/";


struct WalkPoint {
  float x, y;
};

// Even-odd test against a polygon's nodes.
bool inside(const std::vector<WalkPoint>& poly, WalkPoint p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

class DemoArchiveData : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string folder = KZ8_DEMO_DATA;
    if (!kz8test::fileExists(folder + "general.kz8a")) return;
    s_built = true;
    setDataFolder(folder);
    DataManager::init();
    s_description = new DemoXml();
    ASSERT_TRUE(s_description->load(FOLDER + ARCHIVE + ".xml", "location", "archive_lit") && s_description->ok())
        << "no description";
    for (const std::string& object : s_description->texts("object")) {
      auto definition = std::make_unique<DemoXml>();
      ASSERT_TRUE(definition->load(FOLDER + object + ".xml", "object-definition") && definition->ok()) << object;
      s_definitions[object] = std::move(definition);
    }
  }

  static void TearDownTestSuite() {
    if (!s_built) return;
    s_definitions.clear();
    delete s_description;
    s_description = nullptr;
    kz8_reset_cue_events();
    DataManager::shutdown();
    setDataFolder("./");
  }

  void SetUp() override {
    if (!s_built) GTEST_SKIP() << "the demo data has not been built";
  }

  static std::vector<std::pair<std::string, const KZ8::XMLElement*>> definitionElements(const char* name) {
    std::vector<std::pair<std::string, const KZ8::XMLElement*>> out;
    for (const auto& [object, definition] : s_definitions)
      for (const KZ8::XMLElement* element : definition->named(name)) out.push_back({object, element});
    return out;
  }

  static inline bool s_built = false;
  static inline DemoXml* s_description = nullptr;
  static inline std::map<std::string, std::unique_ptr<DemoXml>> s_definitions;
};

TEST_F(DemoArchiveData, BothStatesDescribeTheirLayersShadowMapAndLights) {
  const std::vector<std::string> objects = s_description->texts("object");
  EXPECT_EQ(objects.size(), 10u);
  EXPECT_EQ(std::set<std::string>(objects.begin(), objects.end()).size(), objects.size()) << "a name twice";
  EXPECT_EQ(s_description->texts("active-player-name"), std::vector<std::string>{"tamsel"});
  EXPECT_EQ(objects.at(0), "tamsel");

  // Each state: one background (the same size, so the exchange keeps the
  // camera), one shadow map, the lamp first (light 0, off while dark) and the moon.
  const char* const backgrounds[] = {"archive_dark", "archive_lit"};
  for (int lit = 0; lit < 2; ++lit) {
    SCOPED_TRACE(lit);
    EXPECT_EQ(s_description->texts("background", lit), std::vector<std::string>{backgrounds[lit]});
    ASSERT_EQ(s_description->named("shadowmap", lit).size(), 1u);
    const std::vector<const KZ8::XMLElement*> lights = s_description->named("lightcast", lit);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(attribute(lights[0], "type"), "point");
    EXPECT_EQ(attribute(lights[0], "switch"), lit ? "" : "off");
    EXPECT_EQ(attribute(lights[0], "feetMask"), "lightmask");
    EXPECT_EQ(attribute(lights[1], "type"), "directional");
  }
  EXPECT_EQ(attribute(s_description->named("shadowmap", 1)[0], "map"), "shadowmap_lit");
  EXPECT_TRUE(s_description->named("background", -1).empty()) << "a background outside the two states";

  // Every global a context tests or a "setglobal" sets is defined.
  GlobalVars globals(demoText("globals/globals.xml"));
  std::vector<const DemoXml*> files = {s_description};
  for (const auto& [object, definition] : s_definitions) files.push_back(definition.get());
  for (const DemoXml* file : files)
    for (const char* element : {"context", "setglobal"})
      for (const KZ8::XMLElement* use : file->named(element))
        EXPECT_TRUE(globals.all().count(attribute(use, "global"))) << attribute(use, "global");

  // Element order the engine needs: the camera after the first background,
  // the router after the camera, the scale line before the objects, the
  // begin scene last.
  std::vector<std::string> order;
  for (const KZ8::XMLElement* e : s_description->elements) order.push_back(e->ValueStr());
  auto first = [&](const char* name) {
    return std::find(order.begin(), order.end(), name) - order.begin();
  };
  EXPECT_LT(first("background"), first("camera"));
  EXPECT_LT(first("camera"), first("router"));
  EXPECT_LT(first("scaling"), first("object"));
  EXPECT_EQ(order.back(), "begin-scene");
}

TEST_F(DemoArchiveData, EveryScriptTheDataNamesExists) {
  KessaScript archive((FOLDER + "compiled.kessa").c_str());
  KessaScript global("globals/compiled.kessa");
  for (const char* element : {"logic-script", "init-script"})
    for (const auto& [object, script] : definitionElements(element))
      EXPECT_TRUE(archive.hasScript(script->GetText())) << object << ": " << script->GetText();
  for (const auto& [object, script] : definitionElements("global-logic-script"))
    EXPECT_TRUE(global.hasScript(script->GetText())) << object << ": " << script->GetText();
  for (const char* element : {"floor-script", "begin-scene"})
    for (const std::string& name : s_description->texts(element)) EXPECT_TRUE(archive.hasScript(name.c_str())) << name;
  // The scenes the design gives the world half of.
  for (const char* scene : {"action-tamsel-door_hall", "carry-tamsel-oil_lamp-matches", "action-tamsel-desk_drawer",
                            "action-tamsel-matches", "telegram-decoded"})
    EXPECT_TRUE(archive.hasScript(scene)) << scene;
}

TEST_F(DemoArchiveData, WalkPointsStandInsideTheWalkAreaOnFreeCells) {
  DemoXml walk, grid;
  ASSERT_TRUE(walk.load(FOLDER + "walk_archive.xml", "polygon") && walk.ok());
  ASSERT_TRUE(grid.load(FOLDER + "grid.xml", "grid") && grid.ok());
  std::vector<WalkPoint> poly;
  for (const KZ8::XMLElement* node : walk.named("node")) poly.push_back({number(node, "x"), number(node, "y")});
  ASSERT_GE(poly.size(), 3u);
  std::set<std::pair<int, int>> blocked;
  for (const KZ8::XMLElement* block : grid.named("block"))
    blocked.insert({static_cast<int>(number(block, "x")), static_cast<int>(number(block, "y"))});
  // The reading table, the desk and the telegraph stand.
  EXPECT_TRUE(blocked.count({7, 4}) && blocked.count({14, 2}) && blocked.count({2, 1}));

  const KZ8::XMLElement* router = s_description->named("router").at(0);
  const float top = number(router, "y");
  const int rows = static_cast<int>(number(router, "nodeDepth"));
  const auto cell = [&](WalkPoint p) {
    return std::make_pair(static_cast<int>(p.x / 96.0f), static_cast<int>((p.y - top) / 24.0f));
  };
  std::vector<const KZ8::XMLElement*> points = s_description->named("walk-position");
  EXPECT_EQ(points.size(), 10u);
  for (const KZ8::XMLElement* position : points) {
    const WalkPoint p{number(position, "x"), number(position, "y")};
    SCOPED_TRACE(attribute(position, "name"));
    EXPECT_TRUE(inside(poly, p));
    EXPECT_FALSE(blocked.count(cell(p)));
    EXPECT_LT(cell(p).second, rows);
  }

  // The drawer's cell is free in the grid and blocked by the open drawer's
  // context, and no walk point stands on it.
  const std::vector<const KZ8::XMLElement*> drawer = s_description->named("block");
  ASSERT_EQ(drawer.size(), 1u);
  const std::pair<int, int> drawerCell{static_cast<int>(number(drawer[0], "x")),
                                       static_cast<int>(number(drawer[0], "y"))};
  EXPECT_EQ(drawerCell, std::make_pair(13, 4));
  EXPECT_FALSE(blocked.count(drawerCell));
  for (const KZ8::XMLElement* position : points)
    EXPECT_NE(cell({number(position, "x"), number(position, "y")}), drawerCell) << attribute(position, "name");
}

TEST_F(DemoArchiveData, TheLamplitShadowMapIsLighterWhereTheLampShines) {
  ShadowMap dark, lit;
  dark.load((GRAPHICS + "shadowmap.sdw").c_str(), 0.85f);
  lit.load((GRAPHICS + "shadowmap_lit.sdw").c_str(), 0.35f);
  ASSERT_FALSE(dark.empty());
  ASSERT_FALSE(lit.empty());
  EXPECT_EQ(dark.width(), 80);
  EXPECT_EQ(dark.height(), 45);
  EXPECT_EQ(lit.width(), 80);
  EXPECT_EQ(lit.height(), 45);
  // Fractions of the room: the lamp's pool before the desk, the far corner.
  const float poolU = 1300.0f / 1920.0f, poolV = 820.0f / 1080.0f;
  EXPECT_GT(dark.sample(poolU, poolV), lit.sample(poolU, poolV) + 0.4f);
  EXPECT_GT(lit.sample(100.0f / 1920.0f, 300.0f / 1080.0f), lit.sample(poolU, poolV)) << "darker away from the lamp";
}

TEST_F(DemoArchiveData, EveryPictureShipsAndTheStreamsCarryTheirEvents) {
  for (const char* layer : {"archive_dark", "archive_lit", "archive_shelf_fg", "lightmask"})
    EXPECT_TRUE(DataManager::fileExists((GRAPHICS + layer + ".tex").c_str())) << layer;
  for (const auto& [object, graphic] : definitionElements("graphic")) {
    const std::string name = GRAPHICS + "animation/" + attribute(graphic, "name");
    EXPECT_TRUE(DataManager::fileExists((name + ".tex").c_str()) || DataManager::fileExists((name + ".stream").c_str()))
        << object << ": " << name;
  }

  kz8_reset_cue_events();
  CueManager events;  // reads the event table
  struct Expected {
    const char* stream;
    int frames;
    const char* event;
    std::vector<int> at;
  };
  const Expected streams[] = {{"telegraph_clatter", 10, "SFX_TELEGRAPH", {1, 3, 5, 7}},
                              {"drawer_open", 5, "SFX_DRAWER", {2}}};
  for (const Expected& expected : streams) {
    SCOPED_TRACE(expected.stream);
    size_t size = 0;
    FileBuffer bytes(DataManager::loadFile((GRAPHICS + "animation/" + expected.stream + ".stream").c_str(), &size));
    ASSERT_TRUE(bytes);
    StreamData stream(reinterpret_cast<const uint8_t*>(bytes.get()), size, expected.stream);
    ASSERT_EQ(stream.entryCount(), 1);
    StreamSequence main = stream.entry(0).main();
    EXPECT_EQ(main.frameCount(), expected.frames);
    std::vector<int> at;
    for (int i = 0; i < main.eventCount(); ++i) {
      at.push_back(main.event(i).frame);
      std::string name;
      for (const CueEvent& known : kz8_cue_events())
        if (known.id == main.event(i).id) name = known.name;
      EXPECT_EQ(name, expected.event);
    }
    EXPECT_EQ(at, expected.at);
  }
  // The cues that play on those events name objects of the archive.
  const std::vector<std::string> objects = s_description->texts("object");
  for (const KZ8::XMLElement* cue : s_description->named("sfx"))
    EXPECT_EQ(std::count(objects.begin(), objects.end(), attribute(cue, "object")), 1) << attribute(cue, "object");
}

}  // namespace
