// What the interpreter asks of the in-game interface: the carried items and
// the speech menu, the interface's mode, input and pointed-at objects, and
// whether the tutorial runs. The world's own answers (the calling context,
// objects, the camera, the scene runners, the speech history, the music) the
// interpreter asks the world directly (world/host_queries.h,
// script/scene_manager.h). The default host answers that the tutorial does not
// run, and every other question with the fatal error "script host: <question>
// is not available"; the interface installs its own (g_scriptHost).
// Main thread only.
#pragma once

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // The game's tutorial flag (voiceover_wait only adds a tutorial line then).
  virtual bool tutorialMode();

  // Inventory and speech menu.
  virtual bool isChosenSubject(const char* subject);
  virtual void setSubjectHandled();
  virtual bool subjectHandled();
  virtual bool isSelectedItem(const char* item);
  virtual bool playerHolds(const char* item);
  virtual void requireSubjects();  // fatal when the speech menu has no subject
  virtual bool hasSubjectsLeft();
  virtual bool hasLoopSubjectsLeft();
  virtual void runSpeechItemMissing();
  virtual void lowerSpeechMenuLevel();
  virtual bool speechMenuExited();
  virtual bool noSubjectMatched();

  // User interface.
  virtual int uiMode();
  virtual bool uiInputOn();
  virtual bool hasHoveredObject();
  virtual bool isLiftedObjectNamed(const char* name);
  virtual bool isSecondaryObjectNamed(const char* name);
  virtual void mouseWorldPosition(float* x, float* y);
};

// Never null: the default host until a game installs its own.
extern ScriptHost* g_scriptHost;
// Installs host, or the default host for null.
void kz8_set_script_host(ScriptHost* host);
