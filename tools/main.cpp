// kz8-data: the data tool. `kz8-data` lists the subcommands; `kz8-data CMD --help`
// explains one.
#include "tool.h"

int main(int argc, char** argv) { return tool_main(argc, argv); }
