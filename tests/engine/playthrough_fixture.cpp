#include "engine/playthrough_fixture.h"

#include <cmath>

#include "core/hash.h"
#include "core/mode_stack.h"
#include "core/run_clock.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/save_body.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "script/scene_manager.h"
#include "system/movie_player.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/achievements.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {

void PlaythroughTest::SetUp() {
  DemoWindowTest::SetUp();
  if (IsSkipped()) return;
  m_logPath = m_user.file("inputs.log");
  m_log = fopen(m_logPath.c_str(), "w");
  ASSERT_NE(m_log, nullptr) << m_logPath;
}

void PlaythroughTest::TearDown() {
  if (m_frame > 0) printf("%s%s\n", DIGEST_LINE, digest().c_str());
  if (m_log) {
    fclose(m_log);
    m_log = nullptr;
    if (HasFailure()) printf("The inputs, by frame (%s):\n%s\n", m_logPath.c_str(), readFile(m_logPath).c_str());
  }
  DemoWindowTest::TearDown();
}

// Each line: the frame, the run's clock (ms) and the input or what was seen.
void PlaythroughTest::note(const std::string& text) {
  const std::string line =
      std::to_string(m_frame) + " " + std::to_string(g_runClock.nowMs()) + " " + text + "\n";
  m_inputs += line;
  if (m_log) fputs(line.c_str(), m_log);
}

// 64-bit FNV-1a: the digest needs to tell runs apart, not to resist anyone.
std::string digestOf(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char digits[17];
  snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

std::string PlaythroughTest::digest() const {
  std::string achievements;
  for (const auto& [id, percent] : m_progress) achievements += id + " " + std::to_string(percent) + "\n";
  return digestOf(m_inputs + "\ngame\n" + m_lastGame + "\nachievements\n" + achievements);
}

// Screen points are the game's logical pixels; SDL's are the window's.
void PlaythroughTest::mouse(Uint32 type, int x, int y, Uint8 button) {
  const float sx = static_cast<float>(g_system->displayWidth()) / static_cast<float>(g_system->logicalWidth());
  const float sy = static_cast<float>(g_system->displayHeight()) / static_cast<float>(g_system->logicalHeight());
  SDL_Event event = {};
  event.type = type;
  const int wx = static_cast<int>(std::lround(static_cast<float>(x) * sx));
  const int wy = static_cast<int>(std::lround(static_cast<float>(y) * sy));
  if (type == SDL_MOUSEMOTION) {
    event.motion.x = wx;
    event.motion.y = wy;
  } else {
    event.button.button = button;
    event.button.x = wx;
    event.button.y = wy;
  }
  SDL_PushEvent(&event);
  const char* what = type == SDL_MOUSEMOTION ? "move" : type == SDL_MOUSEBUTTONDOWN ? "press" : "release";
  note(std::string(what) + (button == SDL_BUTTON_RIGHT ? " right " : " ") + std::to_string(x) + " " +
       std::to_string(y));
}

void PlaythroughTest::key(SDL_Keycode code, Uint16 modifiers) {
  onscreen::pushKey(code, modifiers);
  SDL_Event release = {};
  release.type = SDL_KEYUP;
  release.key.keysym.sym = code;
  release.key.keysym.mod = modifiers;
  SDL_PushEvent(&release);
  note("key " + std::string(SDL_GetKeyName(code)) + (modifiers ? " mod " + std::to_string(modifiers) : ""));
}

bool PlaythroughTest::click(int x, int y, bool right, const std::function<bool()>& took) {
  const Uint8 button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
  mouse(SDL_MOUSEMOTION, x, y);
  frames(2);
  mouse(SDL_MOUSEBUTTONDOWN, x, y, button);
  frames(2);
  mouse(SDL_MOUSEBUTTONUP, x, y, button);
  bool seen = !took;
  const int until = m_frame + 2;
  run([&] {
    if (took && took()) seen = true;
    return m_frame >= until;
  });
  return seen;
}

void PlaythroughTest::watch() {
  const int32_t mode = g_modeStack->topMode();
  m_modes.insert(mode);
  // Mode changes go into the log with the inputs: a failure's log then tells
  // what the game showed when each input went in.
  if (mode != m_lastMode) note("mode " + std::to_string(mode));
  m_lastMode = mode;
  // A location counts once its change is over (a change to the same
  // location counts again).
  const bool pending = g_game && g_game->m_changePending;
  if (g_location && !pending &&
      (m_changeWasPending || m_locations.empty() || m_locations.back() != g_location->name()))
    m_locations.push_back(g_location->name());
  m_changeWasPending = pending;
  if (g_game) m_highestPercent = std::max(m_highestPercent, g_game->m_percent);
  if (g_game && g_location && !pending) m_lastGame = writeSaveGameXml(*g_game);
  if (!g_achievements) return;
  // What the profile holds at the first sight is where the run starts from
  // (a process that goes on from an earlier one's game finds its awards).
  const bool first = m_progress.empty();
  for (int i = 0; i < g_achievements->count(); ++i) {
    const Achievement& entry = g_achievements->entry(i);
    int& seen = m_progress[entry.id];
    if (!first && entry.percent != seen) m_achievementSteps.push_back({entry.id, seen, entry.percent});
    seen = entry.percent;
  }
}

// Lines are pressed away between SKIP_AFTER_MS (their voice has started) and
// SKIP_BEFORE_MS of their life on the game's clock, while more than
// SKIP_MARGIN_MS of them is left.
constexpr uint32_t SKIP_AFTER_MS = 200;
constexpr uint32_t SKIP_BEFORE_MS = 700;
constexpr uint32_t SKIP_MARGIN_MS = 300;

// The speaker of the line the interface would skip, or none.
static const GameObject* skippableSpeaker() {
  if (g_modeStack->topMode() != MODE_GAME || !g_ui || !g_location) return nullptr;
  if (g_ui->m_mode != UI_MODE_SPEECH_SKIP && g_ui->m_mode != UI_MODE_SPEECH_SKIP_WAIT) return nullptr;
  const GameObject* speaker = g_location->findObjectByHash(kz8_hash(g_ui->m_speakerName.c_str()));
  return speaker && speaker->m_speaking ? speaker : nullptr;
}

// The line the interface would skip: its speaker and the end time it was
// given when it started (a new line by the same speaker has another); empty
// when no line can be skipped.
static std::string skippableLine() {
  const GameObject* speaker = skippableSpeaker();
  return speaker ? g_ui->m_speakerName + "/" + std::to_string(speaker->m_speechEndTime) : "";
}

// A timed line ends once the game's clock passes its end (and its voice is
// over); a press that reaches the game a frame later still finds it while
// that end is further off than a few frames.
static bool lineLastsAFewFramesMore() {
  const GameObject* speaker = skippableSpeaker();
  return speaker && (!speaker->m_speechTimed || speaker->m_speechEndTime > kz8_game_time_ms() + SKIP_MARGIN_MS);
}

// A press on a movie's skip button in two frames ends it; a left press ends a
// line while the interface is in its skip mode. A few frames apart, so each
// press is a frame's own. A line is pressed away once its voice has started
// (it starts at the line's next logic step; a line skipped before never plays
// it, and the music's ducking under it goes unheard), and not at its very
// end: the press reaches the game a frame later, and a line that has ended by
// itself by then hands the press to whatever follows (an inventory coming
// back closes under it), which is a click landing late, not a skip.
void PlaythroughTest::skipLinesAndMovies() {
  const std::string line = skippableLine();
  if (line != m_line) {
    m_line = line;
    m_lineStart = kz8_game_time_ms();
  }
  if (m_frame - m_lastSkip < 3) return;
  MoviePlayer* movie = g_system->moviePlayer();
  if (m_skipMovies && g_modeStack->topMode() == MODE_MOVIE && movie && movie->skipButtonWidth() > 0) {
    const int x = movie->skipButtonX() + movie->skipButtonWidth() / 2;
    const int y = movie->skipButtonY() + movie->skipButtonHeight() / 2;
    mouse(SDL_MOUSEMOTION, x, y);
    mouse(SDL_MOUSEBUTTONDOWN, x, y);
    mouse(SDL_MOUSEBUTTONUP, x, y);
    m_lastSkip = m_frame;
  } else if (m_skipLines && !line.empty() && g_ui->m_mode == UI_MODE_SPEECH_SKIP &&
             kz8_game_time_ms() - m_lineStart >= SKIP_AFTER_MS && kz8_game_time_ms() - m_lineStart < SKIP_BEFORE_MS &&
             lineLastsAFewFramesMore()) {
    mouse(SDL_MOUSEBUTTONDOWN, 640, 360);
    mouse(SDL_MOUSEBUTTONUP, 640, 360);
    m_lastSkip = m_frame;
  }
}

bool PlaythroughTest::run(const std::function<bool()>& done, int seconds) {
  onscreen::PlayClock clock;
  watch();
  while (!done()) {
    if (clock.tick() > static_cast<uint32_t>(seconds) * 1000) return false;
    skipLinesAndMovies();
    kz8_cycle();
    ++m_frame;
    watch();
  }
  return true;
}

void PlaythroughTest::frames(int count) {
  const int until = m_frame + count;
  run([&] { return m_frame >= until; });
}

bool PlaythroughTest::playable() {
  return g_modeStack->topMode() == MODE_GAME && g_location && g_sceneManager && g_sceneManager->runnerCount() == 0 &&
         g_ui && g_ui->m_inputOn && g_ui->m_mode == UI_MODE_PLAY && !g_screenEffects->inEffect() &&
         g_game && !g_game->m_changePending;
}

bool PlaythroughTest::clickButton(const char* key) {
  return clickMenuButton(std::string("button ") + key, [key] { return onscreen::keyButton(key); });
}

bool PlaythroughTest::clickLabel(const std::string& label) {
  return clickMenuButton("button " + label, [&label] {
    return onscreen::findButton([&](const std::string& text) { return text == label; });
  });
}

// Every button the run presses leads elsewhere (another page, a fade, the
// game, the end): a click after which the page, the mode and the button stay
// as they were did not take, and the run fails there.
bool PlaythroughTest::clickMenuButton(const std::string& what, const std::function<MenuButton*()>& find) {
  MenuButton* button = nullptr;
  if (!run([&] { return (button = find()) != nullptr && !g_screenEffects->inEffect(); }, 20)) return false;
  const int page = mainMenuPage();
  const int32_t mode = g_modeStack->topMode();
  note(what);
  click(static_cast<int>(button->getX()) + 4, static_cast<int>(button->getY()) + 4);
  if (run([&] {
        return !find() || mainMenuPage() != page || g_modeStack->topMode() != mode || g_screenEffects->inEffect() ||
               g_system->shouldQuit();
      }, 5))
    return true;
  note("the click did not take");
  return false;
}

bool PlaythroughTest::hotspotPoint(const char* name, int* x, int* y) {
  GameObject* object = g_location ? g_location->findObject(name) : nullptr;
  const WorldPoint* hotspot = object ? object->giveHotspot() : nullptr;
  if (!hotspot) return false;
  // The view brought over the hotspot, as the player scrolls to see it.
  Camera& camera = g_location->m_camera;
  camera.m_x.setLock(SCROLL_LOCK_COORD, kz8_world_to_screen_x(hotspot->x));
  float last = camera.scrollX() + 1.0f;
  run([&] {
    const bool still = camera.scrollX() == last;
    last = camera.scrollX();
    return still;
  }, 15);
  screenPoint(*hotspot, x, y);
  return true;
}

void PlaythroughTest::screenPoint(const WorldPoint& at, int* x, int* y) const {
  const Camera& camera = g_location->m_camera;
  *x = static_cast<int>(std::lround(kz8_world_to_screen_x(at.x) + camera.scrollX())) + 2;
  *y = static_cast<int>(std::lround(kz8_world_to_screen_y(at.y) + camera.scrollY())) + 1;
}

// On the fixed clock every run sees the same frames, so the click takes or
// the run fails there: no second click.
bool PlaythroughTest::clickObject(const char* name, bool right) {
  int x = 0, y = 0;
  if (!hotspotPoint(name, &x, &y)) return false;
  note(std::string("object ") + name);
  mouse(SDL_MOUSEMOTION, x, y);
  // The pointer follows the hotspot while the view still settles, and the
  // press waits for
  // a frame in which it stood still under the pointer: a view still moving
  // carries it off the pointer during the press, and the click lands beside.
  const bool onIt = run([&] {
    int nowX = x, nowY = y;
    if (const WorldPoint* hotspot = g_location->findObject(name)->giveHotspot()) screenPoint(*hotspot, &nowX, &nowY);
    if (nowX != x || nowY != y) {
      x = nowX;
      y = nowY;
      mouse(SDL_MOUSEMOTION, x, y);
      return false;
    }
    return g_ui->m_hoveredObject != NO_OBJECT && g_location->slot(g_ui->m_hoveredObject).m_name == name;
  }, 10);
  bool took = false;
  if (onIt) {
    const auto clicked = [name] {
      const int32_t object = g_ui->m_mode == UI_MODE_LIFT_DRAG ? g_ui->m_liftedObject : g_ui->m_clickedObject;
      return object != NO_OBJECT && g_location->slot(object).m_name == name;
    };
    took = click(x, y, right, clicked);
  }
  g_location->m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
  if (onIt && !took) note("the click went elsewhere");
  return took;
}

bool PlaythroughTest::openInventory() {
  key(SDLK_i);
  return run([] { return g_inventory->isOpen() && g_ui->m_mode == UI_MODE_INVENTORY; }, 10);
}

bool PlaythroughTest::entryPoint(const char* name, int* x, int* y) const {
  for (int i = 0; i < g_inventory->slotCount(); ++i) {
    const InventorySlot& slot = g_inventory->slot(i);
    if (slot.name != name) continue;
    *x = static_cast<int>(std::lround(slot.x + slot.width / 2));
    *y = static_cast<int>(std::lround(slot.y + slot.height / 2));
    return true;
  }
  return false;
}

bool PlaythroughTest::clickEntry(const char* name, bool right) {
  int x = 0, y = 0;
  if (!run([&] { return entryPoint(name, &x, &y); }, 10)) return false;
  note(std::string("entry ") + name);
  click(x, y, right);
  return true;
}

bool PlaythroughTest::pickUp(const char* item) {
  if (!clickEntry(item)) return false;
  if (run([] { return g_ui->m_mode == UI_MODE_ITEM_HELD; }, 5)) return true;
  note(std::string("the entry's click did not take; ") + state());
  return false;
}

bool PlaythroughTest::combine(const char* item, const char* target) {
  if (!pickUp(item)) return false;
  return clickEntry(target);
}

bool PlaythroughTest::useOn(const char* item, const char* object) {
  if (!pickUp(item)) return false;
  // Out above the panel with the button up: the panel closes and the item is
  // carried into the scene; then over the object and a press there.
  const InventoryPanel& panel = g_inventory->panel();
  mouse(SDL_MOUSEMOTION, static_cast<int>((panel.left + panel.right) / 2), static_cast<int>(panel.top) - 40);
  if (!run([] { return g_ui->m_mode == UI_MODE_ITEM_CARRIED; }, 10)) return false;
  int x = 0, y = 0;
  if (!hotspotPoint(object, &x, &y)) return false;
  note(std::string("onto ") + object);
  click(x, y);
  g_location->m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
  return true;
}

bool PlaythroughTest::menuOpen() const {
  return g_ui->m_mode == UI_MODE_SPEECH_MENU && g_inventory->isOpen() && g_inventory->slotCount() > 0;
}

bool PlaythroughTest::choose(const char* subject) {
  if (!clickEntry(subject)) return false;
  if (!run([this] { return !menuOpen(); }, 10)) return false;
  return run([this] { return menuOpen() || g_sceneManager->runnerCount() == 0; });
}

bool PlaythroughTest::phone(const char* contact) {
  if (!openInventory()) return false;
  const std::string handset = g_game->m_activePlayerName + "_phone";
  if (!clickEntry(handset.c_str())) return false;
  int x = 0, y = 0;
  if (!run([&] { return g_ui->m_mode == UI_MODE_INVENTORY && entryPoint(contact, &x, &y); }, 10)) return false;
  return clickEntry(contact);
}

std::string PlaythroughTest::state() const {
  std::string text = "frame " + std::to_string(m_frame) + ", top mode " + std::to_string(g_modeStack->topMode());
  if (g_location) text += ", location " + g_location->name();
  if (g_sceneManager) text += ", scenes " + std::to_string(g_sceneManager->runnerCount());
  if (g_ui) {
    text += ", interface mode " + std::to_string(g_ui->m_mode) + ", input " + (g_ui->m_inputOn ? "on" : "off");
    text += ", pointer " + std::to_string(static_cast<int>(g_ui->m_pointerX)) + " " +
            std::to_string(static_cast<int>(g_ui->m_pointerY));
    if (g_location && g_ui->m_hoveredObject != NO_OBJECT)
      text += " over " + g_location->slot(g_ui->m_hoveredObject).m_name;
  }
  if (g_inventory) text += ", inventory state " + std::to_string(g_inventory->state());
  return text;
}

}  // namespace kz8test
