/*
 * Builds the engine's four graphics caches and their byte budgets from the render size, and sends
 * each named lookup to the right cache along with the loader for its kind. setResolution is the
 * only place where budgets and the folder change, and it flushes every cache so later lookups load
 * from the new folder. Animations are charged their memorySize and sprites their texture's byte
 * size, and both are freed with delete. The packed-animation lookups go through the ordinary
 * animation cache and then narrow the answer by type and by entry.
 */
#include "graphics/resource_manager.h"

#include "graphics/animation.h"
#include "graphics/packed_animation.h"
#include "system/system.h"

ResourceCaches* g_resourceCaches = nullptr;

namespace {

constexpr int64_t MiB = 1024 * 1024;
constexpr int64_t IMAGE_BUDGET = 12 * MiB;
// place() refuses any resource whose size reaches the limit. Without this extra, an image of
// exactly 8 bytes per screen pixel would be fatal. At 1280 x 720 the layer-image budget is
// 7,372,800 + 10,240 = 7,383,040 bytes.
constexpr int64_t LAYER_IMAGE_EXTRA = 10240;

// The animation budget keeps as many entries at every usual render height.
int64_t animationBudget(int height) {
  // Any other height, 768 for example, falls back to 150 MiB.
  switch (height) {
    case 720: return 160 * MiB;
    case 1080: return 300 * MiB;
    case 540: return 96 * MiB;
    default: return 150 * MiB;
  }
}

// Names come from scripts and scene data; a missing one is caught here, where
// the message can still say which lookup it reached.
void checkName(const ResourceKey& key, const char* lookup) {
  // ResourceManager::get also rejects a null name, but its message gives only the folder; this
  // check names the ResourceCaches method instead.
  if (!key.name) kz8_fatal(kz8_format("ResourceCaches::%s(): null name", lookup));
}

}  // namespace

// Every slot's lastUse comes from here. Before g_system exists all stamps are 0, so chooseVictim
// breaks ties by taking the earlier slot.
uint32_t kz8_resource_ticks() { return g_system ? g_system->ticks() : 0; }

int64_t ResourceTraits<Animation>::size(const Animation* animation) { return animation->memorySize(); }
void ResourceTraits<Animation>::destroy(Animation* animation) { delete animation; }

int64_t ResourceTraits<Sprite>::size(const Sprite* sprite) {
  // A sprite without a texture is charged 0 bytes, so it takes a slot but no budget.
  return sprite->texture ? sprite->texture->byteSize() : 0;
}
void ResourceTraits<Sprite>::destroy(Sprite* sprite) { delete sprite; }  // the texture goes with it

ResourceCaches::ResourceCaches(int renderWidth, int renderHeight) { setResolution(renderWidth, renderHeight); }

ResourceCaches::~ResourceCaches() { flushAll(); }

void ResourceCaches::setResolution(int width, int height) {
  m_width = width;
  m_height = height;
  // The product is widened to 64 bits first. At 1920 x 1080 the layer-animation budget is 64 x
  // 2,073,600 = 132,710,400 bytes, and a large render size would overflow an int product.
  int64_t pixels = int64_t(width) * height;
  m_layerAnimations.setLimit(64 * pixels);
  m_layerImages.setLimit(8 * pixels + LAYER_IMAGE_EXTRA);
  m_animations.setLimit(animationBudget(height));
  m_images.setLimit(IMAGE_BUDGET);
  // 1280 x 720 gives "graphics/1280x720/". Every loader path is this folder followed by the name.
  m_folder = "graphics/" + std::to_string(width) + "x" + std::to_string(height) + "/";
  // The flush runs after the budgets change, so even pinned entries loaded from the old folder are
  // dropped.
  flushAll();
}

void ResourceCaches::flushAll() {
  m_layerAnimations.evictAll();
  m_layerImages.evictAll();
  m_animations.evictAll();
  m_images.evictAll();
}

Animation* ResourceCaches::getAnimation(const ResourceKey& name, int priority) {
  checkName(name, "getAnimation");
  return m_animations.get(name, priority, m_folder.c_str(), loadAnimation);
}

Animation* ResourceCaches::getLayerAnimation(const ResourceKey& name, int priority) {
  checkName(name, "getLayerAnimation");
  return m_layerAnimations.get(name, priority, m_folder.c_str(), loadAnimation);
}

Sprite* ResourceCaches::getLayerImage(const ResourceKey& name, int priority) {
  checkName(name, "getLayerImage");
  return m_layerImages.get(name, priority, m_folder.c_str(), createSprite);
}

Sprite* ResourceCaches::getImage(const ResourceKey& name, int priority) {
  checkName(name, "getImage");
  return m_images.get(name, priority, m_folder.c_str(), createSprite);
}

PackedAnimation* ResourceCaches::getPackedAnimation(const ResourceKey& name, int priority) {
  checkName(name, "getPackedAnimation");
  Animation* animation = getAnimation(name, priority);
  // The static_cast relies on isPacked answering true only for PackedAnimation objects.
  return animation && animation->isPacked() ? static_cast<PackedAnimation*>(animation) : nullptr;
}

PackedAnimation* ResourceCaches::getPackedAnimationWithAnim(const ResourceKey& name, int index, int priority) {
  checkName(name, "getPackedAnimationWithAnim");
  PackedAnimation* packed = getPackedAnimation(name, priority);
  // entryFrameCount answers 0 both for an index outside the pack and for an entry with no frames,
  // so either case gives null. The animation stays cached either way.
  return packed && packed->entryFrameCount(index) != 0 ? packed : nullptr;
}
