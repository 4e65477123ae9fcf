// What start-up leaves in the graphics caches: both player characters' direction
// sets and blinks stay loaded for the whole run, whatever else the game loads.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/engine_fixture.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"

namespace kz8test {
namespace {

class Preload : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startEngine(KZ8_DEMO_DATA);
  }

  std::set<std::string> cachedAnimations() const {
    std::set<std::string> names;
    ResourceCaches::AnimationCache& cache = g_resourceCaches->animations();
    for (int i = 0; i < cache.slotCount(); ++i)
      if (cache.slot(i).resource) names.insert(cache.slot(i).name);
    return names;
  }
};

std::set<std::string> characterSets() {
  std::set<std::string> names;
  for (const char* who : {"tamsel", "zarin"}) {
    for (int direction = 0; direction < 8; ++direction) names.insert("mega/" + std::string(who) + std::to_string(direction));
    for (const char* pose : {"idle", "stand_b", "stand_c"})
      names.insert("mega/" + std::string(who) + "_" + pose + "_blink");
  }
  return names;
}

// A location's worth of animations at the highest evictable priority, twice the
// cache's slots over: everything that may be evicted is.
TEST_F(Preload, TheCharacterSetsOutliveEvictionPressure) {
  const std::set<std::string> characters = characterSets();
  ASSERT_EQ(characters.size(), 22u);
  std::set<std::string> before = cachedAnimations();
  for (const std::string& name : characters) ASSERT_TRUE(before.count(name)) << name << " was not preloaded";
  ASSERT_TRUE(before.count("ui/cogs"));

  ResourceCaches::AnimationCache& cache = g_resourceCaches->animations();
  const std::string cogs = std::string(g_resourceCaches->folder()) + "ui/cogs";
  for (int i = 0; i < 2 * cache.slotCount(); ++i) {
    std::unique_ptr<Animation> filler(loadAnimation(cogs.c_str()));
    ASSERT_NE(filler, nullptr);
    if (cache.insert(("location/filler" + std::to_string(i)).c_str(), MAX_PRIORITY_EVICTABLE, filler.get()))
      filler.release();
    system()->advanceTicks(1);  // each one newer than the last
  }

  std::set<std::string> after = cachedAnimations();
  for (const std::string& name : characters) EXPECT_TRUE(after.count(name)) << name << " was evicted";
  // The interface sprites preloaded beside them are ordinary entries.
  EXPECT_FALSE(after.count("ui/cogs"));
}

}  // namespace
}  // namespace kz8test
