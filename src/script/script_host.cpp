// The default script host (see script_host.h).
#include "script/script_host.h"

#include "core/log.h"

namespace {

[[noreturn]] void unavailable(const char* question) {
  kz8_fatal(kz8_format("script host: %s is not available", question));
}

ScriptHost s_defaultHost;

}  // namespace

ScriptHost* g_scriptHost = &s_defaultHost;

void kz8_set_script_host(ScriptHost* host) { g_scriptHost = host ? host : &s_defaultHost; }

bool ScriptHost::inScene() { return false; }
const char* ScriptHost::currentObjectName() { return "None"; }
bool ScriptHost::tutorialMode() { return false; }

const char* ScriptHost::locationName() { unavailable("the location"); }
bool ScriptHost::objectExists(const char*) { unavailable("the location's objects"); }
bool ScriptHost::objectIsHolding(const char*) { unavailable("the location's objects"); }
bool ScriptHost::objectIsMega(const char*) { unavailable("the location's objects"); }
bool ScriptHost::objectPosition(const char*, float*, float*) { unavailable("the location's objects"); }
bool ScriptHost::objectRouteTarget(const char*, float*, float*) { unavailable("the location's objects"); }
bool ScriptHost::isPointInWalkArea(float, float, const char*) { unavailable("the location's areas"); }
bool ScriptHost::isMapZoneCellTaken(int, int) { unavailable("the location's map zone"); }

bool ScriptHost::cameraScrolling() { unavailable("the camera"); }
bool ScriptHost::cameraBusy() { unavailable("the camera"); }

bool ScriptHost::isObjectInScene(const char*) { unavailable("the scene manager"); }
int ScriptHost::sceneRunnerCount() { unavailable("the scene manager"); }
const char* ScriptHost::currentSceneName() { unavailable("the scene manager"); }
bool ScriptHost::isCurrentSceneGlobal() { unavailable("the scene manager"); }

bool ScriptHost::isChosenSubject(const char*) { unavailable("the speech menu"); }
void ScriptHost::setSubjectHandled() { unavailable("the speech menu"); }
bool ScriptHost::subjectHandled() { unavailable("the speech menu"); }
bool ScriptHost::isSelectedItem(const char*) { unavailable("the inventory"); }
bool ScriptHost::playerHolds(const char*) { unavailable("the inventory"); }
void ScriptHost::requireSubjects() { unavailable("the speech menu"); }
bool ScriptHost::hasSubjectsLeft() { unavailable("the speech menu"); }
bool ScriptHost::hasLoopSubjectsLeft() { unavailable("the speech menu"); }
void ScriptHost::runSpeechItemMissing() { unavailable("the speech menu"); }
void ScriptHost::lowerSpeechMenuLevel() { unavailable("the speech menu"); }
bool ScriptHost::speechMenuExited() { unavailable("the speech menu"); }
bool ScriptHost::noSubjectMatched() { unavailable("the speech menu"); }

int ScriptHost::uiMode() { unavailable("the user interface"); }
bool ScriptHost::uiInputOn() { unavailable("the user interface"); }
bool ScriptHost::hasHoveredObject() { unavailable("the user interface"); }
bool ScriptHost::isLiftedObjectNamed(const char*) { unavailable("the user interface"); }
bool ScriptHost::isSecondaryObjectNamed(const char*) { unavailable("the user interface"); }
void ScriptHost::mouseWorldPosition(float*, float*) { unavailable("the user interface"); }

int ScriptHost::speechCountForObject(const char*, const char*) { unavailable("the speech history"); }
int ScriptHost::speechCountForKey(const char*, const char*, const char*) { unavailable("the speech history"); }
int ScriptHost::speechCount(const char*) { unavailable("the speech history"); }

bool ScriptHost::isMusicPlaying() { unavailable("the audio manager"); }
