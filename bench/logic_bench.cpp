// The logic step of a full location: 64 live objects, each running a logic
// script of globals arithmetic and conditions, every other one then looping a
// 12-frame packed animation whose frame 0 carries a sound-cue event. The data
// (animation, object definitions, scripts) is made once by the data tool's own
// code into a temporary archive; the world runs on the tests' headless System.
// Reports logic steps per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "core/play_statistics.h"
#include "engine/game.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "kasm_assembler.h"
#include "support/services/process_services.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"
#include "tool.h"
#include "world/game_object.h"
#include "world/location.h"

namespace {

constexpr int OBJECTS = 64;
constexpr int FRAMES = 12;
const char* const LOCATION = "bench";

const char* const SCRIPT = R"(
.funct table
.script "noop"
.logic
    end
.script "think"
.logic
    inc $ticks
    if $ticks > 1000 and ($mood != 3 or $ticks >= 0) else @calm
    set $ticks = 0
    random $mood 4
calm:
    restart
)";

std::string s_root;  // the temporary data and user folders
kz8test::HeadlessSystem* s_system = nullptr;
// The process's services, kept for the whole run as a started engine keeps them.
kz8test::ProcessServices* s_services = nullptr;

void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  writeText(path, std::string(bytes.begin(), bytes.end()));
}

int tool(std::vector<std::string> args) {
  args.insert(args.begin(), "kz8-data");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return tool_main(static_cast<int>(argv.size()), argv.data());
}

// The data folder: one archive with the globals, the location, its objects,
// its script and the animation.
bool buildData(std::string* error) {
  char folder[] = "/tmp/kz8-logic-bench-XXXXXX";
  if (!mkdtemp(folder)) return false;
  s_root = std::string(folder) + "/";
  atexit([] { std::filesystem::remove_all(s_root); });
  const std::string stage = s_root + "stage/";
  const std::string work = s_root + "work/";

  std::string stream = "<stream version=\"4\">\n<entry>\n<main name=\"spin\">\n";
  for (int i = 0; i < FRAMES; ++i) {
    const std::string png = work + "f" + std::to_string(i) + ".png";
    writeText(work + "f" + std::to_string(i) + ".txt",
              "size 64 64\nrect " + std::to_string(i * 4) + " 8 16 40 c08040ff\n");
    if (tool({"image", work + "f" + std::to_string(i) + ".txt", png}) != 0) return false;
    stream += "<frame image=\"f" + std::to_string(i) + ".png\" origin=\"32,60\"/>\n";
  }
  stream += "<event frame=\"0\" id=\"5\"/>\n</main>\n</entry>\n</stream>\n";
  writeText(work + "spin.xml", stream);
  const std::string animations = stage + "graphics/1280x720/location/" + LOCATION + "/animation/";
  std::filesystem::create_directories(animations);
  if (tool({"anim", "stream", work + "spin.xml", animations + "spin.stream"}) != 0) return false;

  KasmResult script = kasm_assemble(SCRIPT, "bench.kasm");
  if (!script.ok) {
    *error = script.diagnostics;
    return false;
  }
  for (const std::string& path : {std::string("globals/compiled.kessa"), "locations/" + std::string(LOCATION) + "/compiled.kessa"}) {
    writeBytes(stage + path, script.kessa);
    writeBytes(stage + path + ".funct", script.funct);
    writeText(stage + path + ".funct.xml", script.functXml);
  }
  writeText(stage + "globals/globals.xml",
            "<globals><g name=\"result\" value=\"0\"/><g name=\"ticks\" value=\"0\"/>"
            "<g name=\"mood\" value=\"0\"/></globals>");
  writeText(stage + "globals/events.xml", "<events><event name=\"SFX_CHIME\" ID=\"5\"/></events>");
  writeText(stage + "globals/hints.xml", "<hints></hints>");
  // The game's first location change makes the interface, which needs its rings.
  for (const auto& [path, bytes] : kz8test::interfaceRingFiles("graphics/1280x720/")) writeText(stage + path, bytes);

  std::string description =
      "<location><sfx-group name=\"chimes\" type=\"sequential\"><sfx-group-item>a</sfx-group-item>"
      "<sfx-group-item>b</sfx-group-item></sfx-group>";
  for (int i = 0; i < OBJECTS; ++i) {
    const std::string name = "obj" + std::to_string(i);
    description += "<object>" + name + "</object>";
    description += "<sfx object=\"" + name + "\" event=\"SFX_CHIME\" direction=\"both\" channel=\"2\" volume=\"40\" "
                   "group=\"chimes\"/>";
    writeText(stage + "locations/" + LOCATION + "/" + name + ".xml",
              "<object-definition><graphic name=\"spin\"/><hotspot x=\"100\" y=\"100\" type=\"cogs\"/>"
              "<logic-script>think</logic-script></object-definition>");
  }
  writeText(stage + "locations/" + LOCATION + "/" + LOCATION + ".xml", description + "</location>");
  return tool({"pack", s_root + "general.kz8a", stage}) == 0;
}

uint32_t ticks() { return g_system->ticks(); }

// The services a Game reaches, then a game standing in the bench location with
// every other object looping the animation after its logic script's first run.
bool startWorld(std::string* error) {
  if (!buildData(error)) return false;
  setDataFolder(s_root);
  setUserDataFolder(s_root);
  DataManager::init();
  s_system = new kz8test::HeadlessSystem();
  s_system->install();
  g_configManager = new ConfigManager();
  g_screenEffects = new ScreenEffects();
  g_modeStack = new ModeStack();
  g_playStatistics = new PlayStatistics(ticks);
  g_resourceCaches = new ResourceCaches(1280, 720);
  s_services = new kz8test::ProcessServices();
  newGame(LOCATION, 0);
  g_game->update(0.0f);
  for (int i = 1; i < OBJECTS; i += 2) {
    GameObject* object = g_location->giveObject(i);
    object->pushAction(ACTION_LOOP_ANIMATION);
    object->addStringArg("spin");
  }
  // Two steps: the logic script hands over to the loop, which starts on frame 0
  // and moves on.
  for (int i = 0; i < 3; ++i) g_location->update(LOGIC_STEP_SECONDS);
  GameObject* looping = g_location->giveObject(1);
  if (g_location->objectCount() != OBJECTS || !looping->isCurrentAction(ACTION_LOOP_ANIMATION) || looping->m_frame == 0) {
    *error = "the objects do not loop their animation";
    return false;
  }
  return true;
}

void BM_LogicStepOf64Objects(benchmark::State& state) {
  static std::string s_error;
  static bool s_ready = startWorld(&s_error);
  if (!s_ready) {
    state.SkipWithError(("could not build the bench location: " + s_error).c_str());
    return;
  }
  for (auto _ : state) {
    g_location->update(LOGIC_STEP_SECONDS);
    ++g_game->m_logicFrames;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["objects"] = OBJECTS;
}
BENCHMARK(BM_LogicStepOf64Objects);

}  // namespace

BENCHMARK_MAIN();
