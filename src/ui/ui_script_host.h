// The script interpreter's questions about the in-game interface (the lifted,
// hovered and secondary objects, input, the UI mode and the pointer in the
// world) and about the carried items and speech menus. Without an interface (a
// location's init scripts run before the game makes it) input is off, the mode
// is play and nothing is hovered or lifted. Main thread only.
#pragma once

#include "script/script_host.h"

class UiScriptHost : public ScriptHost {
 public:
  int uiMode() override;
  bool uiInputOn() override;
  bool hasHoveredObject() override;
  bool isLiftedObjectNamed(const char* name) override;
  bool isSecondaryObjectNamed(const char* name) override;
  void mouseWorldPosition(float* x, float* y) override;

  // The carried items and the speech menu (g_inventory; fatal without a game).
  bool isChosenSubject(const char* subject) override;
  void setSubjectHandled() override;
  bool subjectHandled() override;
  bool isSelectedItem(const char* item) override;
  bool playerHolds(const char* item) override;
  void requireSubjects() override;
  bool hasSubjectsLeft() override;
  bool hasLoopSubjectsLeft() override;
  void runSpeechItemMissing() override;
  void lowerSpeechMenuLevel() override;
  bool speechMenuExited() override;
  bool noSubjectMatched() override;
};
