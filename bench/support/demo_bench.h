// What the benchmarks that run the demo share: where its data is, and the
// engine's folders pointed at it and at a temporary user folder.
#pragma once

#include <string>

namespace kz8bench {

// The demo data beside the benchmark's build folder, unless KZ8_DEMO_DATA
// names one. Ends with "/".
std::string demoData();

// Points the engine's data folder at the demo and its user folder at a
// temporary one (made once, removed at exit). False, with the reason, when
// the demo's archive is missing or a display is needed and there is none.
bool useDemoFolders(const char* archive, bool needsDisplay, std::string* error);

// The user folder useDemoFolders made; ends with "/".
const std::string& userFolder();

}  // namespace kz8bench
