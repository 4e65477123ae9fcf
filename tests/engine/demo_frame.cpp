#include "engine/demo_frame.h"

#include <cmath>
#include <utility>

#include "engine/demo_window_fixture.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/hooked_sdl_system.h"
#include "menus/menu_manager.h"
#include "system/system.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"

namespace kz8test {
namespace {

Frame readBack() {
  onscreen::Pixels pixels = onscreen::readFrame();
  const size_t bytes = static_cast<size_t>(g_system->displayWidth()) * g_system->displayHeight() * 4;
  return Frame(pixels.get(), pixels.get() + bytes);
}

Frame drawn(void (*render)()) {
  g_system->beginFrame();
  g_system->clear(Colour{0, 0, 0, 0});
  render();
  return readBack();
}

Frame s_cycled;
void keepCycled() { s_cycled = readBack(); }

}  // namespace

Frame drawGame() {
  return drawn([] { g_game->render(0.0f); });
}

Frame drawMenu() {
  return drawn([] { g_menuManager->render(0.0f); });
}

Frame drawnCycle() {
  // The run draws no frame of its own accord; this one it draws.
  const RunOptions run = kz8_run_options();
  RunOptions drawing = run;
  drawing.drawEveryFrame = true;
  kz8_set_run_options(drawing);
  setFrameSteps(nullptr, keepCycled);
  kz8_cycle();
  setFrameSteps(nullptr);
  kz8_set_run_options(run);
  return std::move(s_cycled);
}

int brightness(const Frame& frame, int x, int y) {
  const uint8_t* p = &frame[(static_cast<size_t>(y) * g_system->displayWidth() + x) * 4];
  return p[0] + p[1] + p[2];
}

// The message's coded letters that show a blue guess above them in the frame
// (the guess colour, 0, 0, 225): a point of the message in logical units, the
// frame at the display's size.
std::vector<size_t> cipherLettersShownGuessed(const Frame& frame) {
  const float scale = static_cast<float>(g_system->displayWidth()) / static_cast<float>(g_system->logicalWidth());
  const std::vector<CipherChar>& message = g_minigame_encryption->message();
  std::vector<size_t> shown;
  for (size_t i = 0; i < message.size(); ++i) {
    const CipherChar& ch = message[i];
    if (ch.code == ' ') continue;
    bool blue = false;
    // The guess stands over the letter, inside the row's own band.
    for (float y = ch.layoutY - 45.0f; y < ch.layoutY - 5.0f && !blue; y += 1.0f)
      for (float x = ch.layoutX - 6.0f; x <= ch.layoutX + 6.0f && !blue; x += 1.0f) {
        const size_t at = (static_cast<size_t>(std::lround(y * scale)) * g_system->displayWidth() +
                           static_cast<size_t>(std::lround(x * scale))) * 4;
        blue = frame[at + 2] > 150 && frame[at] < 90 && frame[at + 1] < 90;
      }
    if (blue) shown.push_back(i);
  }
  return shown;
}

// The message's letters whose table entry is guessed.
std::vector<size_t> cipherLettersGuessed() {
  const MinigameEncryption& puzzle = *g_minigame_encryption;
  std::vector<size_t> guessed;
  for (size_t i = 0; i < puzzle.message().size(); ++i) {
    const uint16_t code = puzzle.message()[i].code;
    if (code != ' ' && puzzle.letters()[puzzle.entryOf(code)].guessed) guessed.push_back(i);
  }
  return guessed;
}

void placeEveryAnswerTile(MinigameCuneform& puzzle) {
  for (int i = 0; i < MAX_CUNEFORM_TILES; ++i) {
    if (!CUNEFORM_TILES[i].answer) continue;
    const CuneformTile& tile = puzzle.tiles()[i];
    puzzle.click(tile.x + tile.r, tile.y + tile.r);
    const CuneformSlot& slot = puzzle.slots()[CUNEFORM_TILES[i].solution];
    puzzle.click(slot.x + 0.5f * slot.width, slot.y + 0.5f * slot.height);
  }
}

}  // namespace kz8test
