/*
 * Finds where a thing of the current location shows on screen by drawing the game's frame more
 * than once and comparing the drawings pixel by pixel. An object's mask comes from two sources:
 * the pixels that change when that object alone is hidden, and the display rectangles of its
 * painted boxes less the pixels any drawn object covers. seenPatchOfObject joins the two, then
 * clears the pixels that change between two drawings with nothing hidden. seenPatchOf samples the
 * mask on a coarse grid, drops samples over shown HUD buttons, keeps the largest 4-connected patch
 * and picks a logical point deep inside it near its middle.
 */
#include "engine/seen_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/game.h"
#include "graphics/screen_transform.h"
#include "system/system.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/camera.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {

// Boxes are x0, y0, x1, y1 in world units. Two boxes may share a name, as plaque_tablet does here;
// pixelsPainted marks every box of a name, so the thing covers their union.
const std::vector<PaintedBox> HALL_PAINTED_BOXES = {
    {"door_archive", 210, 410, 390, 850},      {"door_staff", 2680, 320, 2840, 490},  // above the lamp's glow
    {"arch_east", 3706, 400, 3824, 770},       {"stairs_basement", 190, 924, 370, 998},
    {"ladder_roof", 3570, 90, 3670, 790},      {"plaque_tablet", 1574, 770, 1666, 804},
    {"plaque_tablet", 1612, 806, 1628, 870},   {"painting_harbour", 884, 304, 1116, 536},
    {"clock_wall", 1198, 256, 1322, 564},      {"mousehole", 290, 1010, 310, 1028},
    {"gallery_window", 2214, 200, 2426, 630},  {"bust_founder", 2064, 636, 2206, 800},  // its pedestal
};

const std::vector<PaintedBox> ARCHIVE_PAINTED_BOXES = {
    {"door_hall", 1780, 270, 1885, 740},   {"stair_back", 70, 330, 170, 740},
    {"window_yard", 1846, 806, 1906, 956}, {"reading_table", 460, 652, 990, 722},
    {"star_atlas", 252, 264, 358, 298},    {"telegraph", 184, 564, 416, 578},
};

const std::vector<PaintedBox> ROOF_PAINTED_BOXES = {
    {"hatch", 300, 1620, 500, 1790}, {"catwalk_west", 10, 1610, 200, 1735}, {"lighthouse", 1680, 1100, 1720, 1310}};

const std::vector<PaintedBox> CLOSEUP_PAINTED_BOXES = {{"velmo_map", 580, 210, 1500, 860}};

const std::vector<PaintedBox> TELEGRAM_PAINTED_BOXES = {{"telegraph", 80, 60, 1840, 1020}};

// The east door has the same box as the hall's arch_east, under another name.
const std::vector<PaintedBox> TUTORIAL_PAINTED_BOXES = {{"door_east", 3706, 400, 3824, 770},
                                                        {"door_staff", 2700, 340, 2820, 750},
                                                        {"bust_founder", 2064, 636, 2206, 800}};

const std::vector<PaintedBox>& paintedBoxesIn(const std::string& location) {
  // Static, so the reference returned for an unknown location stays valid; its empty list makes
  // pixelsPainted return an all-zero mask.
  static const std::vector<PaintedBox> none;
  static const std::pair<const char*, const std::vector<PaintedBox>*> places[] = {
      {"scene_01_gallery_interior", &HALL_PAINTED_BOXES}, {"scene_02_archive", &ARCHIVE_PAINTED_BOXES},
      {"scene_03_observatory_roof", &ROOF_PAINTED_BOXES}, {"scene_00_map_velmo_closeup", &CLOSEUP_PAINTED_BOXES},
      {"scene_02_telegram_closeup", &TELEGRAM_PAINTED_BOXES}, {"tutorial_mouse_1", &TUTORIAL_PAINTED_BOXES}};
  // The location's name must match exactly; the first match wins.
  for (const auto& [name, boxes] : places)
    if (location == name) return *boxes;
  return none;
}

namespace {

// A pixel counts as changed past this sum of channel differences.
constexpr int CHANGED_SUM = 24;
// Pixels between two samples of a mask, in display pixels.
constexpr int SAMPLE_STEP = 3;
// A point at least this many samples inside its patch on all four sides is
// away from the patch's edges.
constexpr int INSIDE_SAMPLES = 3;
// Fewer samples than this are no patch a player would point at (a few
// pixels a shade apart where the thing itself is out of view).
constexpr size_t MIN_PATCH_SAMPLES = 12;

// Display pixels per logical pixel, e.g. 1920 / 1280 = 1.5 on the enlarged full screen.
float displayScaleX() { return static_cast<float>(g_system->displayWidth()) / g_system->logicalWidth(); }
float displayScaleY() { return static_cast<float>(g_system->displayHeight()) / g_system->logicalHeight(); }

// The mask of the pixels that differ between two frames, down to (not
// including) the display row lastRow.
PixelMask changedPixels(const Frame& one, const Frame& other, int lastRow) {
  // Only rows above lastRow are compared (clamped to the display's height); the mask is sized for
  // the whole display, so the rows below stay 0. E.g. lastRow 700 at width 1920 compares 1,344,000
  // pixels.
  const size_t pixels = static_cast<size_t>(g_system->displayWidth()) * std::min(g_system->displayHeight(), lastRow);
  PixelMask changed(static_cast<size_t>(g_system->displayWidth()) * g_system->displayHeight(), 0);
  const uint8_t* a = one.data();
  const uint8_t* b = other.data();
  uint8_t* out = changed.data();
  // Frames hold 4 bytes per pixel and alpha is not compared. Differences of (10, 10, 5) sum to 25
  // and count as changed; (8, 8, 8) sums to 24 and does not.
  for (size_t i = 0; i < pixels; ++i, a += 4, b += 4)
    out[i] = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > CHANGED_SUM;
  return changed;
}

// The mask keeps only what the other mask does not hold.
void leaveOut(PixelMask& mask, const PixelMask& other) {
  uint8_t* m = mask.data();
  const uint8_t* o = other.data();
  // Clears each pixel the other mask holds and keeps the rest as they are.
  for (size_t i = 0; i < mask.size(); ++i) m[i] &= !o[i];
}

// A sample of the display grid inside a patch.
struct Sample {
  int column;
  int row;
};

}  // namespace

void leaveOutUnsteady(PixelMask& mask, const Frame& first) {
  // The fresh drawing hides nothing, so any pixel that differs moved on between the two drawings.
  leaveOut(mask, changedPixels(first, kz8test::drawGame(), g_system->displayHeight()));
}

PixelMask pixelsShowing(Mega& object, const Frame& with) {
  // Hides only this object; the caller's frame must be drawn with it shown. m_rendered is set back
  // to true whatever it was before.
  object.m_rendered = false;
  const Frame without = kz8test::drawGame();
  object.m_rendered = true;
  int lastRow = g_system->displayHeight();
  if (object.m_walking) {
    const Camera& camera = g_location->m_camera;
    // The display row of a point 40 world units above the feet: world to screen, plus the camera's
    // scroll, times the display scale. Pixels from that row down are not compared.
    lastRow = static_cast<int>((kz8_world_to_screen_y(object.m_feet.y - 40.0f) + camera.scrollY()) * displayScaleY());
  }
  return changedPixels(with, without, lastRow);
}

DisplayRect displayRectOf(const PaintedBox& box) {
  const Camera& camera = g_location->m_camera;
  const float sx = displayScaleX(), sy = displayScaleY();
  // Leading edges round up and trailing edges truncate, so the rectangle shrinks rather than
  // grows. E.g. screen x 100.2 to 200.8 gives columns 101 to 200.
  return {static_cast<int>(std::ceil((kz8_world_to_screen_x(box.x0) + camera.scrollX()) * sx)),
          static_cast<int>(std::ceil((kz8_world_to_screen_y(box.y0) + camera.scrollY()) * sy)),
          static_cast<int>((kz8_world_to_screen_x(box.x1) + camera.scrollX()) * sx),
          static_cast<int>((kz8_world_to_screen_y(box.y1) + camera.scrollY()) * sy)};
}

PixelMask pixelsPainted(const char* name, const std::vector<PaintedBox>& boxes, const Frame& with) {
  const int width = g_system->displayWidth(), height = g_system->displayHeight();
  PixelMask painted(static_cast<size_t>(width) * height, 0);
  bool any = false;
  for (const PaintedBox& box : boxes) {
    if (std::string(box.object) != name) continue;
    any = true;
    const DisplayRect r = displayRectOf(box);
    // Clamped to the screen; a box wholly off the screen marks nothing.
    for (int y = std::max(0, r.y0); y <= std::min(height - 1, r.y1); ++y)
      for (int x = std::max(0, r.x0); x <= std::min(width - 1, r.x1); ++x) painted[static_cast<size_t>(y) * width + x] = 1;
  }
  // With no box of that name, no drawing is made.
  if (!any) return painted;
  // What stands in front: the objects drawn, against the frame without any.
  std::vector<Mega*> hidden;
  for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
    Mega& object = g_location->slot(static_cast<int>(i));
    // Every live object drawn with a graphic is hidden, including the thing itself, so its own
    // drawn pixels are also cleared from its boxes; seenPatchOfObject adds them back.
    if (object.m_live && object.m_rendered && object.m_hasGraphic) {
      object.m_rendered = false;
      hidden.push_back(&object);
    }
  }
  const Frame bare = kz8test::drawGame();
  // The hidden objects are shown again before the mask is cut, leaving the scene as it was.
  for (Mega* object : hidden) object->m_rendered = true;
  leaveOut(painted, changedPixels(with, bare, height));
  return painted;
}

namespace {

// A HUD button's image, logical pixels.
struct HudBox {
  float left, top, right, bottom;
};

std::vector<HudBox> hudBoxes() {
  std::vector<HudBox> boxes;
  for (const UI_BUTTON* button : {g_ui->m_backButton, g_ui->m_inventoryButton, g_ui->m_locationBackButton}) {
    // Missing, disabled or hidden buttons take no press, so they cut nothing from a patch.
    if (!button || !button->isEnabled() || button->isHidden()) continue;
    const float halfWidth = UI::buttonImageWidth(button) / 2.0f, halfHeight = UI::buttonImageHeight(button) / 2.0f;
    boxes.push_back({button->centreX() - halfWidth, button->centreY() - halfHeight, button->centreX() + halfWidth,
                     button->centreY() + halfHeight});
  }
  return boxes;
}

bool inBoxes(const std::vector<HudBox>& boxes, float x, float y) {
  for (const HudBox& box : boxes)
    if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) return true;
  return false;
}

}  // namespace

bool onHudButton(float x, float y) { return inBoxes(hudBoxes(), x, y); }

bool seenPatchOf(const PixelMask& mask, SeenPatch* patch) {
  *patch = SeenPatch();
  const int width = g_system->displayWidth(), height = g_system->displayHeight();
  const float sx = displayScaleX(), sy = displayScaleY();
  // Grid size, rounded up: a width of 1280 at step 3 gives 427 columns; 1920 gives 640.
  const int columns = (width + SAMPLE_STEP - 1) / SAMPLE_STEP, rows = (height + SAMPLE_STEP - 1) / SAMPLE_STEP;
  // The samples that show the thing off the HUD's buttons, then their patches
  // (4-connected); the largest is the one the player points at.
  const std::vector<HudBox> hud = hudBoxes();
  std::vector<int> label(static_cast<size_t>(columns) * rows, -1);
  std::vector<uint8_t> on(label.size(), 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int x = c * SAMPLE_STEP, y = r * SAMPLE_STEP;
      // Each cell's top-left display pixel is its sample; it is scaled to logical pixels before
      // the HUD test.
      on[static_cast<size_t>(r) * columns + c] =
          mask[static_cast<size_t>(y) * width + x] && !inBoxes(hud, x / sx, y / sy);
    }
  std::vector<Sample> best, current, stack;
  int patches = 0;
  // Flood fill with an explicit stack, labelling each sample when it is pushed, so none is pushed
  // twice.
  for (int start = 0; start < columns * rows; ++start) {
    if (!on[start] || label[start] >= 0) continue;
    current.clear();
    stack = {{start % columns, start / columns}};
    label[start] = patches;
    while (!stack.empty()) {
      const Sample s = stack.back();
      stack.pop_back();
      current.push_back(s);
      const Sample next[] = {{s.column - 1, s.row}, {s.column + 1, s.row}, {s.column, s.row - 1}, {s.column, s.row + 1}};
      for (const Sample& n : next) {
        if (n.column < 0 || n.column >= columns || n.row < 0 || n.row >= rows) continue;
        const size_t i = static_cast<size_t>(n.row) * columns + n.column;
        if (!on[i] || label[i] >= 0) continue;
        label[i] = patches;
        stack.push_back(n);
      }
    }
    // Strictly greater, so of two equal patches the one found first in row order is kept.
    if (current.size() > best.size()) best = current;
    ++patches;
  }
  // Also covers an empty mask, where best holds nothing.
  if (best.size() < MIN_PATCH_SAMPLES) return false;

  const int id = label[static_cast<size_t>(best.front().row) * columns + best.front().column];
  const auto inPatch = [&](int c, int r) {
    return c >= 0 && c < columns && r >= 0 && r < rows && label[static_cast<size_t>(r) * columns + c] == id;
  };
  double sumX = 0.0, sumY = 0.0;
  int top = rows;
  for (const Sample& s : best) {
    sumX += s.column;
    sumY += s.row;
    top = std::min(top, s.row);
    // The patch reaches the screen's first or last sample column.
    patch->cutLeft = patch->cutLeft || s.column == 0;
    patch->cutRight = patch->cutRight || s.column == columns - 1;
  }
  // The patch's mean sample position, in sample units.
  const double middleX = sumX / best.size(), middleY = sumY / best.size();
  // The sample nearest the middle among those deepest inside the patch (a
  // thin or ragged thing has no sample far from its edges).
  const auto depth = [&](const Sample& s) {
    int d = 0;
    // Counts rings outward, up to three, for which the samples d+1 away left, right, up and down
    // all belong to the patch; diagonals are not checked.
    while (d < INSIDE_SAMPLES && inPatch(s.column - d - 1, s.row) && inPatch(s.column + d + 1, s.row) &&
           inPatch(s.column, s.row - d - 1) && inPatch(s.column, s.row + d + 1))
      ++d;
    return d;
  };
  const auto distance = [&](const Sample& s) { return std::hypot(s.column - middleX, s.row - middleY); };
  const Sample* chosen = nullptr;
  int chosenDepth = -1;
  for (const Sample& s : best) {
    const int d = depth(s);
    // chosenDepth starts at -1 and depth is never below 0, so the first sample is always taken and
    // chosen is never null here. On equal depth the sample nearer the middle wins.
    if (d > chosenDepth || (d == chosenDepth && distance(s) < distance(*chosen))) {
      chosen = &s;
      chosenDepth = d;
    }
  }
  // Sample units to display pixels to logical pixels, rounded: column 300 at scale 1.5 gives 900 /
  // 1.5 = 600.
  patch->x = static_cast<int>(std::lround(chosen->column * SAMPLE_STEP / sx));
  patch->y = static_cast<int>(std::lround(chosen->row * SAMPLE_STEP / sy));
  patch->top = static_cast<int>(std::lround(top * SAMPLE_STEP / sy));
  return true;
}

bool seenPatchOfObject(const char* name, SeenPatch* patch) {
  GameObject* found = g_location->findObject(name);
  // A missing or dead object is not seen and causes no drawing.
  if (!found || !found->m_live) return false;
  Mega& object = static_cast<Mega&>(*found);
  const Frame frame = kz8test::drawGame();
  PixelMask seen = pixelsPainted(name, paintedBoxesIn(g_location->name()), frame);
  // Without a drawn graphic, only the painted boxes count.
  if (object.m_rendered && object.m_hasGraphic) {
    const PixelMask drawn = pixelsShowing(object, frame);
    for (size_t i = 0; i < seen.size(); ++i) seen[i] |= drawn[i];
  }
  // Done last, after every drawing the mask came from, so whatever moved on across them is left
  // out.
  leaveOutUnsteady(seen, frame);
  return seenPatchOf(seen, patch);
}

}  // namespace kz8test
