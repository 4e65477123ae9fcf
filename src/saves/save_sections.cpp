// The table of saved-game sections whose owners fill it later (see
// save_sections.h).
#include "saves/save_sections.h"

namespace {

SaveSections s_sections;

}  // namespace

SaveSections& kz8_save_sections() { return s_sections; }
void kz8_reset_save_sections() { s_sections = SaveSections(); }
