// Drawing an inventory icon in screen units: the icon's frame 0 scaled to a
// square cell, and the yellow outline of a highlighted or carried item (see
// inventory_layout.cpp). Main thread only, inside the frame's drawing.
#pragma once

#include <cstdint>

class Animation;

void kz8_draw_inventory_icon(Animation* icon, float x, float y, float size, int32_t alpha);
void drawHighlightOutline(Animation* icon, float x, float y, float size, int32_t alpha);
