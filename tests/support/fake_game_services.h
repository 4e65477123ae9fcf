// A stand-in for the engine's game services (menus/game_services.h), for
// tests of the menus and the interface without an engine. It is installed as
// g_gameServices for its lifetime and puts back what was there when it goes.
// It writes each action into `calls` in order ("start <location>", with
// " tutorial" for a tutorial game; "save 3", "autosave", "restore 2",
// "restore autosave", "recreateInterface") and answers from its fields.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/mode_stack.h"
#include "menus/game_services.h"

namespace kz8test {

class FakeGameServices : public GameServices {
 public:
  FakeGameServices() : m_previous(g_gameServices) { g_gameServices = this; }
  ~FakeGameServices() override { g_gameServices = m_previous; }
  FakeGameServices(const FakeGameServices&) = delete;
  FakeGameServices& operator=(const FakeGameServices&) = delete;

  bool gameExists() override { return game; }
  bool interfaceTakesInput() override { return interfaceInput; }
  void recreateInterface() override { calls.push_back("recreateInterface"); }
  // As the engine's: the new game's fade mode goes on the stack.
  void startGame(const char* location, bool tutorial) override {
    calls.push_back(std::string("start ") + location + (tutorial ? " tutorial" : ""));
    if (g_modeStack) g_modeStack->push(MODE_START_GAME);
  }
  bool saveToSlot(int slot) override {
    calls.push_back("save " + std::to_string(slot));
    return saveSucceeds;
  }
  void autosave() override { calls.push_back("autosave"); }
  bool restoreSlot(int slot) override {
    calls.push_back("restore " + std::to_string(slot));
    return restoreSucceeds;
  }
  bool restoreAutosave() override {
    calls.push_back("restore autosave");
    return restoreSucceeds;
  }

  // How many times the action was asked for ("autosave").
  int count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }

  bool game = false;
  bool interfaceInput = true;
  bool saveSucceeds = true;
  bool restoreSucceeds = true;
  std::vector<std::string> calls;

 private:
  GameServices* m_previous;
};

}  // namespace kz8test
