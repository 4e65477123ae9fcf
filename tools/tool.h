// kz8-data: one command with a subcommand for every data format the engine reads.
// Each subcommand lives in its own file and registers itself with KZ8DATA_COMMAND.
#pragma once

#include <string>
#include <vector>

using ToolArgs = std::vector<std::string>;

struct ToolCommand {
  const char* name;
  const char* summary;  // one line for the command list
  const char* usage;    // the full --help text
  int (*run)(const ToolArgs& args);  // args exclude the subcommand's name
};

struct ToolRegistrar {
  explicit ToolRegistrar(const ToolCommand& command);
};

#define KZ8DATA_COMMAND(id, name, summary, usage, fn) \
  static ToolRegistrar s_register_##id(ToolCommand{name, summary, usage, fn})

// Prints "kz8-data: <message>" on standard error and returns 1, for `return tool_fail(...)`.
int tool_fail(const std::string& message);
bool tool_wants_help(const ToolArgs& args);

// The whole command line of kz8-data (argv[1] names the subcommand); the exit status.
int tool_main(int argc, char** argv);
