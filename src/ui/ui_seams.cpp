// The interface's seams into the components that arrive after it (see ui_seams.h).
#include "ui/ui_seams.h"

namespace {

UiSeams s_seams;

}  // namespace

UiSeams& kz8_ui_seams() { return s_seams; }

void kz8_reset_ui_seams() { s_seams = UiSeams(); }
