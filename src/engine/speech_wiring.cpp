// How the speech subsystem joins the life cycle (see wiring.h): its script
// functions, and the location's drawing of speech lines. The interface fills
// its own half (kz8_install_ui_speech).
#include "engine/wiring.h"

#include "world/game_seams.h"
#include "world/speech_box.h"
#include "world/speech_functions.h"

namespace {

void drawLine(GameObject* speaker, float x, float y) {
  kz8_draw_speech_line(speaker, x, y, kz8_seam_ask(kz8_game_seams().speechUi.plainText));
}

}  // namespace

void kz8_start_speech() {
  kz8_install_speech_functions();
  kz8_game_seams().speech.drawLine = drawLine;
}
