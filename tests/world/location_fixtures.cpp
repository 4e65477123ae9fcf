/*
 * Builds the world the game and location tests run in. Each add call writes a file into m_data:
 * kasm is assembled and PNG pictures are converted by running the data tool in a scratch folder,
 * and shadow maps are packed here with zlib. mount() then mounts that data and makes the process
 * services. SetUp installs a System and creates the engine's global services, and TearDown deletes
 * and nulls every global a test may have set, world objects first and the System last. A test adds
 * its files, calls mount() once, then startGame() and enter(); LocationDrawTest uses an SDL GL
 * window in place of the headless System and reads its pixels back.
 */
#include "location_fixtures.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "core/config_manager.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "core/play_statistics.h"
#include "engine/game.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "world/cue_manager.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/player_history.h"
#include "world/pushed_megas.h"
#include "world/shadow_map.h"

namespace kz8test {

namespace {

// The clock handed to PlayStatistics; it asks whichever System g_system points to when it is
// called, headless or GL.
uint32_t headlessTicks() { return g_system->ticks(); }

std::string readAll(const std::string& path) { return kz8test::readFile(path); }

}  // namespace

// ---------------------------------------------------------------------------
// WorldTest
// ---------------------------------------------------------------------------

void WorldTest::SetUp() {
  // The System comes first, then the services at the headless render size 1280 x 720, which
  // decides the graphics folder pictures are written below.
  m_system = new kz8test::HeadlessSystem();
  m_system->install();
  setUpServices(1280, 720);
}

void WorldTest::setUpServices(int renderWidth, int renderHeight) {
  setUserDataFolder(m_user.path());
  g_configManager = new ConfigManager();
  g_screenEffects = new ScreenEffects();
  g_modeStack = new ModeStack();
  g_playStatistics = new PlayStatistics(headlessTicks);
  g_resourceCaches = new ResourceCaches(renderWidth, renderHeight);
  // Taken from the cache, so addPicture, addFrameList and addShadowMap write below the folder of
  // the render size the cache was made for.
  m_graphics = g_resourceCaches->folder();
  // Every data set gets an empty hints list, so the hints always have a file to read.
  addFile("globals/hints.xml", "<hints></hints>");
  // Cue events and the logic accumulator are process-wide, so each test starts them from nothing.
  kz8_reset_cue_events();
  kz8_set_logic_accumulator(0.0f);
}

void WorldTest::TearDown() {
  // World objects go before the services they use: the game, then a location or globals a test
  // made on its own. Each pointer is nulled so the next test's deletes find nothing left over.
  delete g_game;
  g_game = nullptr;
  // A location or globals made by a test without a game.
  delete g_location;
  g_location = nullptr;
  delete g_globalVars;
  g_globalVars = nullptr;
  m_services.reset();
  // The engine's world-layer services a test made.
  delete g_sceneManager;
  g_sceneManager = nullptr;
  delete g_pushedMegas;
  g_pushedMegas = nullptr;
  delete g_hints;
  g_hints = nullptr;
  delete g_playerHistory;
  g_playerHistory = nullptr;
  kz8_reset_cue_events();
  // The caches, statistics, mode stack, fader and settings go in the reverse of the order
  // setUpServices made them, and the System goes last.
  delete g_resourceCaches;
  g_resourceCaches = nullptr;
  delete g_playStatistics;
  g_playStatistics = nullptr;
  delete g_modeStack;
  g_modeStack = nullptr;
  delete g_screenEffects;
  g_screenEffects = nullptr;
  delete g_configManager;
  g_configManager = nullptr;
  delete m_system;
  m_system = nullptr;
}

void WorldTest::addGlobals(const std::string& extraNames) {
  // The fixture names and the extra ones are split on whitespace. extraNames "a b" gives one
  // element each for result, steps, ticks, terminated, started, current_player, a and b, all with
  // value 0.
  std::istringstream names(std::string(FIXTURE_GLOBALS) + " " + extraNames);
  std::string xml = "<globals>";
  for (std::string name; names >> name;) xml += "<global name=\"" + name + "\" value=\"0\"/>";
  m_data.add("globals/globals.xml", xml + "</globals>");
}

void WorldTest::addGlobalsScript(const std::string& kasm) { addScript("globals/compiled.kessa", kasm); }

void WorldTest::addEvents(const std::vector<std::pair<std::string, int>>& events) {
  std::string xml = "<events>";
  for (const auto& [name, id] : events) xml += "<event name=\"" + name + "\" ID=\"" + std::to_string(id) + "\"/>";
  m_data.add("globals/events.xml", xml + "</events>");
}

void WorldTest::addLocation(const std::string& name, const std::string& elements, const std::string& kasm) {
  m_data.add("locations/" + name + "/" + name + ".xml", "<location>" + elements + "</location>");
  addScript("locations/" + name + "/compiled.kessa", kasm);
}

void WorldTest::addObject(const std::string& location, const std::string& name, const std::string& elements) {
  m_data.add("locations/" + location + "/" + name + ".xml", "<object-definition>" + elements + "</object-definition>");
}

void WorldTest::addScript(const std::string& path, const std::string& kasm) {
  // The counter is shared by every test in the process, so each assembly gets a fresh stem (s1,
  // s2, ...) and never reads an earlier call's output.
  static int s_count = 0;
  const std::string stem = m_scripts.file("s" + std::to_string(++s_count));
  kz8test::writeFile(stem + ".kasm", kasm);
  kz8test::CommandResult result = kz8test::runTool({"script", "-o", stem, stem + ".kasm"});
  // A failed assembly fails the test with the tool's output and returns before any file is added.
  ASSERT_EQ(result.status, 0) << result.output;
  // The tool writes its three outputs into the stem folder; they are stored under path, path.funct
  // and path.funct.xml.
  m_data.add(path, readAll(stem + "/compiled.kessa"));
  m_data.add(path + ".funct", readAll(stem + "/compiled.kessa.funct"));
  m_data.add(path + ".funct.xml", readAll(stem + "/compiled.kessa.funct.xml"));
}

void WorldTest::addPicture(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  static int s_count = 0;
  const std::string stem = m_scripts.file("picture" + std::to_string(++s_count));
  writeFile(stem + ".png", makePng(width, height, 4, rgba));
  CommandResult result = runTool({"texture", stem + ".png", stem + ".tex"});
  ASSERT_EQ(result.status, 0) << result.output;
  m_data.add(m_graphics + path + ".tex", readAll(stem + ".tex"));
}

void WorldTest::addPicture(const std::string& path, int width, int height, Colour colour) {
  std::vector<uint8_t> rgba;
  rgba.reserve(static_cast<size_t>(width) * height * 4);
  // One RGBA quadruple per pixel: a 2 x 1 picture of Colour{1, 2, 3, 255} gives 1 2 3 255 1 2 3
  // 255.
  for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
  addPicture(path, width, height, rgba);
}

void WorldTest::addFrameList(const std::string& path, const std::vector<PageFrame>& frames) {
  std::string xml = "<animation>";
  for (const PageFrame& f : frames) {
    xml += "<frame x=\"" + std::to_string(f.x) + "\" y=\"" + std::to_string(f.y) + "\" width=\"" +
           std::to_string(f.width) + "\" height=\"" + std::to_string(f.height) + "\" xOffset=\"" +
           std::to_string(f.xOffset) + "\" yOffset=\"" + std::to_string(f.yOffset) + "\"/>";
  }
  m_data.add(m_graphics + path + ".xml", xml + "</animation>");
}

void WorldTest::addShadowMap(const std::string& path, int width, int height, const std::vector<uint8_t>& texels) {
  // Writes v low byte first: 0x01020304 becomes the bytes 04 03 02 01.
  auto put32 = [](std::string& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(v >> shift));
  };
  // Writes the float's bit pattern, copied with memcpy, in the same byte order.
  auto putFloat = [&](std::string& out, float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    put32(out, bits);
  };
  // Offset 0 and a scale of the map's size: the map covers the background.
  std::string unpacked;
  // The unpacked body is four floats and two 32-bit sizes (24 bytes), then the texels, so a 4 x 2
  // map makes 32 bytes.
  putFloat(unpacked, 0.0f);
  putFloat(unpacked, 0.0f);
  putFloat(unpacked, static_cast<float>(width));
  putFloat(unpacked, static_cast<float>(height));
  put32(unpacked, static_cast<uint32_t>(width));
  put32(unpacked, static_cast<uint32_t>(height));
  unpacked.append(texels.begin(), texels.end());
  // compressBound gives room for the worst case; compress sets packedSize to the bytes it wrote,
  // and the string is cut to that.
  uLongf packedSize = compressBound(static_cast<uLong>(unpacked.size()));
  std::string packed(packedSize, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                     reinterpret_cast<const Bytef*>(unpacked.data()), static_cast<uLong>(unpacked.size())),
            Z_OK);
  packed.resize(packedSize);
  // The file is the magic's sizeof bytes, then the version, the packed size and the unpacked size,
  // then the zlib stream.
  std::string file(SHADOW_MAP_MAGIC, sizeof(SHADOW_MAP_MAGIC));
  put32(file, SHADOW_MAP_VERSION);
  put32(file, static_cast<uint32_t>(packed.size()));
  put32(file, static_cast<uint32_t>(unpacked.size()));
  m_data.add(m_graphics + path + ".sdw", file + packed);
}

void WorldTest::mount() {
  // The hotspot ring pictures must be in the data before it is mounted, since a game's location
  // change makes the interface.
  for (const auto& [path, bytes] : interfaceRingFiles(m_graphics)) addFile(path, bytes);
  m_data.mount();
  // A test that made its own services before mounting keeps them.
  if (!m_services) m_services = std::make_unique<kz8test::ProcessServices>();
}

Game& WorldTest::startGame() {
  delete g_game;
  g_game = new Game(g_system);
  return *g_game;
}

Location& WorldTest::enter(const std::string& name, bool withAudioObjects) {
  // g_location is nulled before the new Location is made, so its construction and load never reach
  // the deleted one through the global.
  delete g_location;
  g_location = nullptr;
  g_location = new Location();
  g_location->load(name.c_str(), withAudioObjects);
  return *g_location;
}

std::string WorldTest::objects(const std::string& location, int count, int first) {
  std::string xml;
  // Names run from first: count 3 with first 2 gives obj2, obj3 and obj4, each also written as an
  // empty object definition.
  for (int i = first; i < first + count; ++i) {
    const std::string name = "obj" + std::to_string(i);
    addObject(location, name);
    xml += "<object>" + name + "</object>";
  }
  return xml;
}

// ---------------------------------------------------------------------------
// LocationDrawTest
// ---------------------------------------------------------------------------

void LocationDrawTest::SetUp() {
  if (!haveDisplay()) GTEST_SKIP() << "no X display";
  // SDL's video stays up for the whole program, as in the platform tests.
  static const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  ASSERT_TRUE(started) << SDL_GetError();
  g_screenScaleX = g_screenScaleY = 1.0f;  // world units are pixels
  g_screenOffsetX = g_screenOffsetY = 0.0f;
  m_gl = std::make_unique<System_SDL_GL>();
  g_system = m_gl.get();
  DisplayConfig request;
  // Display, logical and render sizes are all the same, so one window pixel is one render pixel.
  request.displayWidth = request.logicalWidth = request.renderWidth = GL_TEST_WIDTH;
  request.displayHeight = request.logicalHeight = request.renderHeight = GL_TEST_HEIGHT;
  m_gl->initDisplay(&request);
  setUpServices(GL_TEST_WIDTH, GL_TEST_HEIGHT);
}

void LocationDrawTest::TearDown() {
  // Textures and targets go while their context exists.
  WorldTest::TearDown();
  // g_system is nulled before the window's System is destroyed, so the global never points at a
  // freed object.
  g_system = nullptr;
  m_gl.reset();
}

Pixel LocationDrawTest::pixel(int x, int y) const {
  uint8_t rgba[4] = {};
  // GL counts rows from the bottom: with a 180-pixel window, y 0 reads row 179.
  glReadPixels(x, m_gl->displayHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
}

std::vector<uint8_t> LocationDrawTest::frame() const {
  std::vector<uint8_t> pixels(static_cast<size_t>(m_gl->displayWidth()) * m_gl->displayHeight() * 4);
  glReadPixels(0, 0, m_gl->displayWidth(), m_gl->displayHeight(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void LocationDrawTest::drawFrame(float dt) {
  g_system->beginFrame();
  // Clearing to transparent black first keeps the previous frame's pixels out of this one.
  g_system->clear(Colour{0, 0, 0, 0});
  g_location->render(dt);
}

}  // namespace kz8test
