// How the progress subsystem joins the life cycle (see wiring.h): the hints
// and the notice queue (start-up step 19) and the achievement script
// functions. (Their sections of the saved-game
// body are rows of save_body.cpp's list.)
#include "engine/engine.h"
#include "engine/wiring.h"
#include "world/hints.h"
#include "world/notices.h"
#include "world/progress_functions.h"

void kz8_start_progress() {
  g_hints = new Hints();
  g_notices = new NoticeQueue();
  kz8_install_progress_functions();
}

void kz8_stop_progress() {
  delete g_notices;
  g_notices = nullptr;
  delete g_hints;
  g_hints = nullptr;
}
