// The demo's story played as a player plays it, on the real SDL/OpenGL window
// (Xvfb and Mesa in the test run): every press, release, pointer move and key
// is an SDL event pushed into the platform's queue. A click on a thing of the
// scene goes where the drawn frame shows it (engine/seen_points.h); the view
// moves only as a player moves it, by walking the player towards a thing out
// of view (the camera follows her) or by dragging it where the location lets
// the player drag. Inventory entries and puzzle pieces are clicked where the
// inventory's and the puzzles' layouts put them. Every click must take: one
// that does not fails the run there.
// Each input is written with its frame number to "inputs.log" in the user
// folder, which a failing test prints, so a run can be replayed. Movies and
// speech lines are clicked through on the way; every frame notes the
// locations entered, the achievements' progress and the modes shown.
//
// The run is on the fixed step with the silent sound and seeded draws (the
// window fixture's default), so it repeats itself frame for frame: as it
// ends it prints "play-through digest: " and 16 hex digits, a hash of its
// inputs with their frames and of the state it ends in (the running game as
// its save would hold it: location, both players' inventories, the globals,
// the percentage; and the achievements' progress). Two runs of one build
// print the same digest whatever the machine's load.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/demo_frame.h"
#include "engine/demo_window_fixture.h"
#include "engine/seen_points.h"
#include "world/game_object.h"

namespace kz8test {

// One change of an achievement's progress seen between two frames.
struct AchievementStep {
  std::string id;
  int from = 0;
  int to = 0;
};

// The line a play-through prints as it ends, and the 16 hex digits of a text's
// 64-bit FNV-1a hash that follow it.
constexpr const char* DIGEST_LINE = "play-through digest: ";
std::string digestOf(const std::string& text);

class PlaythroughTest : public DemoWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // --- Input, logged with the frame it goes into ---
  void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT);
  void key(SDL_Keycode key, Uint16 modifiers = 0);
  // Moves to the screen point, presses and releases there, a few frames apart.
  // Answers whether took held in one of the frames after the release (true
  // without it).
  bool click(int x, int y, bool right = false, const std::function<bool()>& took = nullptr);
  void note(const std::string& text);

  // --- Frames on the real clock ---
  // Until done holds (at most seconds), clicking through movies and speech
  // lines and watching the game.
  bool run(const std::function<bool()>& done, int seconds = 60);
  void frames(int count);
  // No scene runs; the interface takes input in play mode; no fade.
  static bool playable();
  bool untilPlayable(int seconds = 60) { return run(playable, seconds); }

  // --- The menu's buttons, by the text key of their labels or the label ---
  bool clickButton(const char* key);
  bool clickLabel(const std::string& label);
  bool clickMenuButton(const std::string& what, const std::function<MenuButton*()>& find);

  // --- The scene as the player sees it ---
  // What the player sees of the object in the view as it stands, from the
  // drawn frame; false when none of it shows.
  bool seenPatch(const char* object, SeenPatch* patch);
  // Until the player sees the whole of the object across the screen (or as
  // much as the view's edge shows): the player walked towards its side with
  // floor clicks, the view following her; in the telescope, until the object
  // is in the middle of the eyepiece, the view dragged there. Gives what
  // shows of it; false when the view does not move.
  bool bringIntoView(const char* object, SeenPatch* patch);
  // A floor click on the player's row near the left or right edge of the
  // screen, where no thing answers the pointer; true once she has walked
  // there and the view has settled.
  bool walkToTheSide(bool left);
  // The telescope's view dragged by the pointer (dx, dy logical pixels): it
  // moves the other way, as an eyepiece does.
  bool dragTheEyepiece(int dx, int dy);
  // A click (right: a look) on the object where the player sees it; true
  // when the interface took it for that object.
  bool clickObject(const char* object, bool right = false);
  // A click on the object where the patch read from the drawn frame shows
  // it, which lifts it: true once it is lifted.
  bool liftObject(const char* object, const SeenPatch& patch);
  // The view's horizontal axis can move no further that way.
  static bool viewAtSide(bool left);
  // Frames until the view stands still and the player does not walk.
  bool untilViewSettles();
  // One frame of the run drawn and read back (engine/demo_frame.h's
  // drawnCycle), with what every frame of the run does.
  Frame drawnFrame();

  // --- The inventory and the speech menu ---
  bool openInventory();
  bool entryPoint(const char* name, int* x, int* y) const;
  bool clickEntry(const char* name, bool right = false);
  // Clicks the entry; true once the item is held over the panel.
  bool pickUp(const char* item);
  bool combine(const char* item, const char* target);
  // The object brought into view, the inventory opened, the item taken out of
  // it and clicked onto the object where it shows.
  bool useOn(const char* item, const char* object);
  bool menuOpen() const;
  // Picks a topic and waits for the menu to come back or the talk to end.
  bool choose(const char* subject);
  // The handset of the player, then the contact.
  bool phone(const char* contact);

  // What a failed wait was waiting on.
  std::string state() const;

  // The digest of the run so far, as 16 hex digits; printed as the run ends.
  std::string digest() const;

  // --- What the frames saw ---
  std::vector<std::string> m_locations;  // each location entered, in order
  std::vector<AchievementStep> m_achievementSteps;
  std::set<int> m_modes;  // every top mode seen
  int m_highestPercent = 0;
  int m_frame = 0;
  // The run clicks movies through with their skip button and lines away;
  // false watches or hears them.
  bool m_skipMovies = true;
  bool m_skipLines = true;

 private:
  void watch();
  void skipLinesAndMovies();

  FILE* m_log = nullptr;
  std::string m_logPath;
  std::string m_inputs;  // the log's lines, for the digest
  // The running game as its save holds it, in the last frame a game ran
  // (a run may end in the main menu, after its game).
  std::string m_lastGame;
  std::map<std::string, int> m_progress;  // achievement id -> percent last seen
  int m_lastSkip = -10;
  // The line that shows and when it started (game ms).
  std::string m_line;
  uint32_t m_lineStart = 0;
  int32_t m_lastMode = -1;
  bool m_changeWasPending = false;
};

}  // namespace kz8test
