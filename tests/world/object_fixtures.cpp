/*
 * Builds the on-disk world that object tests run in. A temporary folder, one per process, holds
 * assembled scripts and animation streams, which are made by running the command-line tools.
 * ObjectWorld writes data files under a "stage" folder. Its start() packs that folder into
 * general.kz8a, points the data folders at it, creates the engine's globals and loads the test
 * location. Everything a test adds must therefore come before start(). SceneRun swaps its own
 * scene manager into the global for the run of one scene and puts the previous one back when it is
 * destroyed.
 */
#include "object_fixtures.h"

#include <unistd.h>

#include <filesystem>
#include <map>

#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "engine/game.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "world/cue_manager.h"
#include "world/location.h"
#include "world/object_functions.h"

namespace kz8test {

namespace {

using kz8test::CommandResult;
using kz8test::runTool;
using kz8test::writeFile;

// Declares five globals, each starting at zero; tests read them back through global().
const char* const GLOBALS_XML =
    "<globals><global name=\"ticks\" value=\"0\"/><global name=\"gticks\" value=\"0\"/>"
    "<global name=\"inits\" value=\"0\"/><global name=\"flag\" value=\"0\"/>"
    "<global name=\"other\" value=\"0\"/></globals>";

// Sound events by name with their numeric IDs.
const char* const EVENTS_XML =
    "<events><event name=\"SFX_A\" ID=\"3\"/><event name=\"SFX_B\" ID=\"4\"/>"
    "<event name=\"SFX_C\" ID=\"5\"/><event name=\"SFX_D\" ID=\"6\"/></events>";

// A script named "nothing" that ends at once; the constructor assembles it for both the globals
// and the location, so a world has scripts even when a test sets none.
const char* const DEFAULT_SCRIPT = ".script \"nothing\"\n    end\n";

// Built files shared by the tests of one process. Death tests fork and their
// children end through exit, which runs static destructors: only the process
// that made the folder removes it.
struct BuildFolder {
  // Ends in "/" once made; stays empty if mkdtemp fails.
  std::string path;
  // The pid of the process that made the folder.
  pid_t owner = 0;
  BuildFolder() {
    std::string base = std::filesystem::temp_directory_path().string() + "/kz8test-XXXXXX";
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable, NUL-terminated copy rather
    // than the string's own buffer.
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data())) path = std::string(buffer.data()) + "/";
    owner = getpid();
  }
  ~BuildFolder() {
    std::error_code ignored;
    // The error_code overload keeps removal failures from throwing out of a destructor.
    if (getpid() == owner && !path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

BuildFolder& buildFolder() {
  // Made on first use and shared by every assemble and buildStream call in the process.
  static BuildFolder folder;
  return folder;
}

void assemble(const std::string& kasm, const std::string& outDir) {
  // Numbers each source file, e.g. script1.kasm, script2.kasm, so two assemblies in one process
  // never write to the same file.
  static int s_count = 0;
  std::string source = buildFolder().path + "script" + std::to_string(++s_count) + ".kasm";
  writeFile(source, kasm);
  CommandResult result = runTool({"script", "-o", outDir, source});
  // On failure the tool's output goes into the test message and the function returns without
  // anything further.
  ASSERT_EQ(result.status, 0) << result.output;
}

}  // namespace

std::vector<FrameRect> plainFrames(int n) {
  std::vector<FrameRect> frames;
  // Frame i sits at (i, 2i) and is (10 + i) by 10; for n = 3 the widths are 10, 11 and 12.
  for (int i = 0; i < n; ++i) frames.push_back({i, 2 * i, 10 + i, 10});
  return frames;
}

void queue(GameObject& object, int kind, std::vector<int> ints, std::vector<std::string> strings) {
  object.pushAction(kind);
  for (int v : ints) object.addIntArg(v);
  for (const std::string& s : strings) object.addStringArg(s.c_str());
}

std::string buildStream(const std::string& name, const std::vector<FrameRect>& frames,
                        const std::vector<FrameEvent>& events) {
  // Keyed by name only: a second call with a name already built returns the first stream and
  // ignores its frames and events, so each distinct stream needs its own name.
  static std::map<std::string, std::string> s_built;
  auto found = s_built.find(name);
  if (found != s_built.end()) return found->second;

  std::string dir = buildFolder().path + "stream-" + name + "/";
  std::string description = "<stream version=\"4\">\n<entry>\n<main name=\"" + name + "\">\n";
  for (size_t i = 0; i < frames.size(); ++i) {
    const FrameRect& f = frames[i];
    std::string png = dir + "f" + std::to_string(i) + ".png";
    std::string recipe = dir + "f" + std::to_string(i) + ".txt";
    // The image is sized to reach the rectangle's far corner. Frame 2 of plainFrames gives "size
    // 14 14" and "rect 2 4 12 10".
    writeFile(recipe, "size " + std::to_string(f.x + f.w) + " " + std::to_string(f.y + f.h) + "\nrect " +
                          std::to_string(f.x) + " " + std::to_string(f.y) + " " + std::to_string(f.w) + " " +
                          std::to_string(f.h) + " ff0000ff\n");
    CommandResult image = runTool({"image", recipe, png});
    EXPECT_EQ(image.status, 0) << image.output;
    description += "<frame image=\"f" + std::to_string(i) + ".png\" origin=\"0,0\"/>\n";
  }
  for (const FrameEvent& e : events)
    description += "<event frame=\"" + std::to_string(e.frame) + "\" id=\"" + std::to_string(e.id) + "\"/>\n";
  description += "</main>\n</entry>\n</stream>\n";
  writeFile(dir + "description.xml", description);
  std::string out = dir + name + ".stream";
  // A failed build is reported but its path is still cached and returned.
  CommandResult result = runTool({"anim", "stream", dir + "description.xml", out});
  EXPECT_EQ(result.status, 0) << result.output;
  s_built[name] = out;
  return out;
}

// ---------------------------------------------------------------------------
// ObjectWorld
// ---------------------------------------------------------------------------

ObjectWorld::ObjectWorld() {
  add("globals/globals.xml", GLOBALS_XML);
  add("globals/events.xml", EVENTS_XML);
  add("globals/hints.xml", "<hints></hints>");  // read by the engine's services at start
  setGlobalsScript(DEFAULT_SCRIPT);
  setLocationScript(DEFAULT_SCRIPT);
}

ObjectWorld::~ObjectWorld() {
  // Engine globals exist only after start(). The game is deleted first, then the services and the
  // remaining globals, and the headless system last.
  if (m_started) {
    delete g_game;
    g_game = nullptr;
    m_services.reset();
    delete g_modeStack;
    g_modeStack = nullptr;
    delete g_screenEffects;
    g_screenEffects = nullptr;
    delete g_resourceCaches;
    g_resourceCaches = nullptr;
    delete g_configManager;
    g_configManager = nullptr;
    m_system.reset();
  }
  // Runs even without start(), so cue events, the data manager and both data folders are always
  // reset for the next test.
  kz8_reset_cue_events();
  DataManager::shutdown();
  setDataFolder("./");
  setUserDataFolder("./");
}

void ObjectWorld::add(const std::string& path, const std::string& text) {
  // Every path is relative to the stage folder, which start() packs; files added afterwards are
  // not in that archive.
  writeFile(m_dir.file("stage/" + path), text);
}

void ObjectWorld::addDefinition(const std::string& object, const std::string& body) {
  add(std::string("locations/") + LOCATION + "/" + object + ".xml",
      "<?xml version=\"1.0\" ?>\n<object-definition>\n" + body + "\n</object-definition>\n");
}

void ObjectWorld::addPolygon(const std::string& name, const std::vector<std::pair<int, int>>& points) {
  std::string text = "<polygon>\n";
  for (const auto& [x, y] : points)
    text += "  <node x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>\n";
  add(std::string("locations/") + LOCATION + "/" + name + ".xml", text + "</polygon>\n");
}

void ObjectWorld::setLocationScript(const std::string& kasm) {
  assemble(kasm, m_dir.file(std::string("stage/locations/") + LOCATION));
}

void ObjectWorld::setGlobalsScript(const std::string& kasm) { assemble(kasm, m_dir.file("stage/globals")); }

void ObjectWorld::addAnimation(const std::string& name, const std::string& streamPath) {
  std::string target = m_dir.file(std::string("stage/graphics/1280x720/location/") + LOCATION + "/animation/" +
                                  name + ".stream");
  writeFile(target, kz8test::readFile(streamPath));
}

void ObjectWorld::start(const std::string& descriptionBody) {
  add(std::string("locations/") + LOCATION + "/" + LOCATION + ".xml",
      "<?xml version=\"1.0\" ?>\n<location>\n" + descriptionBody + "\n</location>\n");
  // A game's first location change makes the interface, which needs its rings.
  for (const auto& [path, bytes] : kz8test::interfaceRingFiles("graphics/1280x720/")) add(path, bytes);
  // The archive is packed, and the data folders are pointed at it, before DataManager::init reads
  // it.
  kz8test::packArchive(m_dir.file("general.kz8a"), m_dir.file("stage"));
  setDataFolder(m_dir.path());
  setUserDataFolder(m_dir.path());
  DataManager::init();
  kz8_reset_cue_events();

  // Set before the globals are made, so the destructor deletes whatever start() goes on to create.
  m_started = true;
  m_system = std::make_unique<kz8test::HeadlessSystem>();
  m_system->install();
  g_configManager = new ConfigManager();
  g_resourceCaches = new ResourceCaches(1280, 720);
  g_screenEffects = new ScreenEffects();
  // A game's frame asks the mode stack whether a step handed over to another mode.
  g_modeStack = new ModeStack();
  m_services = std::make_unique<kz8test::ProcessServices>();
  g_game = new Game(g_system);
  // Loads the location whose description was written at the top of start().
  g_location->load(LOCATION, false);
}

void ObjectWorld::startWithObjects(const std::vector<std::string>& objects, const std::string& more) {
  std::string body;
  for (const std::string& name : objects) body += "<object>" + name + "</object>\n";
  start(body + more);
}

Mega& ObjectWorld::object(const std::string& name) {
  GameObject* object = g_location->findObject(name.c_str());
  EXPECT_NE(object, nullptr) << name;
  // Found objects are treated as Mega.
  return *static_cast<Mega*>(object);
}

Mega& ObjectWorld::setUpSlot(int slot, const std::string& name) {
  Mega& mega = g_location->slot(slot);
  // Cleared before setup so the slot keeps nothing from an earlier occupant.
  mega.reset();
  mega.setup(name.c_str(), LOCATION);
  return mega;
}

void ObjectWorld::step(int n) {
  for (int i = 0; i < n; ++i) {
    // Each step advances the location by one fixed logic step and counts one logic frame on the
    // game, as a game frame does.
    g_location->update(LOGIC_STEP_SECONDS);
    ++g_game->m_logicFrames;
  }
}

int ObjectWorld::global(const char* name) const { return g_globalVars->getGVar(name); }

// ---------------------------------------------------------------------------
// SceneRun
// ---------------------------------------------------------------------------

SceneRun::SceneRun(const char* scene) : m_previous(g_sceneManager) {
  // Installs the object functions before the scene is added.
  kz8_install_object_functions();
  // The previous manager is restored in the destructor, so nested runs must end in reverse order
  // of creation.
  g_sceneManager = &m_scenes;
  EXPECT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript(scene), false)) << scene;
}

SceneRun::~SceneRun() { g_sceneManager = m_previous; }

void SceneRun::step() { g_sceneManager->update(LOGIC_STEP_SECONDS); }

bool SceneRun::holds(const char* name) const {
  // Looks only at the first runner; false when no runner is left.
  return g_sceneManager->runnerCount() > 0 && g_sceneManager->runner(0).holdsObject(name);
}

}  // namespace kz8test
