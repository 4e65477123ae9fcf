// The subcommand registry of kz8-data and its command line. It lives beside the
// commands (not in the program's main) so tests and benchmarks that link the
// commands get the registry with them.
#include "tool.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, ToolCommand>& commands() {
  static std::map<std::string, ToolCommand> s_commands;
  return s_commands;
}

void printCommands(FILE* out) {
  fprintf(out, "usage: kz8-data COMMAND [ARGS...]\n       kz8-data COMMAND --help\n\ncommands:\n");
  for (const auto& [name, command] : commands()) fprintf(out, "  %-10s %s\n", name.c_str(), command.summary);
}

}  // namespace

ToolRegistrar::ToolRegistrar(const ToolCommand& command) { commands()[command.name] = command; }

int tool_fail(const std::string& message) {
  fprintf(stderr, "kz8-data: %s\n", message.c_str());
  return 1;
}

bool tool_wants_help(const ToolArgs& args) {
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") return true;
  return false;
}

int tool_main(int argc, char** argv) {
  if (argc < 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
    printCommands(argc < 2 ? stderr : stdout);
    return argc < 2 ? 1 : 0;
  }
  auto it = commands().find(argv[1]);
  if (it == commands().end()) {
    fprintf(stderr, "kz8-data: unknown command '%s'\n\n", argv[1]);
    printCommands(stderr);
    return 1;
  }
  ToolArgs args(argv + 2, argv + argc);
  if (tool_wants_help(args)) {
    printf("%s", it->second.usage);
    return 0;
  }
  return it->second.run(args);
}
