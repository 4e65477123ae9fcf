// Saving into a slot and restoring from it: the record after a save, the
// history file beside it, restoreGame's checks before it gives up the running
// game and what it ends of that game,
// and the failures a save must survive: faults of the writer (short write,
// failing flush, sync or close), a file that cannot be created, and a process
// killed in the middle of writing. None may cost the save already on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/folders.h"
#include "core/safe_file.h"
#include "engine/game.h"
#include "engine/save_body.h"
#include "saves/save_file.h"
#include "saves/save_file_manager.h"
#include "save_body_text.h"
#include "saves_fixture.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/player_history.h"

namespace kz8test {
namespace {

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class SaveSlots : public SavesTest {
 protected:
  // A game in room at 40 percent saved into slot 1: the file every failure
  // below must keep.
  void saveFirstGame() {
    Game& game = startGame("room");
    game.m_percent = 40;
    game.setPlayTime(3900000);
    makeManager();
    ASSERT_TRUE(kz8_save_game(1));
    m_firstFile = readFile(slotPath(1));
    m_firstCaption = g_saveFileManager->slotCaption(1);
    if (g_playerHistory) m_firstHistory = g_playerHistory->text();
    // The game goes on somewhere else (the player history records the attic).
    startGame("attic");
    g_game->m_percent = 90;
  }

  void expectFirstSaveKept(const char* why) {
    SCOPED_TRACE(why);
    EXPECT_EQ(readFile(slotPath(1)), m_firstFile);
    EXPECT_EQ(g_saveFileManager->slotCaption(1), m_firstCaption);
    EXPECT_EQ(g_saveFileManager->slot(1).m_percent, 40);
    // The save and the player history written beside it, nothing else.
    EXPECT_EQ(filesIn(m_user.path()), std::vector<std::string>({"TL3Save_0.001", "TL3Save_0.001.history"}))
        << "no temporary file is left";
  }

  std::string m_firstFile;
  std::string m_firstCaption;
  std::string m_firstHistory;  // the player history when the first game was saved
};

TEST_F(SaveSlots, ASaveUpdatesTheRecordAndReadsBack) {
  delete g_playerHistory;
  g_playerHistory = new PlayerHistoryManager();
  g_playerHistory->addEvent(UIM_START_OPTIONS);
  saveFirstGame();
  const SaveSlot& slot = g_saveFileManager->slot(1);
  EXPECT_TRUE(slot.m_used);
  EXPECT_EQ(slot.m_locationNameKey, "location_name_room");
  EXPECT_EQ(slot.m_percent, 40);
  EXPECT_EQ(slot.m_playTime, 3900000);
  EXPECT_EQ(slot.m_version, 1);
  EXPECT_EQ(readFile(slotPath(1) + HISTORY_FILE_SUFFIX), m_firstHistory);
  // The record a restart reads is the one the save left.
  makeManager();
  EXPECT_EQ(g_saveFileManager->slotCaption(1), m_firstCaption);
  EXPECT_NE(g_saveFileManager->slot(1).readFile().find("<location>room</location>"), std::string::npos);
}

TEST_F(SaveSlots, TheAutosaveIsSlotZeroOfTheCurrentProfile) {
  startGame("room");
  g_profileManager = new ProfileManager();
  g_profileManager->setCurrentProfile(2);
  makeManager();
  EXPECT_TRUE(kz8_autosave());
  EXPECT_TRUE(g_saveFileManager->finishSaving());  // written off the main thread
  EXPECT_TRUE(fileExists(m_user.file("TL3Save_2.000")));
  EXPECT_TRUE(g_saveFileManager->hasAutosave(2));
  EXPECT_FALSE(g_saveFileManager->hasAutosave(0));
  delete g_profileManager;
  g_profileManager = nullptr;
}

// ---------------------------------------------------------------------------
// Failures
// ---------------------------------------------------------------------------

struct Fault {
  const char* name;
  SafeFileOps ops;
};

size_t shortWrite(const void* data, size_t size, FILE* file) { return fwrite(data, 1, size / 2, file); }
int failingFlush(FILE* file) {
  fflush(file);
  return EOF;
}
int failingSync(FILE*) { return -1; }
int failingClose(FILE* file) {
  fclose(file);
  return EOF;
}

TEST_F(SaveSlots, AFailedWriteKeepsThePreviousSave) {
  saveFirstGame();
  const SafeFileOps real = kz8_safe_file_ops();
  const Fault faults[] = {
      {"short write", {shortWrite, real.flush, real.sync, real.close}},
      {"failing flush", {real.write, failingFlush, real.sync, real.close}},
      {"failing sync", {real.write, real.flush, failingSync, real.close}},
      {"failing close", {real.write, real.flush, real.sync, failingClose}},
  };
  for (const Fault& fault : faults) {
    kz8_safe_file_ops() = fault.ops;
    EXPECT_FALSE(kz8_save_game(1)) << fault.name;
    expectFirstSaveKept(fault.name);
  }
  kz8_reset_safe_file_ops();
  EXPECT_TRUE(kz8_save_game(1)) << "the real writer works again";
  EXPECT_EQ(g_saveFileManager->slot(1).m_percent, 90);
}

TEST_F(SaveSlots, ASaveThatCannotCreateItsFileKeepsTheCaption) {
  saveFirstGame();
  // The temporary file's name is taken by a folder.
  std::filesystem::create_directory(slotPath(1) + SAFE_FILE_TEMP_SUFFIX);
  EXPECT_FALSE(kz8_save_game(1));
  EXPECT_EQ(readFile(slotPath(1)), m_firstFile);
  EXPECT_EQ(g_saveFileManager->slotCaption(1), m_firstCaption);
}

// The writer stops the process after this many bytes of the new file.
constexpr size_t KILL_AFTER = 20;
size_t killedWrite(const void* data, size_t, FILE* file) {
  fwrite(data, 1, KILL_AFTER, file);
  fflush(file);
  raise(SIGKILL);
  return 0;
}

TEST_F(SaveSlots, AProcessKilledInTheMiddleOfASaveLeavesThePreviousOneReadable) {
  saveFirstGame();
  const std::string firstBody = kz8_read_save_file(slotPath(1));
  ASSERT_FALSE(firstBody.empty());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kz8_safe_file_ops().write = killedWrite;
    kz8_save_game(1);
    _exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(kz8_read_save_file(slotPath(1)), firstBody);
  EXPECT_EQ(std::filesystem::file_size(slotPath(1) + SAFE_FILE_TEMP_SUFFIX), KILL_AFTER);
  // A restart scans the old save and removes the half-written temporary file.
  makeManager();
  EXPECT_EQ(g_saveFileManager->slot(1).m_percent, 40);
  EXPECT_FALSE(fileExists(slotPath(1) + SAFE_FILE_TEMP_SUFFIX));
  EXPECT_TRUE(kz8_save_game(1));
  EXPECT_FALSE(fileExists(slotPath(1) + SAFE_FILE_TEMP_SUFFIX));
}

// The history file follows its save: a kill between the two once left the new
// save beside the previous game's history. Now the new save goes without one
// (the history is of no use to a restore), and a failed save keeps both.
TEST_F(SaveSlots, ASaveIsNeverLeftWithThePreviousGamesHistory) {
  // The history of the game being saved: it grows as the game goes on.
  delete g_playerHistory;
  g_playerHistory = new PlayerHistoryManager();
  g_playerHistory->addEvent(UIM_START_HELP);
  saveFirstGame();
  const std::string history = slotPath(1) + ".history";
  const std::string firstHistory = m_firstHistory;
  ASSERT_EQ(readFile(history), firstHistory);
  g_playerHistory->addEvent(UIM_START_OPTIONS);
  ASSERT_NE(g_playerHistory->text(), firstHistory);

  kz8_safe_file_ops().write = shortWrite;
  EXPECT_FALSE(kz8_save_game(1));
  kz8_reset_safe_file_ops();
  EXPECT_EQ(readFile(slotPath(1)), m_firstFile);
  EXPECT_EQ(readFile(history), firstHistory) << "a failed save keeps its history";

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The save goes through; the process dies in the history's write.
    kz8_safe_file_ops().write = [](const void* data, size_t size, FILE* file) -> size_t {
      static int s_writes = 0;
      if (++s_writes == 2) killedWrite(data, size, file);
      return fwrite(data, 1, size, file);
    };
    kz8_save_game(1);
    _exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_NE(kz8_read_save_file(slotPath(1)).find("<percent>90</percent>"), std::string::npos) << "the new save";
  EXPECT_FALSE(fileExists(history));
  makeManager();
  EXPECT_EQ(g_saveFileManager->slot(1).m_percent, 90);
  EXPECT_EQ(filesIn(m_user.path()), std::vector<std::string>({"TL3Save_0.001"}));
  EXPECT_TRUE(kz8_save_game(1));
  EXPECT_EQ(readFile(history), g_playerHistory->text());
}

// A history that cannot be written is not worth failing its save for: the
// save stands, and the slot's next save writes the history, changed or not.
TEST_F(SaveSlots, AHistoryThatCannotBeWrittenLeavesItsSaveAndComesWithTheNext) {
  startGame("room");
  makeManager();
  const std::string history = slotPath(1) + HISTORY_FILE_SUFFIX;
  // The history's temporary file's name is taken by a folder.
  std::filesystem::create_directory(history + SAFE_FILE_TEMP_SUFFIX);
  EXPECT_TRUE(kz8_save_game(1));
  EXPECT_TRUE(g_saveFileManager->isSlotUsed(1));
  EXPECT_FALSE(fileExists(history));
  std::filesystem::remove(history + SAFE_FILE_TEMP_SUFFIX);
  EXPECT_TRUE(kz8_save_game(1));
  EXPECT_EQ(readFile(history), g_playerHistory->text());
}

// ---------------------------------------------------------------------------
// Autosaves written off the main thread
// ---------------------------------------------------------------------------

// The save writer's file steps, recorded in order ("write", "sync", "synced"),
// with every sync held until the gate opens. The gate opens when the test
// opens it, when a write comes while a sync is held (a save that did not wait
// for the one before), or after a few seconds, so a broken order shows as a
// failure and never as a hang.
class SyncGate {
 public:
  SyncGate() {
    s_gate = this;
    SafeFileOps& ops = kz8_safe_file_ops();
    ops.write = [](const void* data, size_t size, FILE* file) {
      s_gate->record("write");
      return fwrite(data, 1, size, file);
    };
    ops.sync = [](FILE* file) {
      s_gate->hold();
      return fsync(fileno(file));
    };
  }
  ~SyncGate() {
    open();
    kz8_reset_safe_file_ops();
    s_gate = nullptr;
  }

  void open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  // Waits until a sync is held (true), or a few seconds pass (false).
  bool waitForHeldSync() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_held; });
  }
  // Opens the gate after a while, or at once when a write comes meanwhile.
  void openAfter(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const size_t writes = count("write");
    m_changed.wait_for(lock, wait, [&] { return count("write") > writes; });
    m_open = true;
    m_changed.notify_all();
  }
  std::vector<std::string> steps() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_steps;
  }

 private:
  void record(const char* step) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_steps.push_back(step);
    m_changed.notify_all();
  }
  void hold() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_steps.push_back("sync");
    m_held = true;
    m_changed.notify_all();
    m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_open; });
    m_steps.push_back("synced");
  }
  size_t count(const char* step) const { return std::count(m_steps.begin(), m_steps.end(), step); }

  static SyncGate* s_gate;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_steps;
  bool m_held = false;
  bool m_open = false;
};
SyncGate* SyncGate::s_gate = nullptr;

class Autosaves : public SavesTest {
 protected:
  // An autosave of a game at 40 percent in place, and the game gone on to 90.
  void SetUp() override {
    SavesTest::SetUp();
    startGame("room");
    g_game->m_percent = 40;
    g_game->m_activePlayerName = "tamsel";  // a restore needs a player the globals answer for
    makeManager();
    ASSERT_TRUE(kz8_autosave());
    ASSERT_TRUE(g_saveFileManager->finishSaving());
    m_oldBody = kz8_read_save_file(slotPath(0));
    ASSERT_NE(m_oldBody.find("<percent>40</percent>"), std::string::npos);
    g_game->m_percent = 90;
  }

  std::string m_oldBody;
};

TEST_F(Autosaves, TheGameGoesOnWhileTheSyncIsUnderWayAndTheOldSaveStaysWhole) {
  SyncGate gate;
  ASSERT_TRUE(kz8_autosave());  // answers with the sync held
  ASSERT_TRUE(gate.waitForHeldSync());
  EXPECT_EQ(kz8_read_save_file(slotPath(0)), m_oldBody) << "a kill now leaves the old save";
  gate.open();
  EXPECT_TRUE(g_saveFileManager->finishSaving());
  EXPECT_NE(kz8_read_save_file(slotPath(0)).find("<percent>90</percent>"), std::string::npos);
  EXPECT_EQ(g_saveFileManager->slot(0).m_percent, 90);
  EXPECT_EQ(filesIn(m_user.path()), std::vector<std::string>({"TL3Save_0.000", "TL3Save_0.000.history"}));
}

TEST_F(Autosaves, TheNextSaveWaitsForThePreviousOnesSync) {
  SyncGate gate;
  ASSERT_TRUE(kz8_autosave());
  ASSERT_TRUE(gate.waitForHeldSync());
  std::thread opener([&] { gate.openAfter(std::chrono::milliseconds(300)); });
  g_game->m_percent = 95;
  const bool saved = kz8_autosave();
  opener.join();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(g_saveFileManager->finishSaving());
  const std::vector<std::string> steps = gate.steps();
  EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + std::min<size_t>(steps.size(), 4)),
            std::vector<std::string>({"write", "sync", "synced", "write"}));
  EXPECT_NE(kz8_read_save_file(slotPath(0)).find("<percent>95</percent>"), std::string::npos);
}

TEST_F(Autosaves, ARestoreReadsTheSaveUnderWayOnceItIsWhole) {
  SyncGate gate;
  ASSERT_TRUE(kz8_autosave());
  ASSERT_TRUE(gate.waitForHeldSync());
  std::thread opener([&] { gate.openAfter(std::chrono::milliseconds(300)); });
  startGame("attic");
  const bool restored = restoreAutoSave();
  opener.join();
  ASSERT_TRUE(restored);
  EXPECT_EQ(g_game->m_percent, 90);
  EXPECT_EQ(g_location->name(), "room");
}

// The cuneform autosaves at every click, which the history does not record:
// its file is written again only when the history changed since this slot's
// last one, and a slot that never had it written gets it whatever the revision.
TEST_F(Autosaves, AnUnchangedHistoryIsNotWrittenAgain) {
  delete g_playerHistory;
  g_playerHistory = new PlayerHistoryManager();
  g_playerHistory->addEvent(UIM_START_HELP);
  const std::string history = slotPath(0) + HISTORY_FILE_SUFFIX;
  auto autosave = [] {
    ASSERT_TRUE(kz8_autosave());
    ASSERT_TRUE(g_saveFileManager->finishSaving());
  };

  autosave();
  EXPECT_EQ(readFile(history), g_playerHistory->text());
  // The file no longer holds the history, but the history did not change: the
  // file is not touched.
  writeFile(history, "not written again");
  autosave();
  EXPECT_EQ(readFile(history), "not written again");
  EXPECT_NE(kz8_read_save_file(slotPath(0)).find("<percent>90</percent>"), std::string::npos)
      << "the save itself is written";
  // Another slot has never had it written.
  ASSERT_TRUE(kz8_save_game(1));
  EXPECT_EQ(readFile(slotPath(1) + HISTORY_FILE_SUFFIX), g_playerHistory->text());
  // A changed history is written.
  g_playerHistory->addEvent(UIM_START_OPTIONS);
  autosave();
  EXPECT_EQ(readFile(history), g_playerHistory->text());
}

TEST_F(Autosaves, AProcessKilledDuringTheSyncLeavesTheOldSave) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kz8_safe_file_ops().sync = [](FILE*) -> int {
      raise(SIGKILL);
      return 0;
    };
    kz8_autosave();
    g_saveFileManager->finishSaving();
    _exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(kz8_read_save_file(slotPath(0)), m_oldBody);
}

// ---------------------------------------------------------------------------
// restoreGame
// ---------------------------------------------------------------------------

TEST_F(SaveSlots, RestoreGameCompletesTheRestore) {
  Game& game = startGame("room");
  game.m_sessions = 4;
  g_globalVars->setGVar("tamsel_idle_counter", 12);
  g_globalVars->setGVar("a", 5);
  game.m_activePlayerName = "tamsel";
  makeManager();
  ASSERT_TRUE(kz8_save_game(3));
  startGame("attic");
  g_game->m_gameNum = 99;  // marks the running game
  // What the running game left in the services that outlive it: a scene of its
  // location, an open cipher with a guess waiting and a letter selected, the
  // cuneform puzzle's waiting placement and selected tile (it opens only with
  // its pictures and font), and the hint chosen on its globals.
  delete g_sceneManager;
  g_sceneManager = new SceneManager();
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("noop"), false));
  delete g_minigame_encryption;
  g_minigame_encryption = new MinigameEncryption();
  g_minigame_encryption->setupText("ab", "cipher");
  g_minigame_encryption->restoreGuess('a', 'b');
  g_minigame_encryption->restoreSelected('a');
  delete g_minigame_cuneform;
  g_minigame_cuneform = new MinigameCuneform();
  g_minigame_cuneform->restorePlacement(0, 0);
  g_minigame_cuneform->restoreSelected(0);
  delete g_hints;
  g_hints = new Hints("<hints><hint id=\"H_A_UNSET\"><equals global=\"a\" value=\"0\"/></hint>"
                      "<hint id=\"H_A_SET\"><equals global=\"a\" value=\"5\"/></hint></hints>");
  g_hints->setStartHint("H_A_UNSET");
  g_hints->refresh();
  ASSERT_TRUE(g_hints->hintChosen());
  ASSERT_EQ(g_hints->currentIndex(), 0);

  ASSERT_TRUE(restoreGame(3));
  // That the scenes went before the old location did cannot be seen here:
  // cancelling them touches no object of it.
  EXPECT_EQ(g_sceneManager->runnerCount(), 0);
  EXPECT_FALSE(g_minigame_encryption->isActive());
  EXPECT_TRUE(g_minigame_encryption->pendingGuesses().empty());
  EXPECT_EQ(g_minigame_encryption->selected(), 0);
  EXPECT_TRUE(g_minigame_cuneform->pendingPlacements().empty());
  EXPECT_FALSE(g_minigame_cuneform->tileSelected());
  EXPECT_EQ(g_hints->currentIndex(), 1) << "chosen again on the restored globals";
  EXPECT_NE(g_game->m_gameNum, 99);
  EXPECT_EQ(g_location->name(), "room");
  EXPECT_EQ(g_game->m_sessions, 5);
  EXPECT_TRUE(g_game->m_fadeInPending);
  EXPECT_FALSE(g_game->m_changePending);
  EXPECT_EQ(g_globalVars->getGVar("a"), 5);
  EXPECT_EQ(g_globalVars->getGVar("tamsel_idle_counter"), 0);
  // The old game took its interface with it; the restored game has its own,
  // taking input. (Its autosave countdown and inventory reopening, stopped
  // and cleared, are what a new interface starts with.)
  ASSERT_NE(g_ui, nullptr);
  EXPECT_TRUE(g_ui->m_inputOn);
}

TEST_F(SaveSlots, ASlotThatFailsItsChecksLeavesTheRunningGame) {
  const std::pair<const char*, std::string> bodies[] = {
      {"no location", body("\t<percent>4</percent>\n")},
      {"a location the data lacks", body("\t<location>cellar</location>\n")},
      {"a stray text node", body("\tstray\n\t<location>room</location>\n")},
      {"a completion percentage above 100", body("\t<percent>101</percent>\n\t<location>room</location>\n")},
      {"an achievement above 100",
       body("\t<location>room</location>\n\t<achievement name=\"first\" percent=\"101\" />\n")},
  };
  startGame("attic");
  Game* running = g_game;
  Location* location = g_location;
  for (const auto& [name, text] : bodies) {
    writeFile(slotPath(2), kz8_pack_save_game(text, 7));
    makeManager();
    EXPECT_FALSE(restoreGame(2)) << name;
    EXPECT_EQ(g_game, running) << name;
    EXPECT_EQ(g_location, location) << name;
  }
  EXPECT_FALSE(restoreGame(5)) << "an empty slot";
  EXPECT_FALSE(restoreAutoSave()) << "no autosave";
  EXPECT_EQ(g_game, running);
}

}  // namespace
}  // namespace kz8test
