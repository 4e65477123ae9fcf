/*
 * Builds the world the interface tests run in and drives it frame by frame. Once per process,
 * sharedData uses the data tool to build the pictures, fonts and interface sounds in a temporary
 * folder and packs them into two archives; death-test children find that folder through an
 * environment variable. Each SetUp links those archives into the test's own data folder and
 * installs the platform. The test stages its globals, location, objects and texts under "stage/",
 * and start() packs them, creates the global services in a fixed order and runs a first frame.
 * TearDown deletes those globals again and resets each to null.
 */
#include "ui_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "core/text_table.h"
#include "engine/game.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "graphics/size_picker.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/location_functions.h"
#include "world/object_functions.h"
#include "world/player_history.h"

namespace kz8test {

// bytesOf turns each length into the byte count that RecordingAudioDriver::play compares against;
// steps of 0.05 s keep the counts apart, e.g. 0.10 s gives 4410 bytes and 0.20 s gives 8820.
const std::vector<std::pair<std::string, double>> UI_FIXTURE_SOUNDS = {
    {"UI_interact", 0.10}, {"UI_item_used_on_object", 0.15}, {"UI_floor_click", 0.20}, {"UI_menu_click", 0.25},
    {"UI_item_inventory_inspect", 0.30}, {"UI_item_combine_success", 0.35}, {"UI_item_combine_fail", 0.40},
    {"UI_item_inventory_drop", 0.45}, {"UI_item_inventory_pickup", 0.50}, {"UI_item_received", 0.55}};

// A failed run records a fatal failure and returns from this function only; callers keep going,
// which is why SetUp checks HasFatalFailure after sharedData.
void mustRun(const std::vector<std::string>& args) {
  CommandResult result = runTool(args);
  ASSERT_EQ(result.status, 0) << result.output;
}

namespace {

constexpr float WORLD_SCALE = 2.0f / 3.0f;  // 1280 render pixels for 1920 world units
// Used both in the sound descriptions given to the data tool and in bytesOf, so the built sounds
// and the expected byte counts agree.
constexpr int SOUND_RATE = 22050;

// The pictures every test shares: name, frames, width, height, colour. The
// pointer sprites are filled squares in colours of their own, so that a probe
// tells which one is drawn; all but "pointer" are centred.
struct Picture {
  // Relative to "graphics/graphics/1280x720/" in the shared folder; its last component also names
  // the frame recipes in "work/".
  const char* path;
  // One recipe, and one page of the animation, per frame.
  int frames;
  int width, height;
  const char* colour;
  // Passes "--centre" to the tool's "anim pages" command.
  bool centred;
};
// Each entry is built by buildPicture into an animation of its own; the 2560 x 720 background is
// twice the 1280-pixel screen width.
const Picture PICTURES[] = {
    {"ui/pointer", 1, 32, 32, "FF0000", false},
    {"ui/hand_w", 4, 48, 48, "00FF00", true},       {"ui/hand_e", 4, 48, 48, "00FF00", true},
    {"ui/hand_n", 4, 48, 48, "00FF00", true},       {"ui/hand_nw", 4, 48, 48, "00FF00", true},
    {"ui/hand_ne", 4, 48, 48, "00FF00", true},      {"ui/hand_s", 4, 48, 48, "00FF00", true},
    {"ui/hand_sw", 4, 48, 48, "00FF00", true},      {"ui/hand_se", 4, 48, 48, "00FF00", true},
    {"ui/hand_down", 4, 48, 48, "00FF00", true},    {"ui/hand_up", 4, 48, 48, "00FF00", true},
    {"ui/mouth", 4, 48, 48, "00FFFF", true},        {"ui/cogs", 6, 48, 48, "0000FF", true},
    {"ui/magnifying_glass", 4, 48, 48, "FF00FF", true}, {"ui/pickup", 4, 48, 48, "FF8000", true},
    {"ui/eye", 4, 48, 48, "8000FF", true},          {"ui/grab", 1, 48, 48, "FFFF00", true},
    {"ui/cross", 1, 32, 32, "FFFFFF", true},        {"ui/hotspot", 8, 48, 48, "2F8C8A", false},
    {"menu/button_back", 1, 64, 64, "808080", false},
    {"menu/button_tamsel_inventory", 4, 96, 96, "C08040", false},
    {"menu/button_zarin_inventory", 4, 96, 96, "4080C0", false},
    {"location/uitest/wide", 1, 2560, 720, "204060", false},
};

// Built files shared by the tests of one process. Death tests fork and their
// children end through exit, which runs static destructors: only the process
// that made the folder removes it.
struct SharedData {
  std::string path;
  // The process that made the folder; set to 0 when a child adopts its parent's folder, so its
  // destructor never removes it.
  pid_t owner = 0;
  // Set once this process has its archives, whether built or adopted.
  bool built = false;
  // mkdtemp rewrites the "XXXXXX" in place, so it needs a writable NUL-terminated buffer. If it
  // fails, path stays empty and the destructor removes nothing.
  SharedData() {
    std::string base = std::filesystem::temp_directory_path().string() + "/kz8ui-XXXXXX";
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back(0);
    // The trailing slash lets callers append file names directly.
    if (mkdtemp(buffer.data())) path = std::string(buffer.data()) + "/";
    owner = getpid();
  }
  // The error_code overload keeps a failed removal from throwing during exit.
  ~SharedData() {
    std::error_code ignored;
    if (getpid() == owner && !path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// A function-local static, so the folder is made only when the first test asks for it and is
// removed when the process exits.
SharedData& shared() {
  static SharedData data;
  return data;
}

// Renders each frame from a small recipe to a PNG, then runs one "anim pages" command that
// collects all the PNGs into the picture's output path. For example, "ui/hand_w" with 4 frames
// writes hand_w0 to hand_w3 in "work/".
void buildPicture(const std::string& root, const Picture& picture) {
  const std::string work = root + "work/";
  // Only the file name is kept, so the recipes of all pictures share "work/" and each picture's
  // last name has to be unique across PICTURES.
  const std::string name = std::filesystem::path(picture.path).filename().string();
  std::vector<std::string> args = {"anim", "pages"};
  if (picture.centred) args.push_back("--centre");
  args.push_back(root + "graphics/graphics/1280x720/" + picture.path);
  for (int f = 0; f < picture.frames; ++f) {
    const std::string recipe = work + name + std::to_string(f);
    // Frames differ by a stripe, so each frame is a picture of its own.
    writeFile(recipe + ".recipe", "size " + std::to_string(picture.width) + " " + std::to_string(picture.height) +
                                      "\nfill " + picture.colour + "\nrect 0 " + std::to_string(f) + " 2 1 000000\n");
    mustRun({"image", recipe + ".recipe", recipe + ".png"});
    args.push_back(recipe + ".png");
  }
  // The output path sits just before the frame PNGs: with "--centre" and 4 frames, args has 8
  // entries and index 3 is the output; without it, 7 entries and index 2.
  std::filesystem::create_directories(std::filesystem::path(args[args.size() - picture.frames - 1]).parent_path());
  mustRun(args);
}

// Carries the parent's folder, trailing slash included, to the processes its death tests start.
constexpr const char* SHARED_DATA_VARIABLE = "KZ8_UI_FIXTURE_DATA";

// Pictures, the fonts and the interface sounds, once per process; the
// processes of death tests (which run the program again) use the parent's.
const std::string& sharedData() {
  SharedData& data = shared();
  if (data.built) return data.path;
  // A child inherits the variable that the parent set at the end of its own build, so it reuses
  // the parent's files instead of building them again.
  if (const char* parent = getenv(SHARED_DATA_VARIABLE)) {
    // The archive is written last in the build, so its presence shows the parent's build got that
    // far; without it this process builds its own.
    if (std::filesystem::exists(std::string(parent) + "graphics.kz8a")) {
      std::error_code ignored;
      // Drops the empty folder this process's SharedData constructor made, before adopting the
      // parent's.
      std::filesystem::remove_all(data.path, ignored);
      data.path = parent;
      data.owner = 0;  // not this process's to remove
      data.built = true;
      return data.path;
    }
  }
  // A reference to data.path, so everything below writes into the folder made by the constructor.
  const std::string& root = data.path;
  std::filesystem::create_directories(root + "work");
  for (const Picture& picture : PICTURES) buildPicture(root, picture);
  std::filesystem::create_directories(root + "graphics/graphics/common/fonts");
  // Every font slot's files (the menus' buttons draw their labels too).
  for (int id = 0; id < NUM_FONTS; ++id) {
    const std::string font = root + "graphics/graphics/common/fonts/" + FontManager::fileName(id);
    if (!std::filesystem::exists(font + ".xml"))
      mustRun({"font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "24", font});
  }
  std::filesystem::create_directories(root + "sfx/audio/sfx");
  // Each description holds one tone of the listed length at SOUND_RATE, so the decoded length
  // matches bytesOf for that name.
  for (const auto& [name, seconds] : UI_FIXTURE_SOUNDS) {
    std::ostringstream description;
    description << "format rate=" << SOUND_RATE << " length=" << seconds << "\ntone at=0 dur=" << seconds
                << " freq=440 amp=0.3\n";
    writeFile(root + "work/" + name + ".sound", description.str());
    mustRun({"ogg", root + "work/" + name + ".sound", root + "sfx/audio/sfx/" + name + ".ogg"});
  }
  // Each archive is packed from its own tree ("graphics", "sfx"); the "work" files stay outside
  // both.
  packArchive(root + "graphics.kz8a", root + "graphics");
  packArchive(root + "sfx.kz8a", root + "sfx");
  // The last argument 1 overwrites any earlier value; only after this point do started children
  // see the finished folder.
  setenv(SHARED_DATA_VARIABLE, root.c_str(), 1);
  data.built = true;
  return root;
}

// Rounds the length to the nearest whole sample, then counts 2 bytes per sample: 0.10 s gives
// 2205.5, truncated to 2205, which gives 4410.
int bytesOf(double seconds) { return static_cast<int>(seconds * SOUND_RATE + 0.5) * 2; }

// The globals script start() uses when a test sets none; each script only sets $fallback, so a
// test can see which fallback ran.
const char* const DEFAULT_GLOBALS_SCRIPT =
    ".funct table\n"
    ".script \"default-interact-script-missing-tamsel\"\n.scene\n    set $fallback = 1\n    end\n"
    ".script \"default-interact-script-missing-zarin\"\n.scene\n    set $fallback = 1\n    end\n"
    ".script \"default-carry-fail-tamsel\"\n.scene\n    set $fallback = 2\n    end\n"
    ".script \"default-carry-fail-zarin\"\n.scene\n    set $fallback = 2\n    end\n"
    ".script \"default-lift-fail-tamsel\"\n.scene\n    set $fallback = 3\n    end\n"
    ".script \"default-lift-fail-zarin\"\n.scene\n    set $fallback = 3\n    end\n";

}  // namespace

// Every play is recorded, and sounds not in UI_FIXTURE_SOUNDS get an empty name. The call then
// goes on to the OpenAL driver, whose result is returned, so playing works as usual.
bool RecordingAudioDriver::play(int channel, const int16_t* samples, int byteCount, int rate, int channels,
                                int reserved, float gain, bool loop) {
  PlayedSound sound;
  sound.channel = channel;
  sound.gain = gain;
  for (const auto& [name, seconds] : UI_FIXTURE_SOUNDS)
    if (byteCount == bytesOf(seconds)) sound.name = name;
  played.push_back(sound);
  return AudioDriver_OpenAL::play(channel, samples, byteCount, rate, channels, reserved, gain, loop);
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

void UiTest::SetUp() {
  // The audio driver runs threads of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // sharedData may fail inside mustRun without ending SetUp, so the check below stops the test
  // before it links missing archives.
  const std::string& root = sharedData();
  ASSERT_FALSE(HasFatalFailure());
  // Symbolic links let each test's data folder see the shared archives without copying them;
  // general.kz8a is packed per test in start().
  std::filesystem::create_symlink(root + "graphics.kz8a", m_data.file("graphics.kz8a"));
  std::filesystem::create_symlink(root + "sfx.kz8a", m_data.file("sfx.kz8a"));
  setGraphicsScale(WORLD_SCALE, WORLD_SCALE);
  setGraphicsOffset(0.0f, 0.0f);
  // makePlatform is virtual so a drawn-for-real fixture can supply a window; dynamic_cast then
  // gives null, and every use of m_system here is guarded by that.
  m_platform = makePlatform();
  ASSERT_NE(m_platform, nullptr);
  m_system = dynamic_cast<HeadlessSystem*>(m_platform);
  g_system = m_platform;
  // The platform's clock has run a while when a game starts.
  if (m_system) m_system->setTicks(10000);
  // Each test gets fresh user and data folders from its own TempDirs.
  setUserDataFolder(m_user.path());
  setDataFolder(m_data.path());
}

void UiTest::TearDown() {
  // TearDown also runs when start() never ran; deleting a null pointer does nothing. Each global
  // goes back to null so the next test's start() begins from none.
  delete g_game;
  g_game = nullptr;
  // The process services go after the game and before the audio manager they were made after.
  m_process.reset();
  delete g_sceneManager;
  g_sceneManager = nullptr;
  delete g_playerHistory;
  g_playerHistory = nullptr;
  delete g_audioManager;
  g_audioManager = nullptr;
  FontManager::unloadAll();
  delete g_resourceCaches;
  g_resourceCaches = nullptr;
  delete g_modeStack;
  g_modeStack = nullptr;
  delete g_screenEffects;
  g_screenEffects = nullptr;
  delete g_configManager;
  g_configManager = nullptr;
  TextTable::unload();
  // The data manager shuts down before the data folder goes back to "./", so it is never left
  // pointing at a removed TempDir.
  DataManager::shutdown();
  setDataFolder("./");
  // g_system is cleared before the platform it points to is deleted.
  g_system = nullptr;
  delete m_platform;
  m_platform = nullptr;
  m_system = nullptr;
  // Scale goes back to 1 while the offset stays at the 0 set in SetUp.
  setGraphicsScale(1.0f, 1.0f);
}

// The default platform; the test owns it and TearDown deletes it.
System* UiTest::makePlatform() { return new HeadlessSystem(); }

void UiTest::addGlobals(const std::string& extraNames) {
  // The space after "step" keeps the first extra name apart; an empty extraNames adds nothing.
  std::istringstream names("result scene_count look_count click_count tamsel_idle_counter zarin_idle_counter "
                           "fallback step " + extraNames);
  std::string xml = "<globals>";
  // Stream extraction splits on whitespace: "door key" adds two globals, door and key, each with
  // value 0.
  for (std::string name; names >> name;) xml += "<global name=\"" + name + "\" value=\"0\"/>";
  addFile("globals/globals.xml", xml + "</globals>");
  // Tells start() not to write the default globals over this file.
  m_hasGlobals = true;
}

// Each call assembles into a new stem (s1, s2, ...) numbered across the whole process, so no two
// compilations share output folders. It then copies the compiled script and its two ".funct"
// companions into the staged path.
static void assemble(const std::string& work, const std::string& stage, const std::string& path,
                     const std::string& kasm) {
  static int s_count = 0;
  const std::string stem = work + "s" + std::to_string(++s_count);
  writeFile(stem + ".kasm", kasm);
  CommandResult result = runTool({"script", "-o", stem, stem + ".kasm"});
  // A failure returns from assemble only, leaving nothing copied for this script.
  ASSERT_EQ(result.status, 0) << result.output;
  // The empty suffix copies "compiled.kessa" itself.
  for (const char* suffix : {"", ".funct", ".funct.xml"})
    writeFile(stage + path + suffix, readFile(stem + "/compiled.kessa" + suffix));
}

void UiTest::setGlobalsScript(const std::string& kasm) {
  assemble(m_data.file("work/"), m_data.file("stage/"), "globals/compiled.kessa", kasm);
  m_hasGlobalsScript = true;
}

// The location's kasm gets the same ".funct table" header that the default globals script writes
// itself.
void UiTest::setLocation(const std::string& elements, const std::string& kasm) {
  addFile(std::string("locations/") + UI_LOCATION + "/" + UI_LOCATION + ".xml",
          "<location>" + elements + "</location>");
  assemble(m_data.file("work/"), m_data.file("stage/"), std::string("locations/") + UI_LOCATION + "/compiled.kessa",
           ".funct table\n" + kasm);
}

void UiTest::addObject(const std::string& name, const std::string& elements) {
  addFile(std::string("locations/") + UI_LOCATION + "/" + name + ".xml",
          "<object-definition>" + elements + "</object-definition>");
}

// For example, points {{0,0},{10,5}} give <polygon name="n"><node x="0" y="0"/><node x="10"
// y="5"/></polygon>.
void UiTest::addPolygon(const std::string& name, const std::vector<std::pair<int, int>>& points) {
  std::string xml = "<polygon name=\"" + name + "\">";
  for (const auto& [x, y] : points) xml += "<node x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>";
  addFile(std::string("locations/") + UI_LOCATION + "/" + name + ".xml", xml + "</polygon>");
}

// Everything under "stage/" is packed into general.kz8a by start(), so files added after start()
// are not seen by the game.
void UiTest::addFile(const std::string& path, const std::string& text) {
  writeFile(m_data.file("stage/" + path), text);
}

// The data tool converts the TSV into the staged "english.txa"; start() loads it only if that file
// exists.
void UiTest::setTexts(const std::string& tsv) {
  writeFile(m_data.file("work/english.tsv"), tsv);
  std::filesystem::create_directories(m_data.file("stage/languages"));
  CommandResult result = runTool({"text", m_data.file("work/english.tsv"), m_data.file("stage/languages/english.txa")});
  ASSERT_EQ(result.status, 0) << result.output;
}

namespace {
// 1270 is 10 pixels inside the 1280-wide screen's right edge, and 360 is half of its 720 height.
constexpr int PARKED_POINTER_X = 1270, PARKED_POINTER_Y = 360;
}  // namespace

// The order counts: defaults are staged before packing, and packing comes before DataManager::init
// reads the archives. The mode stack gets the game mode, and the audio manager with the recording
// driver is made before ProcessServices. Script functions are installed before the Game exists.
void UiTest::start() {
  if (!m_hasGlobals) addGlobals();
  if (!m_hasGlobalsScript) setGlobalsScript(DEFAULT_GLOBALS_SCRIPT);
  // The process's hints are read at start-up: a game without any has an empty list.
  if (!fileExists(m_data.file("stage/globals/hints.xml"))) addFile("globals/hints.xml", "<hints></hints>");
  packArchive(m_data.file("general.kz8a"), m_data.file("stage"));
  DataManager::init();
  g_configManager = new ConfigManager();
  g_screenEffects = new ScreenEffects();
  g_modeStack = new ModeStack();
  g_modeStack->push(MODE_GAME);
  g_resourceCaches = new ResourceCaches(1280, 720);
  FontManager::init();
  SizePicker::initForLogicalSize(1280, 720);
  // Texts load only when setTexts or addFile staged them.
  if (DataManager::fileExists("languages/english.txa")) TextTable::load("english");
  m_driver = new RecordingAudioDriver();
  g_audioManager = new AudioManager(m_driver, nullptr, nullptr);
  g_sceneManager = new SceneManager();
  g_playerHistory = new PlayerHistoryManager();
  m_process = std::make_unique<ProcessServices>();

  kz8_install_scene_functions();
  kz8_install_object_functions();
  kz8_install_location_functions();
  kz8_install_ui_script_functions();
  kz8_install_inventory_functions();
  kz8_install_ui_tutorial();
  // Starts the logic step from zero, so the first frames do not depend on an earlier test.
  kz8_set_logic_accumulator(0.0f);

  g_game = new Game(g_system);
  g_game->setLocation(UI_LOCATION);
  m_started = true;
  // The pointer starts at the right edge, away from the top band (which opens
  // the system menu) and from the tests' hotspots.
  if (m_system) m_system->queueMouseMove(PARKED_POINTER_X, PARKED_POINTER_Y);
  // A zero-length frame reads the queued pointer move and enters the location through the update,
  // which makes the interface that g_ui then holds.
  frame(0);
  ASSERT_NE(g_ui, nullptr);
  // Drops sounds played while the location was entered, so tests see only the sounds they cause.
  m_driver->played.clear();
}

// ---------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------

void UiTest::frame(uint32_t ms) {
  // Only the headless clock is moved here; a real window keeps its own clock.
  if (m_system) m_system->advanceTicks(ms);
  g_system->pollEvents();
  // 16 ms gives dt = 0.016 s for both update and render.
  float dt = static_cast<float>(ms) / 1000.0f;
  g_game->update(dt);
  g_system->beginFrame();
  g_system->clear(Colour{0, 0, 0, 0});
  g_game->render(dt);
}

void UiTest::frames(int n, uint32_t ms) {
  for (int i = 0; i < n; ++i) frame(ms);
}

// moveTo, press and release use m_system directly, so they need the headless platform.
void UiTest::moveTo(int x, int y) {
  m_system->queueMouseMove(x, y);
  frame();
}

void UiTest::press(int x, int y, bool right) {
  // Only queued: the press takes effect in the next frame's pollEvents.
  m_system->queueInput({x, y, right ? INPUT_RIGHT_DOWN : INPUT_LEFT_DOWN, 0});
}

void UiTest::release(int x, int y, bool right) {
  m_system->queueInput({x, y, right ? INPUT_RIGHT_UP : INPUT_LEFT_UP, 0});
}

// The press frame and one more frame share the hold time; the release comes
// in the frame after.
void UiTest::click(int x, int y, uint32_t holdMs, bool right) {
  // With the default 100 ms, the press frame and the next each take 50 ms, and the release comes
  // in a 16 ms frame; 15 ms splits into 7 and 8.
  press(x, y, right);
  frame(holdMs / 2);
  frame(holdMs - holdMs / 2);
  release(x, y, right);
  frame();
}

// The cast truncates toward zero, so a world x of 601 at 2/3 scale (400.67) gives 400.
int UiTest::sx(float worldX) { return static_cast<int>(kz8_world_to_screen_x(worldX)); }
int UiTest::sy(float worldY) { return static_cast<int>(kz8_world_to_screen_y(worldY)); }

// Looks the name up in the current location; a miss is recorded with the name as a non-fatal
// failure.
GameObject& UiTest::object(const std::string& name) {
  GameObject* found = g_location->findObject(name.c_str());
  EXPECT_NE(found, nullptr) << name;
  return *found;
}

// Returns the index of the first object in the location's list with that name; with no match it
// records a failure and returns -1.
int UiTest::slotOf(const std::string& name) {
  for (uint32_t i = 0; i < g_location->objectCount(); ++i)
    if (g_location->giveObject(static_cast<int>(i))->m_name == name) return static_cast<int>(i);
  ADD_FAILURE() << "no object " << name;
  return -1;
}

// Reads the live value from the global variables, so it reflects scripts that ran in earlier
// frames.
int UiTest::global(const char* name) const { return g_globalVars->getGVar(name); }

std::vector<std::string> UiTest::scenes() const {
  std::vector<std::string> names;
  for (int i = 0; i < g_sceneManager->runnerCount(); ++i) {
    SceneRunner& runner = g_sceneManager->runner(i);
    // The frame at m_sceneScriptLevel names the scene, even when deeper frames are running calls
    // made from it.
    const ScriptContext& top = runner.m_frames[runner.m_sceneScriptLevel];
    names.push_back((top.global ? "G:" : "L:") + top.name);
  }
  return names;
}

// Returns a copy and clears the record, so the next call sees only sounds played after this one.
std::vector<PlayedSound> UiTest::takeSounds() {
  std::vector<PlayedSound> sounds = m_driver->played;
  m_driver->played.clear();
  return sounds;
}

}  // namespace kz8test
