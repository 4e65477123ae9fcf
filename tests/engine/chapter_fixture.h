// Plays the demo's story in the engine's own process on the headless System:
// a new story game from the main menu, then clicks, item drags and topic
// choices injected where the game's own state says things are (object
// hotspots through the camera, inventory entries through the inventory's
// laid-out slots). Every frame the speech actions in the objects' queues are
// noted, so a test can ask which lines were said. The lines play without
// their recordings, timed by their texts on the simulated clock.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"

class GameObject;

namespace kz8test {

// The demo game with what the life cycle makes for the interface (the scene
// manager, the scenes', objects' and locations' script functions, the player
// history, the interface's seams), its lines without their recordings, timed
// by their texts on the simulated clock (a voice would play on the real one).
class DemoInterfaceTest : public DemoGameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  bool m_ownScenes = false;
  bool m_ownHistory = false;
};

// Adds the text keys of the speech actions (lines, voiceovers, announcements,
// talkovers, out-of-view lines) queued on the current location's objects.
void noteSpeechLines(std::set<std::string>* lines);

// The percentage the achievement id stands at; -1 for an unknown id.
int achievementPercent(const char* id);

// The value of a script global of the running game.
int global(const char* name);

class ChapterTest : public DemoInterfaceTest {
 protected:
  void SetUp() override;
  void advance(uint32_t ms) override { step(ms); }

  // One frame of ms, noting the speech lines queued on any object.
  void step(uint32_t ms = 34);
  // Steps until done() holds or limit frames have passed; the result is done().
  template <typename Done>
  bool stepUntil(Done done, int limit = 3000) {
    for (int i = 0; i < limit && !done(); ++i) step();
    return done();
  }
  // Steps until no scene runs and the interface has input in play mode again.
  bool untilPlayable(int limit = 3000);

  // Text keys of every speech line noted so far (speak, voiceover, announce,
  // talkover, out-of-view lines), and whether key is among them.
  const std::set<std::string>& lines() const { return m_lines; }
  bool said(const std::string& key) const { return m_lines.count(key) != 0; }
  // Forgets the lines noted so far (what comes next is noted afresh), and the
  // lines noted since, in order, as one text.
  void forgetLines();
  std::string linesNoted() const;

  // The pointer to a screen point (moved there first, then pressed, held for
  // one frame and released).
  void moveTo(int x, int y);
  void click(int x, int y, bool right = false);
  // The view centred on the object's hotspot (as near as the edges allow), the
  // screen point beside the hotspot, and a click there (clickObject: where the
  // pointer names the object). False when the object or its hotspot is
  // missing, or nothing there names it.
  bool hotspotPoint(const char* object, int* x, int* y);
  // As hotspotPoint, moved to the nearest point where the pointer names the
  // object when another thing lies over its hotspot. False when none does.
  bool namingPoint(const char* object, int* x, int* y);
  bool clickObject(const char* object, bool right = false);

  // The carried inventory opened with the "i" key; the laid-out entry of name
  // (item, contact or topic) in the open inventory or speech menu. False when
  // it is not shown.
  bool openInventory();
  bool entryPoint(const char* name, int* x, int* y) const;
  bool entryGreyed(const char* name) const;
  bool clickEntry(const char* name, bool right = false);
  // Picks item up in the open inventory and drops it on target there.
  bool combine(const char* item, const char* target);
  // Picks item up in the open inventory, carries it out of the panel and uses
  // it on the object.
  bool useOn(const char* item, const char* object);

  // The speech menu is open and waits for a choice.
  bool menuOpen() const;
  // What a failed wait was waiting on: scenes, interface mode and input,
  // inventory state, the lines said last.
  std::string state() const;

 private:
  std::set<std::string> m_lines;
  std::vector<std::string> m_order;  // lines in the order first noted
};

}  // namespace kz8test
