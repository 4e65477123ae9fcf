// The script interpreter: KessaScript::Process_logic_script runs a script from
// its context until the script yields for this logic step or finishes. Control
// flow, conditions, globals and calls are its own; objects, the camera, the
// scene runners, the speech history and the music it asks the world directly,
// the inventory, the speech menu and the interface the running game (its
// world events).
#include <cstring>
#include <string>

#include "core/log.h"
#include "core/random.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/script_condition.h"
#include "script/script_error.h"
#include "script/scene_manager.h"
#include "script/script_words.h"
#include "world/host_queries.h"
#include "world/world_events.h"

namespace {

// Instructions one run may take before it yields. A logic step of a real script
// is a few hundred; a loop that never waits (a damaged or hand-edited file)
// would hold the game for ever, so it ends in the script error instead.
constexpr int MAX_SCRIPT_STEPS = 1000000;

// The interface, the inventory and the speech menu belong to the running game.
WorldEvents& events() {
  // A null g_worldEvents is fatal here. Every opcode on the inventory, the speech menu or the
  // interface therefore needs a running game with its world events installed.
  if (!g_worldEvents) kz8_fatal("script host: the user interface is not available");
  return *g_worldEvents;
}

// Each call asks the world events for a fresh copy, so two reads within one instruction may see
// different states.
InterfaceState interfaceState() { return events().interfaceState(); }

bool isLiftedObjectNamed(const char* name) {
  const InterfaceState ui = interfaceState();
  // A lifted object matches only while a drag is in progress. If liftDragging is false, the result
  // is false whatever liftedObject holds.
  return ui.liftDragging && kz8_host_slot_is_named(ui.liftedObject, name);
}

bool isSecondaryObjectNamed(const char* name) { return kz8_host_slot_is_named(interfaceState().secondaryObject, name); }

}  // namespace

// One run of one script. Reads go through the run's own cursor, so a script
// function that starts another run on the same engine cannot move this one.
class ScriptRun {
 public:
  // The word reader is bounded by wordsAvailable for this data. The run keeps its position in the
  // context's pc, so a yielded script resumes where it stopped.
  ScriptRun(KessaScript& engine, ScriptContext& context)
      : m_engine(engine), m_context(context), m_words(context.data, engine.wordsAvailable(context.data)) {}

  bool run();

  // The condition evaluator's reader.
  uint16_t word(int index) const { return m_words.word(index); }
  // Reads an operator word, then two values. Operators 0 to 4 mean ==, !=, >=, > and <=, and any
  // other operator word means <. For example, operator 3 with a = 5 and b = 2 gives 5 > 2, which
  // is true.
  bool compare(int& pc) {
    uint16_t op = m_words.word(pc++);
    int32_t a = value(pc);
    int32_t b = value(pc);
    switch (op) {
      case 0: return a == b;
      case 1: return a != b;
      case 2: return a >= b;
      case 3: return a > b;
      case 4: return a <= b;
      default: return a < b;
    }
  }
  // Ends the script through scriptError with the offending item's number.
  [[noreturn]] void illegal(int item) const { scriptError("illegal %d", item); }

 private:
  // The readers take pc by reference, so consecutive calls walk the operands in order. Each opcode
  // case must read every operand, even unused ones, or the next opcode is misread.
  uint16_t next() { return m_words.word(m_context.pc++); }
  const char* string() { return m_words.string(m_context.pc); }
  // A kind word comes first. VALUE_INT is followed by an inline int32, and any other kind is
  // followed by a global's name, whose current value is used.
  int32_t value(int& pc) {
    uint16_t kind = m_words.word(pc++);
    if (kind == VALUE_INT) return m_words.int32(pc);
    return globals().getGVar(m_words.string(pc));
  }
  // Reads a test's target and jumps there unless the test holds.
  void test(bool holds) {
    // The target is read whether or not the test holds, so a holding test continues just past its
    // operands.
    int target = next();
    if (!holds) m_context.pc = target;
  }
  static GlobalVars& globals() {
    // Every globals access checks that the global variables exist.
    KZ8_CHECK(g_globalVars);
    return *g_globalVars;
  }

  void setRandom(const char* name, int n, bool different);
  bool endLoop(bool loopSubjects);
  int speechCounts(bool with, const char* a, const char* b);

  KessaScript& m_engine;
  ScriptContext& m_context;
  ScriptWords m_words;
};

// Returns true when the script yielded and should run again on a later logic step, and false when
// it finished or the context is empty. The outer run's data is saved and restored, so a function
// that starts a nested run leaves m_runData pointing at the caller's script.
bool KessaScript::Process_logic_script(ScriptContext& context, bool trace) {
  if (context.isEmpty()) {
    m_runData = nullptr;
    return false;
  }
  const unsigned char* outerRunData = m_runData;
  ScriptRunScope scope(context.name, trace);
  m_runData = context.data;
  ScriptRun run(*this, context);
  bool yielded = run.run();
  m_runData = outerRunData;
  return yielded;
}

bool ScriptRun::run() {
  int& pc = m_context.pc;
  // A pc of 0 means start from the beginning, which is word(0) / 2 + 1. For example, word 0 = 10
  // starts execution at word 6. SC_END and SC_RESTART set pc to 0 so the next run starts there
  // again.
  if (pc == 0) pc = m_words.word(0) / 2 + 1;
  for (int steps = 1;; steps++) {
    if (steps > MAX_SCRIPT_STEPS) scriptError("runs %d instructions without yielding", MAX_SCRIPT_STEPS);
    // Records where the opcode began. Each wait rewinds pc to this point before yielding, so the
    // whole instruction, including its test, is re-read on the next run.
    int at = pc;
    uint16_t op = next();
    switch (op) {
      // --- control ---------------------------------------------------------
      case SC_IF: {
        // The jump target comes before the condition. The evaluator reads the condition from pc
        // onward, and a false result jumps to the target.
        int target = next();
        if (!kz8_evaluate_condition(*this, pc)) pc = target;
        break;
      }
      // Finishes and rewinds. SC_FINISH also finishes but keeps pc just past itself, SC_QUIT
      // yields with pc past itself, and SC_RESTART yields with pc at 0.
      case SC_END:
        pc = 0;
        return false;
      case SC_GOTO:
        pc = next();
        break;
      case SC_QUIT:
        scriptTrace(" QUIT");
        return true;
      case SC_FINISH:
        scriptTrace(" SC_FINISH");
        return false;
      case SC_RESTART:
        pc = 0;
        return true;
      case SC_FINISH_IF_UI_BUSY:
        // A non-zero interface mode finishes the run with pc already past this opcode.
        if (interfaceState().mode != 0) return false;
        break;
      case SC_NOP:
        // The single operand word is read and discarded.
        next();
        break;

      // --- calls and globals -----------------------------------------------
      case SC_CALL:
        // A true result from the called function makes this run yield, with pc past the call.
        if (m_engine.callFunction(m_context)) {
          scriptTrace(" #function says quit");
          return true;
        }
        break;
      case SC_SETGLOBALFLAG: {
        const char* name = string();
        uint16_t type = next();
        // SET_TYPE_WORD stores a 16-bit literal, so 0 to 65535. SET_TYPE_CALL runs a function and
        // stores its result. Any other type word ends the script.
        if (type == SET_TYPE_WORD) {
          uint16_t value = next();
          scriptTrace(" SET GLOBAL %s, %d", name, value);
          globals().setGVar(name, value);
        } else if (type == SET_TYPE_CALL) {
          globals().setGVar(name, m_engine.callFunction(m_context));
        } else {
          scriptError(" Illegal type %d in SC_SETGLOBALFLAG", type);
        }
        break;
      }
      case SC_INC_GLOBAL:
        globals().incGVar(string());
        break;
      case SC_DEC_GLOBAL:
        globals().decGVar(string());
        break;
      case SC_SET_GLOBAL_RANDOM:
      case SC_SET_GLOBAL_RANDOM_NEW: {
        const char* name = string();
        // Draws from 0 to n - 1. The NEW form also avoids repeating the global's current value.
        setRandom(name, next(), op == SC_SET_GLOBAL_RANDOM_NEW);
        break;
      }
      case SC_WAIT_GLOBAL: {
        const char* name = string();
        uint16_t value = next();
        // The global is compared with a 16-bit literal. Until they match, the run rewinds to the
        // opcode and yields.
        if (globals().getGVar(name) != value) {
          pc = at;
          return true;
        }
        break;
      }

      // --- debug -----------------------------------------------------------
      case SC_DEBUG_NUMBER:
        scriptTrace(" DEBUG %d", next());
        break;
      case SC_DEBUG_GLOBAL: {
        const char* name = string();
        int32_t value = globals().getGVar(name);  // looked up even untraced: a bad name is fatal
        scriptTrace(" GLOBAL %s == %d", name, value);
        break;
      }
      case SC_DEBUG_TEXT: {
        const char* text = string();
        // The object's name is looked up only when tracing is on.
        if (kz8_script_traced()) scriptTrace(" DEBUG - %s %s", kz8_host_current_object_name(), text);
        break;
      }

      // --- waits -----------------------------------------------------------
      case SCENEWAITFOR: {
        const char* name = string();
        // The checks come in a fixed order: an unknown object ends the script first, then use
        // outside a scene. Only after both does the wait repeat while the object holds.
        if (!kz8_host_object_exists(name)) scriptError("SCENEWAITFOR can't find object [%s]\n", name);
        if (!kz8_scene_running()) scriptError("Using #scene-waits-for[%s] in a logic script - scene only", name);
        if (!kz8_host_object_is_holding(name)) {
          pc = at;
          return true;
        }
        break;
      }
      case SC_WAIT_CAMERA_SCROLL:
        if (kz8_host_camera_scrolling()) {
          pc = at;
          return true;
        }
        break;
      case SC_WAIT_CAMERA:
        // Unlike SC_WAIT_CAMERA_SCROLL, this also waits while the camera reports busy.
        if (kz8_host_camera_scrolling() || kz8_host_camera_busy()) {
          pc = at;
          return true;
        }
        break;

      // --- speech loops ----------------------------------------------------
      case START_SPEECH_LOOP: {
        // requireSubjects is fatal when the menu has no subject. The loop start pushed here is pc
        // just past this opcode. The stack and its depth live on the engine, so they persist
        // across runs and yields.
        events().requireSubjects();
        int& depth = m_engine.m_loopDepth;
        if (depth >= MAX_SPEECH_LOOPS) scriptError("START_SPEECH_LOOP nested deeper than %d loops", MAX_SPEECH_LOOPS);
        m_engine.m_loopStack[depth++] = pc;
        break;
      }
      case END_SCRIPT_LOOP:
      case END_SCRIPT_LOOP_IF_SUBJECTS:
        // endLoop returns true only when it yields.
        if (endLoop(op == END_SCRIPT_LOOP_IF_SUBJECTS)) return true;
        break;

      // --- tests on the speech menu, inventory and interface ----------------
      case SC_IF_CHOSEN_SUBJECT: {
        bool holds = events().isChosenSubject(string());
        // A match marks the subject handled before the test jumps. endLoop reads that mark to
        // decide whether the pass needs its missing-item handling.
        if (holds) events().setSubjectHandled();
        test(holds);
        break;
      }
      case SC_IF_SELECTED_ITEM:
        test(events().isSelectedItem(string()));
        break;
      case SC_IF_HOLDS_ITEM:
        test(events().playerHolds(string()));
        break;
      case SC_IF_NOT_HOLDS_ITEM:
        test(!events().playerHolds(string()));
        break;
      case SC_IF_SPEECH_MENU_EXITED:
        test(events().speechMenuExited());
        break;
      case SC_IF_NO_SUBJECT_MATCHED:
        test(events().noSubjectMatched());
        break;
      case SC_IF_LIFTED_OBJECT:
        test(isLiftedObjectNamed(string()));
        break;
      case SC_IF_INPUT_ON:
        test(interfaceState().inputOn);
        break;
      case SC_IF_IDLE:
        // Idle means no scene runners and interface mode 0; both must hold.
        test(kz8_scene_runner_count() == 0 && interfaceState().mode == 0);
        break;
      case SC_IF_OBJECT_HOVERED:
        test(interfaceState().hoveredObject != NO_OBJECT);
        break;
      case SC_IF_SECONDARY_OBJECT:
        test(isSecondaryObjectNamed(string()));
        break;
      case SC_IF_MUSIC_PLAYING:
        test(kz8_host_is_music_playing());
        break;

      // --- tests on the location and its objects ----------------------------
      case SC_IF_WITHIN: {
        const char* name = string();
        int x1 = next(), y1 = next(), x2 = next(), y2 = next();
        float x, y;
        if (!kz8_host_object_position(name, &x, &y)) scriptError("cant find object [%s] in if_within", name);
        // The bounds are strict, so a point on the border fails. With x1 = 10 and x2 = 20, x = 10
        // is outside.
        test(x1 < x && x < x2 && y1 < y && y < y2);
        break;
      }
      case SC_IF_WITHIN_POLY:
      case SC_IF_ROUTE_TARGET_WITHIN_POLY: {
        const char* name = string();
        const char* area = string();
        float x, y;
        // IF_WITHIN_POLY tests the object's position, while the route form tests where its route
        // is heading.
        bool found = op == SC_IF_WITHIN_POLY ? kz8_host_object_position(name, &x, &y) : kz8_host_object_route_target(name, &x, &y);
        if (!found)
          scriptError("cant find object [%s] in %s", name,
                      op == SC_IF_WITHIN_POLY ? "if_within_poly" : "if_route_target_within_poly");
        test(kz8_host_point_in_walk_area(x, y, area));
        break;
      }
      case SC_IF_MOUSE_IN_POLY: {
        const char* area = string();
        float x, y;
        const InterfaceState ui = interfaceState();
        // Tests the pointer's world position from the interface state, not an object's position.
        x = ui.pointerWorldX;
        y = ui.pointerWorldY;
        test(kz8_host_point_in_walk_area(x, y, area));
        break;
      }
      case SC_IF_LOCATION:
        // strcmp makes this an exact, case-sensitive match with the current location's name.
        test(!strcmp(string(), kz8_host_location_name()));
        break;
      case SC_IF_MEGA:
        test(kz8_host_object_is_mega(string()));
        break;
      case SC_IF_OBJECT_IN_SCENE: {
        const char* name = string();
        // An unknown object ends the script. A known one is tested for being held by the running
        // scene.
        if (!kz8_host_object_exists(name)) scriptError("cant find object [%s] in if_object_in_scene", name);
        test(kz8_scene_holds_object(name));
        break;
      }
      case SC_IF_MAP_CELL: {
        // Operands come in the order column, then row.
        int column = next();
        int row = next();
        test(kz8_host_map_zone_cell_taken(column, row));
        break;
      }

      // --- tests on the speech history -------------------------------------
      case SC_IF_INTERACTED: {
        const char* name = string();
        // speechCounts also overwrites the global "result" as a side effect.
        test(speechCounts(false, name, nullptr) != 0);
        break;
      }
      case SC_IF_INTERACTED_WITH: {
        const char* a = string();
        const char* b = string();
        test(speechCounts(true, a, b) != 0);
        break;
      }
      case SC_IF_LOOKED:
      case SC_IF_ACTIONED: {
        const char* kind = op == SC_IF_LOOKED ? "look" : "action";
        test(kz8_host_speech_count_for_object(kind, string()) != 0);
        break;
      }
      case SC_IF_LOOKED_WITH:
      case SC_IF_ACTIONED_WITH: {
        const char* kind = op == SC_IF_LOOKED_WITH ? "look" : "action";
        const char* a = string();
        const char* b = string();
        test(kz8_host_speech_count_for_key(kind, a, b) != 0);
        break;
      }
      case SC_IF_LOCAL: {
        const char* name = string();
        uint16_t value = next();
        // Holds only when the scene-local key's count equals the 16-bit value exactly.
        test(kz8_host_speech_count(kz8_scene_local_key(name).c_str()) == value);
        break;
      }

      default:
        // Any opcode without a case ends the script.
        scriptError("Process_logic_script() finds weird token [object: %s]\n", kz8_host_current_object_name());
    }
  }
}

void ScriptRun::setRandom(const char* name, int n, bool different) {
  GlobalVars& vars = globals();
  // An empty range has no value to draw; one value cannot differ from itself.
  if (n == 0)
    scriptError("%s [%s] with an empty range", different ? "SC_SET_GLOBAL_RANDOM_NEW" : "SC_SET_GLOBAL_RANDOM", name);
  // A single value needs no redraw. Otherwise the draw repeats until it differs from the old
  // value. For example, n = 3 with old = 1 redraws until it gets 0 or 2, and an old value outside
  // 0 to n - 1 keeps the first draw.
  if (!different || n == 1) {
    vars.setGVar(name, kz8_rand_int(0, n - 1));
    return;
  }
  int32_t old = vars.getGVar(name);
  int32_t r;
  do {
    r = kz8_rand_int(0, n - 1);
  } while (r == old);
  vars.setGVar(name, r);
}

void ScriptEngine::setLoopDepth(int depth) {
  // Depth must stay within 0 to MAX_SPEECH_LOOPS, the bounds of the loop stack.
  if (depth < 0 || depth > MAX_SPEECH_LOOPS)
    kz8_fatal(kz8_format("speech loop depth %d outside 0..%d", depth, MAX_SPEECH_LOOPS));
  m_loopDepth = depth;
}

bool ScriptRun::endLoop(bool loopSubjects) {
  int& depth = m_engine.m_loopDepth;
  if (depth <= 0)
    scriptError(loopSubjects ? "END_SCRIPT_LOOP_IF_SUBJECTS but no loop!?" : "END_SCRIPT_LOOP but no loop!?");
  // With subjects left, pc returns to the innermost loop's start. A pass that handled a subject
  // carries on in this run. Otherwise the missing-item handling runs and the run yields.
  bool left = loopSubjects ? events().hasLoopSubjectsLeft() : events().hasSubjectsLeft();
  if (left) {
    m_context.pc = m_engine.m_loopStack[depth - 1];
    if (events().subjectHandled()) return false;
    events().runSpeechItemMissing();
    return true;
  }
  // Without subjects, the innermost loop is popped. The menu level is lowered only when an outer
  // loop remains.
  depth--;
  if (depth > 0) events().lowerSpeechMenuLevel();
  return false;
}

// SC_IF_INTERACTED(_WITH): "result" ends as the sum of both counts' results.
int ScriptRun::speechCounts(bool with, const char* a, const char* b) {
  int action = with ? kz8_host_speech_count_for_key("action", a, b) : kz8_host_speech_count_for_object("action", a);
  // "result" is read right after each count, so each read captures what that query left there.
  int32_t actionResult = globals().getGVar("result");
  int look = with ? kz8_host_speech_count_for_key("look", a, b) : kz8_host_speech_count_for_object("look", a);
  int32_t lookResult = globals().getGVar("result");
  // Adding as unsigned lets an overflowing sum wrap instead of overflowing a signed int.
  globals().setGVar("result", static_cast<int32_t>(static_cast<uint32_t>(actionResult) + static_cast<uint32_t>(lookResult)));
  // Returns 1 when either count is non-zero, otherwise 0.
  return action != 0 || look != 0;
}
