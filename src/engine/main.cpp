// The process entry: "--help" prints the usage; otherwise the arguments go to
// the engine.
#include <cstdio>

#include "core/folders.h"
#include "engine/engine.h"

int main(int argc, char* argv[]) {
  if (kz8_help_requested(argc, argv)) {
    fputs(kz8_usage(), stdout);
    return 0;
  }
  return SDL_main(argc, argv);
}
