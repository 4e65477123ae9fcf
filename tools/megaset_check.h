// `kz8-data megaset --check`: reads character sets the way the engine loads
// them (one pack per direction "<set><d>", else one pack "<set>"), prints each
// direction's table of the 22 walking sequences, and refuses what the engine
// cannot walk with.
#pragma once

#include <string>
#include <vector>

// Each set is a path without the direction digit and the extension (".stream"
// or ".mega", which are stripped when given). 0 when every set passes.
int megaset_check(const std::vector<std::string>& sets);
