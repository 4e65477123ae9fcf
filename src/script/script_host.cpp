// The default script host (see script_host.h).
#include "script/script_host.h"

#include "core/log.h"

namespace {

// Ends the process through kz8_fatal with "script host: <question> is not available". Being
// [[noreturn]], it lets the bool and int methods below end with the call and no return statement.
[[noreturn]] void unavailable(const char* question) {
  kz8_fatal(kz8_format("script host: %s is not available", question));
}

// The host that g_scriptHost points at until a game installs its own, and again whenever
// kz8_set_script_host is given null.
ScriptHost s_defaultHost;

}  // namespace

ScriptHost* g_scriptHost = &s_defaultHost;

// Mapping null to the default host keeps g_scriptHost from ever being null, so callers never test
// it before a virtual call.
void kz8_set_script_host(ScriptHost* host) { g_scriptHost = host ? host : &s_defaultHost; }

// This is the one question the default host answers instead of ending the process, so a game
// without its own host still counts as not in the tutorial.
bool ScriptHost::tutorialMode() { return false; }

// Each default below is fatal. A game host overrides the methods its interface supports, and any
// it leaves alone stays fatal when a script reaches it.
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
