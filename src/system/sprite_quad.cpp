// The geometry of a sprite: where Texture2D::draw puts a quad and which part of
// the texture it shows. Shared by every Texture2D implementation.
#include "system/screen_scale.h"
#include "system/texture.h"

void kz8_sprite_quad(const SpriteParams& p, float uScale, float vScale, float positions[8],
                     float texCoords[8]) {
  const float sx = p.x * g_screenScaleX + g_screenOffsetX;
  const float sy = p.y * g_screenScaleY + g_screenOffsetY;
  const float corners[8] = {sx, sy, sx + p.w, sy, sx, sy + p.h, sx + p.w, sy + p.h};
  const float left = p.uLeft * uScale, right = p.uRight * uScale;
  const float top = p.vTop * vScale, bottom = p.vBottom * vScale;
  const float coords[8] = {left, top, right, top, left, bottom, right, bottom};
  for (int i = 0; i < 8; ++i) {
    positions[i] = corners[i];
    texCoords[i] = coords[i];
  }
}
