// Helpers of the script tests: scripts assembled in process and served from
// memory through the script file loader, a small set of globals, and a script
// host whose answers the tests set.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kasm_assembler.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/script_host.h"
#include "support/test_support.h"

namespace kz8test {


// Files the script loader serves while a test runs.
void putFile(const std::string& path, const std::vector<uint8_t>& bytes);
void putFile(const std::string& path, const std::string& text);
void removeFile(const std::string& path);
void clearFiles();

// Assembles source; a failure ends the test with the diagnostics.
KasmResult assemble(const std::string& source, bool signatureWarnings = false);
// Assembles source into path, path.funct and path.funct.xml in memory.
void install(const std::string& source, const std::string& path = "test/compiled.kessa",
             bool signatureWarnings = false);

// Globals a, b, c, d = 0, result = 0, n = 7.
const char* const TEST_GLOBALS =
    "<globals><global name=\"a\" value=\"0\"/><global name=\"b\" value=\"0\"/>"
    "<global name=\"c\" value=\"0\"/><global name=\"d\" value=\"0\"/>"
    "<global name=\"result\" value=\"0\"/><global name=\"n\" value=\"7\"/></globals>";

struct FakeObject {
  float x = 0, y = 0;    // position
  float tx = 0, ty = 0;  // route target
  bool holding = false;
  bool mega = false;
  bool inScene = false;
};

struct Rect {
  float x1, y1, x2, y2;
};

class FakeHost : public ScriptHost {
 public:
  bool scene = false;
  bool tutorial = false;
  std::string object = "pim";
  std::string location = "hall";
  std::string sceneName = "look-pim";
  bool sceneGlobal = false;
  std::map<std::string, FakeObject> objects;
  std::map<std::string, Rect> areas;
  bool scrolling = false, busy = false;
  int runners = 0, mode = 0;
  bool inputOn = false, hovered = false, music = false;
  std::string lifted, secondary;
  float mouseX = 0, mouseY = 0;
  std::vector<std::pair<int, int>> takenCells;
  // Speech menu.
  std::vector<std::string> chosen;
  bool handled = false, exited = false, noMatch = false;
  int subjectsLeft = 0, loopSubjectsLeft = 0;
  int missingRuns = 0, levelsLowered = 0, requireCalls = 0;
  std::vector<std::string> carried, selected;
  // Speech history: counts by key ("kind-a-b" or "kind-object"); result values likewise.
  std::map<std::string, int> counts;
  std::vector<std::string> countKeysAsked;

  bool inScene() override { return scene; }
  const char* currentObjectName() override { return object.c_str(); }
  bool tutorialMode() override { return tutorial; }
  const char* locationName() override { return location.c_str(); }
  bool objectExists(const char* name) override { return objects.count(name) > 0; }
  bool objectIsHolding(const char* name) override { return objects.at(name).holding; }
  bool objectIsMega(const char* name) override { return objects.count(name) && objects.at(name).mega; }
  bool objectPosition(const char* name, float* x, float* y) override;
  bool objectRouteTarget(const char* name, float* x, float* y) override;
  bool isPointInWalkArea(float x, float y, const char* area) override;
  bool isMapZoneCellTaken(int column, int row) override;
  bool cameraScrolling() override { return scrolling; }
  bool cameraBusy() override { return busy; }
  bool isObjectInScene(const char* name) override { return objects.at(name).inScene; }
  int sceneRunnerCount() override { return runners; }
  const char* currentSceneName() override { return sceneName.c_str(); }
  bool isCurrentSceneGlobal() override { return sceneGlobal; }
  bool isChosenSubject(const char* subject) override;
  void setSubjectHandled() override { handled = true; }
  bool subjectHandled() override { return handled; }
  bool isSelectedItem(const char* item) override;
  bool playerHolds(const char* item) override;
  void requireSubjects() override { requireCalls++; }
  bool hasSubjectsLeft() override { return subjectsLeft-- > 0; }
  bool hasLoopSubjectsLeft() override { return loopSubjectsLeft-- > 0; }
  void runSpeechItemMissing() override { missingRuns++; }
  void lowerSpeechMenuLevel() override { levelsLowered++; }
  bool speechMenuExited() override { return exited; }
  bool noSubjectMatched() override { return noMatch; }
  int uiMode() override { return mode; }
  bool uiInputOn() override { return inputOn; }
  bool hasHoveredObject() override { return hovered; }
  bool isLiftedObjectNamed(const char* name) override { return lifted == name; }
  bool isSecondaryObjectNamed(const char* name) override { return secondary == name; }
  void mouseWorldPosition(float* x, float* y) override {
    *x = mouseX;
    *y = mouseY;
  }
  int speechCountForObject(const char* kind, const char* object) override;
  int speechCountForKey(const char* kind, const char* a, const char* b) override;
  int speechCount(const char* key) override;
  bool isMusicPlaying() override { return music; }
};

// Every script test: scripts from memory, the test globals, a fresh fake host.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:

  // Installs source and makes the engine of it.
  KessaScript& load(const std::string& source, bool signatureWarnings = false);
  // Runs the named script once from its start; returns the yield result.
  bool runOnce(const char* name, bool trace = false);
  // Runs ctx until it finishes (at most limit runs); returns the number of runs.
  int runToEnd(ScriptContext& context, int limit = 100);
  int32_t global(const char* name) { return m_globals->getGVar(name); }

  FakeHost m_host;
  std::unique_ptr<GlobalVars> m_globals;
  std::unique_ptr<KessaScript> m_engine;
};

}  // namespace kz8test
