// The process entry: hands the arguments to the engine.
#include "engine/engine.h"

int main(int argc, char* argv[]) { return SDL_main(argc, argv); }
