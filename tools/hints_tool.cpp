// kz8-data hints: the hints of a data folder as the engine reads them: each
// hint's conditions and its number of answers (the text table's keys
// <id>_ANSWER_001 onward). Fails when a hint has no first answer or names a
// global that "globals/globals.xml" does not define; a file the engine would
// refuse ends the command with the engine's own message.
#include <cstdio>
#include <string>

#include "core/data_manager.h"
#include "core/folders.h"
#include "core/text_table.h"
#include "script/global_vars.h"
#include "tool.h"
#include "world/hints.h"

namespace {

const char* const USAGE =
    "usage: kz8-data hints [--language NAME] DATA\n"
    "\n"
    "Reads \"globals/hints.xml\" from the archives of the data folder DATA the way\n"
    "the engine does, with the text table of NAME (english) and the script globals,\n"
    "and prints one line per hint:\n"
    "  <id>: <global> == <value>, <global> != <value>, ...; <n> answers\n"
    "Fails when a hint has no <id>_ANSWER_001 text or tests a global that\n"
    "\"globals/globals.xml\" does not define.\n";

std::string conditionText(const HintCondition& condition) {
  return condition.global + (condition.kind == HINT_EQUALS ? " == " : " != ") + std::to_string(condition.value);
}

int run(const ToolArgs& args) {
  std::string language = "english";
  std::string data;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--language" && i + 1 < args.size()) {
      language = args[++i];
    } else if (data.empty()) {
      data = args[i];
    } else {
      return tool_fail(std::string("hints: unexpected argument ") + args[i]);
    }
  }
  if (data.empty()) return tool_fail("hints: no data folder (see --help)");
  if (data.back() != '/') data += '/';
  setDataFolder(data);
  DataManager::init();
  if (!TextTable::load(language.c_str())) return tool_fail("hints: no text table for " + language);
  if (!DataManager::fileExists("globals/globals.xml")) return tool_fail("hints: no globals/globals.xml");
  GlobalVars globals;
  Hints hints;
  int problems = 0;
  for (const Hint& hint : hints.hints()) {
    std::string line = hint.id + ":";
    for (size_t i = 0; i < hint.conditions.size(); ++i)
      line += (i ? ", " : " ") + conditionText(hint.conditions[i]);
    if (hint.conditions.empty()) line += " (no conditions: never offered)";
    printf("%s; %zu answers\n", line.c_str(), hint.m_answer.size());
    if (hint.m_answer.empty()) {
      fprintf(stderr, "kz8-data: hints: %s has no text %s_ANSWER_001\n", hint.id.c_str(), hint.id.c_str());
      ++problems;
    }
    for (const HintCondition& condition : hint.conditions) {
      if (globals.all().count(condition.global)) continue;
      fprintf(stderr, "kz8-data: hints: %s tests %s, which globals/globals.xml does not define\n", hint.id.c_str(),
              condition.global.c_str());
      ++problems;
    }
  }
  return problems ? 1 : 0;
}

}  // namespace

KZ8DATA_COMMAND(hints, "hints", "list the hints of a data folder as the engine reads them; check answers and globals",
                USAGE, run);
