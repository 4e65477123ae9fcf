// The demo's story as a player plays it on the real window, chapter by
// chapter, for the play-through tests: New game from the main menu, the hall
// and the cat, the archive and the telegram, the reading table's two puzzles,
// the roof as Zarin, and the new label with the ending movie and the credits.
// Every input goes through the play-through fixture (logged; things of the
// scene clicked where the drawn frame shows them, the view moved only by
// walking the player or dragging it); every wait is on the game's state. A test hooks in at
// the story's points (a save, a restore, Alt+Return) by overriding atPoint and
// beforeCipherLetter; the chapters carry on from whatever state the hook
// leaves, as long as it is the same point of the story (a reopened puzzle
// keeps the guesses already made).
#pragma once

#include <string>

#include "engine/playthrough_fixture.h"

struct CipherLetter;

namespace kz8test {

extern const char* const STORY_HALL;
extern const char* const STORY_ARCHIVE;
extern const char* const STORY_CLOSEUP;
extern const char* const STORY_TELEGRAM;  // the cipher is played over it
extern const char* const STORY_ROOF;

// The value of a script global of the running game.
int storyGlobal(const char* name);
// The location is loaded and no change is under way.
bool storyIn(const char* location);

// The points where the chapters call atPoint. Each is a place a player can
// stop at: the game plays (no scene runs), or a puzzle waits for its next move.
enum StoryPoint {
  STORY_HALL_OPENED,      // the opening over, the desk untouched
  STORY_TIN_OPENED,       // the sardines open, Pim still asleep on the key
  STORY_ARCHIVE_LIT,      // the lamp lit, the telegraph not yet tried
  STORY_CIPHER_STARTED,   // the cipher open with five letters guessed
  STORY_TELEGRAM_READ,    // the telegram decoded, the reading table ahead
  STORY_CLOSEUP_OPENED,   // at the reading table, the tablet untouched
  STORY_CUNEFORM_STARTED, // the cuneform open with two signs placed
  STORY_TABLET_READ,      // the tablet read, the pin on its tray
  STORY_ROOF_REACHED,     // Zarin on the roof, the collars stiff
  STORY_COLLAR_MOVED,     // the collars oiled, the outer one in line
  STORY_LIGHTHOUSE_DARK,  // Wendok has dimmed the light
  STORY_FINALE,           // back in the hall as Tamsel, the label unwritten
  STORY_POINT_COUNT
};
const char* storyPointName(StoryPoint point);

class DemoStory : public PlaythroughTest {
 protected:
  // New game from the main menu (the engine started), with the intro skipped
  // by its skip button or watched to its end.
  void newGame(bool skipIntro = true);
  void chapterOne();
  void chapterTwo();
  void chapterThree();
  void chapterFour();
  void chapterFive();
  // The two halves of chapter two, split where the lamp is lit.
  void archiveLamp();
  void archiveTelegram();
  // The five chapters in a row, each stopping the story at its first failure
  // or where a hook ended it; or the story from the lit archive on (a game
  // restored there).
  void wholeStory();
  void storyFromTheLitArchive();

  // Called at each point of the story; the game is in the state the point
  // names when it is called and must be again (at the same point) after,
  // unless the hook ends the story there (endStory: the engine may be gone).
  virtual void atPoint(StoryPoint) {}
  void endStory() { m_storyEnded = true; }
  bool stopped() const { return HasFatalFailure() || m_storyEnded; }
  // Called before the cipher letter with this index is guessed.
  virtual void beforeCipherLetter(size_t) {}

  // The steps the chapters are made of, for hooks that need them.
  void closeInventory();
  void talkToZarin();
  // Clicks the object that opens the puzzle and waits until it takes moves.
  void openCipher();
  void openCuneform();
  // The player's clicks: the entry's cipher letter in the message, then the
  // key of its plain letter.
  void guessLetter(const CipherLetter& letter);
  // The cuneform tile with this index put on its word's slot.
  void placeTile(int index);
  // Tamsel walked to the hall's left or right end, the view following her.
  void walkToTheEnd(bool left);
  // The ending movie skipped with two clicks of a hand on its skip button.
  void skipTheEnding();
  // The credits' first heading seen in a drawn frame before the main menu.
  void expectTheCreditsHeading();
  // The object lifted where the patch shows it and carried by the pointer to
  // (x, y) (logical pixels), checked on the drawn frame: its picture moved
  // with the pointer, gripped where it was clicked, and nothing of it (its
  // ghost included) further than a column of its track from there.
  void carryLifted(const char* object, const SeenPatch& patch, int x, int y);

 private:
  void playChapters(size_t first);

  bool m_storyEnded = false;
};

}  // namespace kz8test
