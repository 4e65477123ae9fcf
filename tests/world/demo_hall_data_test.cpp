// The demo game's Gallery Hall as the build leaves it in the demo data folder:
// its description and object definitions read as the engine reads them (node
// kinds, hotspot types, globals, the player), every polygon loads, every script
// a definition names exists and the logic scripts run on what the engine can do
// today, and every sound cue resolves its event and finds its sounds and the
// stream that carries the event. Skipped until the demo data has been built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
#include "demo_hall.h"
#include "support/test_support.h"
#include "world/cue_manager.h"
#include "world/poly_area.h"

namespace {

using kz8test::attribute;
using kz8test::demoText;
using kz8test::DemoXml;
using kz8test::HALL;
using kz8test::HALL_FOLDER;
using kz8test::number;

const std::string HALL_ANIMATIONS = std::string("graphics/1280x720/location/") + HALL + "/animation/";

// The hotspot type texts an object definition may use; any other is fatal.
const std::set<std::string> HOTSPOT_TYPES = {"w",  "e",    "n",  "nw",   "ne",     "s",       "sw",     "se",  "down",
                                             "up", "talk", "cogs", "lookat", "pickup", "examine", "secret", "lift"};


class DemoHallData : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string folder = KZ8_DEMO_DATA;
    if (!kz8test::fileExists(folder + "general.kz8a")) return;
    s_built = true;
    setDataFolder(folder);
    DataManager::init();
    s_description = new DemoXml();
    ASSERT_TRUE(s_description->load(HALL_FOLDER + HALL + ".xml", "location")) << "no description";
    for (const KZ8::XMLElement* object : s_description->named("object")) {
      std::string name = object->GetText() ? object->GetText() : "";
      s_objects.push_back(name);
      auto definition = std::make_unique<DemoXml>();
      if (!definition->load(HALL_FOLDER + name + ".xml", "object-definition")) definition.reset();
      s_definitions[name] = std::move(definition);
    }
  }

  static void TearDownTestSuite() {
    if (!s_built) return;
    s_definitions.clear();
    s_objects.clear();
    delete s_description;
    s_description = nullptr;
    kz8_reset_cue_events();  // the next reader takes its own events file
    DataManager::shutdown();
    setDataFolder("./");
  }

  void SetUp() override {
    if (!s_built) GTEST_SKIP() << "the demo data has not been built";
  }

  // Every element of the definitions with that name, with its object.
  static std::vector<std::pair<std::string, const KZ8::XMLElement*>> definitionElements(const char* name) {
    std::vector<std::pair<std::string, const KZ8::XMLElement*>> out;
    for (const std::string& object : s_objects)
      if (s_definitions[object])
        for (const KZ8::XMLElement* element : s_definitions[object]->named(name)) out.push_back({object, element});
    return out;
  }

  static inline bool s_built = false;
  static inline DemoXml* s_description = nullptr;
  static inline std::vector<std::string> s_objects;
  static inline std::map<std::string, std::unique_ptr<DemoXml>> s_definitions;
};

TEST_F(DemoHallData, DescriptionAndDefinitionsReadAsTheEngineReadsThem) {
  EXPECT_TRUE(s_description->problems.empty()) << s_description->problems.front();
  EXPECT_EQ(s_objects.size(), 25u);
  EXPECT_EQ(std::set<std::string>(s_objects.begin(), s_objects.end()).size(), s_objects.size()) << "a name twice";
  std::vector<DemoXml*> files = {s_description};
  for (const std::string& object : s_objects) {
    if (!s_definitions[object]) {
      ADD_FAILURE() << "no definition file for " << object;
      continue;
    }
    files.push_back(s_definitions[object].get());
    for (const std::string& problem : s_definitions[object]->problems) ADD_FAILURE() << problem;
  }

  // Hotspot types the definition reader knows.
  for (const char* element : {"hotspot", "auto-hotspot"})
    for (const auto& [object, hotspot] : definitionElements(element)) {
      if (hotspot->Attribute("type")) {
        EXPECT_TRUE(HOTSPOT_TYPES.count(attribute(hotspot, "type"))) << object;
      }
    }

  // Every global a context tests or a "setglobal" sets is defined (an undefined
  // one is fatal when read).
  GlobalVars globals(demoText("globals/globals.xml"));
  for (DemoXml* file : files)
    for (const char* element : {"context", "setglobal"})
      for (const KZ8::XMLElement* use : file->named(element))
        EXPECT_TRUE(globals.all().count(attribute(use, "global"))) << file->path << ": " << attribute(use, "global");

  // Each value of current_player names one player, and it is an object of the
  // hall exactly once.
  std::set<std::string> values;
  for (const KZ8::XMLElement* context : s_description->named("context")) {
    const KZ8::XMLElement* player = context->FirstChildElement("active-player-name");
    if (!player) continue;
    EXPECT_EQ(attribute(context, "global"), "current_player");
    values.insert(attribute(context, "value"));
    std::string name = player->GetText() ? player->GetText() : "";
    EXPECT_EQ(std::count(s_objects.begin(), s_objects.end(), name), 1) << name;
  }
  EXPECT_EQ(values, (std::set<std::string>{"0", "1"}));

  // Scale lines named by characters are described, and before the objects.
  std::set<std::string> scales;
  for (const KZ8::XMLElement* element : s_description->elements) {
    if (element->ValueStr() == "object") break;
    if (element->ValueStr() == "scaling") scales.insert(attribute(element, "id"));
  }
  for (const auto& [object, scale] : definitionElements("scale"))
    EXPECT_TRUE(scales.count(attribute(scale, "id"))) << object;
}

TEST_F(DemoHallData, EveryPolygonLoadsUnderAUniqueName) {
  std::vector<std::string> polygons;
  for (const KZ8::XMLElement* area : s_description->named("poly-walk-area"))
    polygons.push_back(attribute(area, "name"));
  for (const auto& [object, poly] : definitionElements("hotspot-poly")) polygons.push_back(attribute(poly, "name"));
  EXPECT_GE(polygons.size(), 5u);
  for (const std::string& name : polygons) {
    PolyArea area;
    EXPECT_TRUE(area.load(HALL, name, true)) << name;
    EXPECT_GE(area.count(), 4) << name << ": fewer than three points";
    EXPECT_LE(area.count(), MAX_POLY_POINTS) << name;
  }
  // Object, polygon and location names share one folder.
  std::set<std::string> names(s_objects.begin(), s_objects.end());
  names.insert(HALL);
  for (const std::string& name : polygons) EXPECT_TRUE(names.insert(name).second) << name << " is taken";
}

TEST_F(DemoHallData, EveryScriptADefinitionNamesExists) {
  KessaScript hall((HALL_FOLDER + "compiled.kessa").c_str());
  KessaScript global("globals/compiled.kessa");
  for (const char* element : {"logic-script", "init-script"})
    for (const auto& [object, script] : definitionElements(element))
      EXPECT_TRUE(hall.hasScript(script->GetText())) << object << ": " << script->GetText();
  for (const auto& [object, script] : definitionElements("global-logic-script"))
    EXPECT_TRUE(global.hasScript(script->GetText())) << object << ": " << script->GetText();
  // The interface finds click, look and carry scripts as the name itself or
  // with the player's name (and an item's) added.
  for (const char* element : {"click-script", "look-script", "carry-script", "lift-drop-script"}) {
    for (const auto& [object, script] : definitionElements(element)) {
      std::string name = script->GetText();
      EXPECT_TRUE(hall.hasScript(name.c_str()) || hall.hasScript((name + "-tamsel").c_str()) ||
                  hall.hasScript((name + "-zarin").c_str()))
          << object << ": " << name;
    }
  }
  for (const KZ8::XMLElement* floor : s_description->named("floor-script"))
    EXPECT_TRUE(hall.hasScript(floor->GetText())) << floor->GetText();
  // The begin scene, last in the description, is the hall's own (a missing one
  // would quietly run the globals script's fallback instead).
  ASSERT_EQ(s_description->named("begin-scene").size(), 1u);
  EXPECT_EQ(s_description->elements.back()->ValueStr(), "begin-scene");
  EXPECT_TRUE(hall.hasScript(s_description->named("begin-scene").front()->GetText()));
  // Both players' fallbacks live in the globals script.
  for (const char* player : {"tamsel", "zarin"})
    EXPECT_TRUE(global.hasScript((std::string("default-interact-script-missing-") + player).c_str())) << player;
}

// Whether the hall's logic scripts reach only script functions and host
// questions the engine answers is tested where they really run: a new game on
// the demo data steps the hall for ten simulated seconds
// (tests/engine/new_game_test.cpp), and a call the engine cannot answer stops it.

TEST_F(DemoHallData, CuesResolveTheirEventsAndFindTheirSounds) {
  kz8_reset_cue_events();
  CueManager events;  // the first one reads the event table
  auto eventId = [](const std::string& name) {
    for (const CueEvent& event : kz8_cue_events())
      if (event.name == name) return event.id;
    return -1;
  };
  auto soundShips = [](const std::string& name) {
    return DataManager::fileExists(("audio/sfx/" + name + ".ogg").c_str());
  };

  // The groups, then everything that plays from them (by name, when it fires).
  std::set<std::string> groups;
  for (const KZ8::XMLElement* group : s_description->named("sfx-group")) {
    int items = 0;
    for (const KZ8::XMLElement* item = group->FirstChildElement("sfx-group-item"); item;
         item = item->NextSiblingElement("sfx-group-item"), ++items)
      EXPECT_TRUE(soundShips(item->GetText())) << item->GetText();
    EXPECT_GT(items, 0) << attribute(group, "name");
    groups.insert(attribute(group, "name"));
  }
  for (const KZ8::XMLElement* cue : s_description->named("sfx")) {
    std::string what = attribute(cue, "object") + " " + attribute(cue, "event");
    EXPECT_GT(eventId(attribute(cue, "event")), 0) << what;
    EXPECT_EQ(std::count(s_objects.begin(), s_objects.end(), attribute(cue, "object")), 1) << what;
    int channel = -1;
    cue->QueryIntAttribute("channel", &channel);
    EXPECT_TRUE(channel >= 0 && channel <= 7) << what;
    if (cue->Attribute("group")) {
      EXPECT_TRUE(groups.count(attribute(cue, "group"))) << what;
    } else {
      EXPECT_TRUE(soundShips(attribute(cue, "sfx"))) << what;
    }
  }
  for (const KZ8::XMLElement* footsteps : s_description->named("poly-footstep-area"))
    EXPECT_TRUE(groups.count(attribute(footsteps, "sfx_group"))) << attribute(footsteps, "sfx_group");

  // The archive door opening plays the creak: the first cue of its SFX_DOOR that
  // answers a forward play.
  std::string opening;
  for (const KZ8::XMLElement* cue : s_description->named("sfx"))
    if (opening.empty() && attribute(cue, "object") == "door_archive" && attribute(cue, "event") == "SFX_DOOR" &&
        attribute(cue, "direction") != "backward")
      opening = attribute(cue, "sfx");
  EXPECT_EQ(opening, "door_creak");
}

TEST_F(DemoHallData, CueStreamsCarryTheirEvents) {
  kz8_reset_cue_events();
  CueManager events;
  struct Expected {
    const char* stream;
    int frames;
    const char* event;
    int frame;
  };
  const Expected streams[] = {{"door_archive_open", 6, "SFX_DOOR", 2}, {"clock_hands", 12, "SFX_CHIME", 0}};
  for (const Expected& expected : streams) {
    SCOPED_TRACE(expected.stream);
    size_t size = 0;
    FileBuffer bytes(DataManager::loadFile((HALL_ANIMATIONS + expected.stream + ".stream").c_str(), &size));
    ASSERT_TRUE(bytes);
    StreamData stream(reinterpret_cast<const uint8_t*>(bytes.get()), size, expected.stream);
    EXPECT_EQ(stream.version(), 4);
    ASSERT_EQ(stream.entryCount(), 1);
    StreamSequence main = stream.entry(0).main();
    EXPECT_STREQ(main.name(), expected.stream);
    EXPECT_EQ(main.frameCount(), expected.frames);
    ASSERT_EQ(main.eventCount(), 1);
    StreamEvent event = main.event(0);
    EXPECT_EQ(event.frame, expected.frame);
    // A played animation rests on its last frame without firing its events there.
    EXPECT_LT(event.frame, expected.frames - 1);
    std::string name;
    for (const CueEvent& known : kz8_cue_events())
      if (known.id == event.id) name = known.name;
    EXPECT_EQ(name, expected.event);
    for (int i = 0; i < main.frameCount(); ++i) EXPECT_FALSE(stream.rect(main.rectIndex(i)).empty()) << "frame " << i;
  }
  // The definitions show them.
  std::map<std::string, std::set<std::string>> shown;
  for (const auto& [object, graphic] : definitionElements("graphic")) shown[object].insert(attribute(graphic, "name"));
  EXPECT_TRUE(shown["door_archive"].count("door_archive_open"));
  EXPECT_TRUE(shown["clock_wall"].count("clock_hands"));
}

}  // namespace
