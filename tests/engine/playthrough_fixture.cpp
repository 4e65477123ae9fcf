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
#include "world/action_kind.h"
#include "world/camera.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/player_history.h"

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

// The frame is read once the view stands still, as the point read from it is
// clicked a few frames later, and once the inventory has shown a new item
// rising from the satchel: drawing that moves it on, so a frame read during
// it would show the item somewhere else than the next one.
bool PlaythroughTest::seenPatch(const char* name, SeenPatch* patch) {
  if (!untilViewSettles() || !run([] { return g_inventory->announceCount() == 0; }, 10)) {
    note(std::string("the view never settled to look for ") + name + "; " + state());
    return false;
  }
  return seenPatchOfObject(name, patch);
}

namespace {

// Floor clicks and drags that may be needed to bring one thing into view.
constexpr int MAX_VIEW_MOVES = 6;
// A floor click goes this far in from the screen's side (shares of its
// width, the nearest first where no thing answers), on the player's row or a
// little above or below it.
constexpr float FLOOR_CLICK_SIDES[] = {0.06f, 0.12f, 0.18f, 0.25f};
constexpr int FLOOR_CLICK_ROWS[] = {0, 40, -40, 80, -80};
// In the telescope a thing counts as looked at within this many logical
// pixels of the eyepiece's middle; a press this far beside the middle is
// outside the eyepiece's circle; a drag moves the pointer in this many steps.
constexpr double EYEPIECE_MIDDLE = 60.0;
constexpr int EYEPIECE_PRESS_OFFSET = 300;
constexpr int DRAG_STEPS = 6;
// Seconds a floor click has to set the player walking.
constexpr int WALK_START_SECONDS = 2;

// The view's centre in world units, horizontally.
float viewCentreX() {
  return kz8_screen_to_world_x(static_cast<float>(g_system->logicalWidth()) / 2 - g_location->m_camera.scrollX());
}

Mega& activePlayer() { return static_cast<Mega&>(*g_location->givePlayerObject()); }

// The player's record has had an event since it stood at revision, and its
// last is a click (a look, an action or an item used) on the object.
bool clickedOn(const char* name, uint64_t revision) {
  const std::vector<PlayerHistoryEvent>& events = g_playerHistory->events();
  if (g_playerHistory->revision() == revision || events.empty()) return false;
  const PlayerHistoryEvent& last = events.back();
  return (last.type == UIM_ACTION || last.type == UIM_LOOK || last.type == UIM_CARRY) && last.first == name;
}

}  // namespace

bool PlaythroughTest::viewAtSide(bool left) {
  const ScrollAxis& axis = g_location->m_camera.m_x;
  return left ? axis.position >= axis.highLimit : axis.position <= axis.lowLimit;
}

bool PlaythroughTest::untilViewSettles() {
  float lastX = g_location->m_camera.scrollX() + 1.0f, lastY = g_location->m_camera.scrollY();
  return run([&] {
    const Camera& camera = g_location->m_camera;
    const bool still = camera.scrollX() == lastX && camera.scrollY() == lastY;
    lastX = camera.scrollX();
    lastY = camera.scrollY();
    const bool walking = g_location->m_playerFound && activePlayer().isCurrentAction(ACTION_ROUTE);
    return still && playable() && !walking;
  }, 30);
}

bool PlaythroughTest::walkToTheSide(bool left) {
  if (!g_location->m_playerFound) {
    note("no player to walk; " + state());
    return false;
  }
  const Mega& walker = activePlayer();
  const float feetY = kz8_world_to_screen_y(walker.m_feet.y) + g_location->m_camera.scrollY();
  const int width = g_system->logicalWidth(), height = g_system->logicalHeight();
  // The pointer moved about near the edge until no name shows under it, as a
  // player looks for bare floor.
  for (const float side : FLOOR_CLICK_SIDES)
    for (const int dy : FLOOR_CLICK_ROWS) {
      const int x = static_cast<int>(std::lround(width * (left ? side : 1.0f - side)));
      const int y = static_cast<int>(std::lround(feetY)) + dy;
      if (y < UI_BAND_HEIGHT || y >= height - UI_BAND_HEIGHT || onHudButton(x, y)) continue;
      mouse(SDL_MOUSEMOTION, x, y);
      frames(2);
      if (g_ui->m_hoveredObject != NO_OBJECT) continue;
      note(std::string("floor ") + (left ? "left" : "right"));
      click(x, y);
      if (!run([] { return activePlayer().isCurrentAction(ACTION_ROUTE); }, WALK_START_SECONDS)) {
        note("the floor click did not walk the player from world x " + std::to_string(walker.m_feet.x) + "; " +
             state());
        return false;
      }
      return untilViewSettles();
    }
  note("no bare floor at the side; " + state());
  return false;
}

bool PlaythroughTest::dragTheEyepiece(int dx, int dy) {
  const int width = g_system->logicalWidth(), height = g_system->logicalHeight();
  // From beside the eyepiece's circle, where a press drags at once, on the
  // side away from where the pointer goes.
  const int x = width / 2 + (dx > 0 ? -EYEPIECE_PRESS_OFFSET : EYEPIECE_PRESS_OFFSET), y = height / 2;
  note("drag " + std::to_string(dx) + " " + std::to_string(dy));
  mouse(SDL_MOUSEMOTION, x, y);
  frames(2);
  mouse(SDL_MOUSEBUTTONDOWN, x, y);
  if (!run([] { return g_ui->m_mode == UI_MODE_CAMERA_DRAG; }, 3)) {
    mouse(SDL_MOUSEBUTTONUP, x, y);
    note("the press did not drag the view; " + state());
    return false;
  }
  for (int i = 1; i <= DRAG_STEPS; ++i) {
    mouse(SDL_MOUSEMOTION, x + dx * i / DRAG_STEPS, y + dy * i / DRAG_STEPS);
    frames(2);
  }
  mouse(SDL_MOUSEBUTTONUP, x + dx, y + dy);
  return untilViewSettles();
}

bool PlaythroughTest::bringIntoView(const char* name, SeenPatch* patch) {
  GameObject* object = g_location ? g_location->findObject(name) : nullptr;
  if (!object) return false;
  for (int moves = 0;; ++moves) {
    const bool seen = seenPatch(name, patch);
    const float before = g_location->m_camera.scrollX() + g_location->m_camera.scrollY();
    bool moved = false;
    if (g_game->m_telescopeMode) {
      // Through the eyepiece a thing is looked at in the middle of its circle:
      // the view is dragged towards it (the eyepiece moves it the other way).
      if (!seen) break;
      const int dx = patch->x - g_system->logicalWidth() / 2, dy = patch->y - g_system->logicalHeight() / 2;
      if (std::hypot(dx, dy) <= EYEPIECE_MIDDLE) return true;
      if (moves == MAX_VIEW_MOVES) break;
      moved = dragTheEyepiece(dx, dy);
    } else {
      if (seen && patch->cutLeft == patch->cutRight) return true;  // whole, or wider than the screen
      // The side it runs off, or for a thing out of sight the side of the
      // location it is on.
      const bool left = seen ? patch->cutLeft : object->giveHotspot()->x < viewCentreX();
      if (seen && viewAtSide(left)) return true;  // as much as there is to see
      if (moves == MAX_VIEW_MOVES) break;
      moved = walkToTheSide(left);
    }
    if (!moved) return false;
    if (g_location->m_camera.scrollX() + g_location->m_camera.scrollY() == before) {
      note(std::string("the view stays where it was while ") + name + " is out of it");
      return false;
    }
  }
  note(std::string(name) + " stays out of view");
  return false;
}

// On the fixed clock every run sees the same frames, so the click takes or
// the run fails there: no second click.
bool PlaythroughTest::clickObject(const char* name, bool right) {
  SeenPatch patch;
  if (!bringIntoView(name, &patch)) return false;
  note(std::string("object ") + name + " at " + std::to_string(patch.x) + " " + std::to_string(patch.y));
  const uint64_t revision = g_playerHistory->revision();
  const bool took = click(patch.x, patch.y, right, [name, revision] { return clickedOn(name, revision); });
  if (!took) note("the click went elsewhere; " + state());
  return took;
}

bool PlaythroughTest::liftObject(const char* name, const SeenPatch& patch) {
  note(std::string("lift ") + name + " at " + std::to_string(patch.x) + " " + std::to_string(patch.y));
  const bool lifted = click(patch.x, patch.y, false, [name] {
    return g_ui->m_mode == UI_MODE_LIFT_DRAG && g_ui->m_liftedObject != NO_OBJECT &&
           g_location->slot(g_ui->m_liftedObject).m_name == name;
  });
  if (!lifted) note(std::string(name) + " was not lifted; " + state());
  return lifted;
}

Frame PlaythroughTest::drawnFrame() {
  skipLinesAndMovies();
  Frame frame = drawnCycle();
  ++m_frame;
  watch();
  return frame;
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
  SeenPatch patch;
  if (!bringIntoView(object, &patch)) return false;
  const float scroll = g_location->m_camera.scrollX();
  if (!openInventory() || !pickUp(item)) return false;
  // Out above the panel with the button up: the panel closes and the item is
  // carried into the scene; then over the object and a press there.
  const InventoryPanel& panel = g_inventory->panel();
  mouse(SDL_MOUSEMOTION, static_cast<int>((panel.left + panel.right) / 2), static_cast<int>(panel.top) - 40);
  if (!run([] { return g_ui->m_mode == UI_MODE_ITEM_CARRIED; }, 10)) return false;
  if (g_location->m_camera.scrollX() != scroll) {
    note("the view moved while the inventory was open; " + state());
    return false;
  }
  note(std::string("onto ") + object + " at " + std::to_string(patch.x) + " " + std::to_string(patch.y));
  const uint64_t revision = g_playerHistory->revision();
  const bool took = click(patch.x, patch.y, false, [object, revision] { return clickedOn(object, revision); });
  if (!took) note("the item went elsewhere; " + state());
  return took;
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
    if (g_location) {
      float worldX = 0.0f, worldY = 0.0f;
      g_ui->mouseWorldPosition(&worldX, &worldY);
      text += " (world " + std::to_string(std::lround(worldX)) + " " + std::to_string(std::lround(worldY)) + ")";
    }
    if (g_location && g_ui->m_hoveredObject != NO_OBJECT)
      text += " over " + g_location->slot(g_ui->m_hoveredObject).m_name;
  }
  if (g_inventory) text += ", inventory state " + std::to_string(g_inventory->state());
  return text;
}

}  // namespace kz8test
