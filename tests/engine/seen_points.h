// Where a player sees the things of a location, read from drawn frames: the
// display pixels an object shows (the game's frame drawn with and without it,
// so that whatever stands in front of it is left out), the box a fixture
// painted into a background covers (from its picture's recipe), and a point
// near the middle of what shows, off the HUD's buttons, for a click a player
// would make. Frames are the display's size (1920 x 1080 in full screen);
// points are the game's logical pixels (1280 x 720), where the pointer lives.
// Needs a running game with a location and its interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/demo_frame.h"

class Mega;

namespace kz8test {

// A fixture painted into a background layer: the box (world units) its recipe
// paints, shrunk a little so that it holds only what is plainly the thing.
struct PaintedBox {
  const char* object;
  float x0, y0, x1, y1;
};

// The painted fixtures of the demo's locations, from their pictures' recipes.
// The hall (demo/pictures/scene_01_gallery_interior/hall_main.awk).
extern const std::vector<PaintedBox> HALL_PAINTED_BOXES;
// The archive (demo/pictures/scene_02_archive/archive_room.awk).
extern const std::vector<PaintedBox> ARCHIVE_PAINTED_BOXES;
// The roof (demo/pictures/scene_03_observatory_roof/roof_layers.awk).
extern const std::vector<PaintedBox> ROOF_PAINTED_BOXES;
// The reading table's map (demo/recipes/86-closeup-pictures.sh).
extern const std::vector<PaintedBox> CLOSEUP_PAINTED_BOXES;
// The telegram's close-up, the telegraph all over it.
extern const std::vector<PaintedBox> TELEGRAM_PAINTED_BOXES;
// The tutorial: the hall's pictures by day, the east arch a door.
extern const std::vector<PaintedBox> TUTORIAL_PAINTED_BOXES;
// The boxes of the location's fixtures; none for a location without any.
const std::vector<PaintedBox>& paintedBoxesIn(const std::string& location);

// A painted box's display pixels in the view as it stands: the first and the
// last column and row it covers (they may lie off the screen).
struct DisplayRect {
  int x0, y0, x1, y1;
};
DisplayRect displayRectOf(const PaintedBox& box);

// One flag (0 or 1) per display pixel, rows from the top.
using PixelMask = std::vector<uint8_t>;

// The display pixels where the object shows: the frame drawn with it (given)
// and without it. A walking character's drop shadows on the floor are left
// out (everything from a little above its feet down).
PixelMask pixelsShowing(Mega& object, const Frame& with);
// The display pixels inside the object's painted boxes in the view as it
// stands, less those where an object is drawn in front (the frame drawn
// without any object against the given one).
PixelMask pixelsPainted(const char* object, const std::vector<PaintedBox>& boxes, const Frame& with);
// Takes out of the mask the pixels that differ between the frame drawn first
// and the game drawn again now: the interface moves a few things on each
// time it is drawn (the pointer's picture, the tutorial's text as it types
// itself), which belong to no thing of the scene. Called after the drawings
// the mask comes from, it leaves out all they moved on.
void leaveOutUnsteady(PixelMask& mask, const Frame& first);

// The logical point lies on a HUD button that shows (drawn over the scene,
// it takes a press there).
bool onHudButton(float x, float y);

// What a player sees of a thing: its largest patch of shown pixels off the
// HUD's buttons (too few pixels make none), a logical point near the patch's
// middle (inside it, away from its edges where it can be), and whether the
// patch runs off either side of the screen (the thing is only partly in
// view).
struct SeenPatch {
  int x = 0;  // logical pixels
  int y = 0;
  int top = 0;  // the patch's first row, logical pixels
  bool cutLeft = false;
  bool cutRight = false;
};
bool seenPatchOf(const PixelMask& mask, SeenPatch* patch);

// The object's patch in the view as it stands (drawn pixels and painted
// boxes of the current location); false when the object is not seen.
bool seenPatchOfObject(const char* name, SeenPatch* patch);

}  // namespace kz8test
