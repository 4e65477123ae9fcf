// The graphics caches with a fake resource kind: budgets, eviction order,
// pinning and the too-large error, on the headless platform's clock.
#include "graphics/resource_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "graphics/animation.h"
#include "support/system/headless_system.h"

namespace {

struct FakeResource {
  int64_t size;
  int* destroyed;
};

std::map<std::string, int64_t> g_fakeSizes;  // what the fake loader makes, by path
int g_loads = 0;
int g_destroyed = 0;

FakeResource* loadFake(const char* path) {
  auto it = g_fakeSizes.find(path);
  if (it == g_fakeSizes.end()) return nullptr;
  ++g_loads;
  return new FakeResource{it->second, &g_destroyed};
}

}  // namespace

template <>
struct ResourceTraits<FakeResource> {
  static int64_t size(const FakeResource* r) { return r->size; }
  static void destroy(FakeResource* r) {
    ++*r->destroyed;
    delete r;
  }
};

namespace {

constexpr int64_t MiB = 1024 * 1024;

class ResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fakeSizes.clear();
    g_loads = g_destroyed = 0;
    m_system.install();
    m_system.setTicks(1000);
  }

  // Registers a loadable resource "dir/<name>" of that size.
  void define(const std::string& name, int64_t size) { g_fakeSizes["dir/" + name] = size; }
  template <typename Cache>
  FakeResource* get(Cache& cache, const char* name, int priority) {
    return cache.get(name, priority, "dir/", loadFake);
  }
  template <typename Cache>
  bool cached(const Cache& cache, const std::string& name) {
    for (int i = 0; i < cache.slotCount(); ++i)
      if (cache.slot(i).name == name) return true;
    return false;
  }

  kz8test::HeadlessSystem m_system;
};

TEST_F(ResourceManagerTest, OneLoadPerNameAndLookupsRefreshLastUse) {
  ResourceManager<4, FakeResource> cache;
  cache.setLimit(100);
  define("ui/cogs", 10);
  FakeResource* first = get(cache, "ui/cogs", 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.slot(0).lastUse, 1000u);
  EXPECT_EQ(cache.slot(0).priority, DEFAULT_RESOURCE_PRIORITY);  // 0 is stored as 2
  m_system.setTicks(2500);
  EXPECT_EQ(get(cache, "ui/cogs", 0), first);
  EXPECT_EQ(g_loads, 1);
  EXPECT_EQ(cache.slot(0).lastUse, 2500u);
  EXPECT_EQ(cache.memoryInUse(), 10);

  EXPECT_EQ(get(cache, "missing", 0), nullptr);  // nothing stored for a missing file
  EXPECT_EQ(cache.slot(1).name, EMPTY_SLOT_NAME);
}

TEST_F(ResourceManagerTest, LowerPriorityGoesFirstEvenWhenUsedMoreRecently) {
  ResourceManager<8, FakeResource> cache;
  cache.setLimit(100);
  define("old", 40);
  define("recent", 40);
  define("new", 40);
  get(cache, "old", 2);
  m_system.setTicks(5000);
  get(cache, "recent", 1);
  get(cache, "new", 2);
  EXPECT_FALSE(cached(cache, "recent"));
  EXPECT_TRUE(cached(cache, "old"));
  EXPECT_TRUE(cached(cache, "new"));
  EXPECT_EQ(g_destroyed, 1);
}

TEST_F(ResourceManagerTest, EqualPrioritiesGoOldestFirstThenEarlierSlot) {
  ResourceManager<8, FakeResource> cache;
  cache.setLimit(100);
  for (const char* name : {"a", "b", "c", "d", "e"}) define(name, 30);
  get(cache, "a", 3);
  get(cache, "b", 3);  // same tick as "a", later slot
  m_system.setTicks(900);  // the clock may run backwards only in tests; unsigned order counts
  get(cache, "c", 3);
  m_system.setTicks(2000);
  get(cache, "d", 3);  // needs room: "c" (tick 900) is the oldest
  EXPECT_FALSE(cached(cache, "c"));
  get(cache, "e", 3);  // "a" and "b" tie on tick 1000: the earlier slot goes
  EXPECT_FALSE(cached(cache, "a"));
  EXPECT_TRUE(cached(cache, "b"));
}

TEST_F(ResourceManagerTest, LaterLookupReplacesPriorityUnlessZero) {
  ResourceManager<8, FakeResource> cache;
  cache.setLimit(100);
  define("pinned", 50);
  define("other", 60);
  get(cache, "pinned", 4);
  get(cache, "pinned", 0);
  EXPECT_EQ(cache.slot(0).priority, 4);
  EXPECT_EQ(get(cache, "other", 0), nullptr);  // no room beside a pinned entry
  EXPECT_EQ(g_destroyed, 1);                   // the loaded resource was dropped again

  get(cache, "pinned", 1);  // now evictable
  EXPECT_EQ(cache.slot(0).priority, 1);
  EXPECT_NE(get(cache, "other", 0), nullptr);
  EXPECT_FALSE(cached(cache, "pinned"));
}

TEST_F(ResourceManagerTest, ByteBudgetIsAStrictUpperBound) {
  // 12 MiB budget, 8 MiB in use: 4 MiB does not fit below the budget, one byte less does.
  struct Case {
    int64_t size;
    bool evicts;
  } cases[] = {{4 * MiB, true}, {4 * MiB - 1, false}};
  for (const Case& c : cases) {
    ResourceManager<12, FakeResource> cache;
    cache.setLimit(12 * MiB);
    define("eight", 8 * MiB);
    define("next", c.size);
    get(cache, "eight", 0);
    ASSERT_NE(get(cache, "next", 0), nullptr);
    EXPECT_EQ(cached(cache, "eight"), !c.evicts) << c.size;
    EXPECT_LT(cache.memoryInUse(), cache.memoryLimit());
  }
}

TEST_F(ResourceManagerTest, FullSlotsEvictTheLeastRecentlyUsed) {
  ResourceManager<2, FakeResource> cache;
  cache.setLimit(1000);
  define("a", 1);
  define("b", 1);
  define("c", 1);
  get(cache, "a", 0);
  m_system.setTicks(2000);
  get(cache, "b", 0);
  m_system.setTicks(3000);
  get(cache, "a", 0);  // refresh: "b" is now the oldest
  get(cache, "c", 0);
  EXPECT_TRUE(cached(cache, "a"));
  EXPECT_FALSE(cached(cache, "b"));
  EXPECT_EQ(cache.slot(1).name, "c");  // took the freed slot
}

TEST_F(ResourceManagerTest, CacheFullOfPinnedEntriesAnswersNull) {
  ResourceManager<2, FakeResource> cache;
  cache.setLimit(1000);
  define("p1", 1);
  define("p2", 1);
  define("x", 1);
  get(cache, "p1", 4);
  get(cache, "p2", 5);
  EXPECT_EQ(get(cache, "x", 0), nullptr);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_TRUE(cached(cache, "p1"));
  EXPECT_TRUE(cached(cache, "p2"));
}

TEST_F(ResourceManagerTest, ResourceAsLargeAsTheBudgetIsFatal) {
  ResourceManager<12, FakeResource> cache;
  cache.setLimit(12582912);
  define("menu/huge", 12582912);
  EXPECT_EXIT(get(cache, "menu/huge", 0), ::testing::ExitedWithCode(1),
              "'menu/huge' is too large! \\(size: 12582912, limit: 12582912\\)");
}

TEST_F(ResourceManagerTest, NameInTwoPartsFindsTheWholeNameOnly) {
  ResourceManager<4, FakeResource> cache;
  cache.setLimit(100);
  define("ui/cogs", 10);
  define("ui/cog", 10);
  FakeResource* cogs = get(cache, "ui/cogs", 0);
  EXPECT_EQ(cache.get(ResourceKey("ui/", "cogs"), 0, "dir/", loadFake), cogs);
  EXPECT_EQ(cache.get(ResourceKey("ui", "/cogs"), 0, "dir/", loadFake), cogs);
  // A name that is the start of a cached one is another name: it loads.
  FakeResource* cog = cache.get(ResourceKey("ui/", "cog"), 0, "dir/", loadFake);
  ASSERT_NE(cog, nullptr);
  EXPECT_NE(cog, cogs);
  EXPECT_EQ(cache.slot(1).name, "ui/cog");
  EXPECT_EQ(g_loads, 2);
}

// A hint may be stale in every way: its slot emptied and refilled, the name
// it was taken for no longer the one asked, an earlier slot now holding the
// same name. The answer is always the scan's.
TEST_F(ResourceManagerTest, HintedLookupsAnswerAsTheScanDoes) {
  ResourceManager<4, FakeResource> cache;
  cache.setLimit(100);
  define("a", 10);
  define("b", 10);
  const std::string a = "a", b = "b";
  auto lookup = [&](const std::string& name, CacheHint* hint, int priority = 0) {
    return cache.get(ResourceKey(name, hint), priority, "dir/", loadFake);
  };

  CacheHint hint;
  FakeResource* first = lookup(a, &hint);
  EXPECT_EQ(hint.slot, 0);
  m_system.setTicks(2000);
  EXPECT_EQ(lookup(a, &hint, 3), first);  // through the hint: the same refresh as a scan
  EXPECT_EQ(cache.slot(0).lastUse, 2000u);
  EXPECT_EQ(cache.slot(0).priority, 3);

  // The slot emptied and refilled with another name.
  cache.evict(0);
  FakeResource* other = get(cache, "b", 0);
  ASSERT_EQ(cache.slot(0).name, "b");
  FakeResource* again = lookup(a, &hint);
  EXPECT_NE(again, other);
  EXPECT_EQ(cache.slot(hint.slot).name, "a");

  // The hint taken for "a" asked for "b".
  EXPECT_EQ(lookup(b, &hint), other);
  EXPECT_EQ(hint.slot, 0);

  // An earlier slot given the same name: the scan finds that one first.
  CacheHint late;
  EXPECT_EQ(lookup(a, &late), again);
  cache.evict(0);
  FakeResource* duplicate = new FakeResource{10, &g_destroyed};
  ASSERT_TRUE(cache.insert("a", 0, duplicate));
  ASSERT_EQ(cache.slot(0).name, "a");
  EXPECT_EQ(lookup(a, &late), duplicate);
  EXPECT_EQ(lookup(a, nullptr), duplicate);
}

TEST_F(ResourceManagerTest, NullNameIsFatalAtEveryLookup) {
  ResourceCaches caches(1280, 720);
  ResourceManager<4, FakeResource> cache;
  cache.setLimit(100);
  define("ui/cogs", 10);
  get(cache, "ui/cogs", 0);  // an entry to compare against, so the lookup reaches the name
  struct Case {
    const char* message;
    std::function<void()> lookup;
  } cases[] = {
      {"ResourceCaches::getAnimation\\(\\): null name", [&] { caches.getAnimation(nullptr, 0); }},
      {"ResourceCaches::getLayerAnimation\\(\\): null name", [&] { caches.getLayerAnimation(nullptr, 0); }},
      {"ResourceCaches::getLayerImage\\(\\): null name", [&] { caches.getLayerImage(nullptr, 0); }},
      {"ResourceCaches::getImage\\(\\): null name", [&] { caches.getImage(nullptr, 0); }},
      {"ResourceCaches::getPackedAnimation\\(\\): null name", [&] { caches.getPackedAnimation(nullptr, 0); }},
      {"ResourceCaches::getPackedAnimationWithAnim\\(\\): null name",
       [&] { caches.getPackedAnimationWithAnim(nullptr, 0, 0); }},
      {"ResourceManager::get\\(\\): null name \\(folder 'dir/'\\)", [&] { get(cache, nullptr, 0); }},
      {"ResourceManager::insert\\(\\): null name",
       [&] { cache.insert(nullptr, 0, new FakeResource{1, &g_destroyed}); }},
  };
  for (const Case& c : cases) EXPECT_EXIT(c.lookup(), ::testing::ExitedWithCode(1), c.message) << c.message;
}

// --- ResourceCaches ---

TEST(ResourceCaches, BudgetsFollowTheRenderSize) {
  struct Case {
    int width, height;
    int64_t layerAnimations, layerImages, animations, images;
  } cases[] = {
      {1280, 720, 58982400, 7383040, 167772160, 12582912},
      {1920, 1080, 132710400, 16599040, 314572800, 12582912},
      {960, 540, 33177600, 4157440, 100663296, 12582912},
      {1600, 900, 92160000, 11530240, 157286400, 12582912},  // any other height: 150 MiB
  };
  for (const Case& c : cases) {
    ResourceCaches caches(c.width, c.height);
    EXPECT_EQ(caches.layerAnimations().memoryLimit(), c.layerAnimations) << c.height;
    EXPECT_EQ(caches.layerImages().memoryLimit(), c.layerImages) << c.height;
    EXPECT_EQ(caches.animations().memoryLimit(), c.animations) << c.height;
    EXPECT_EQ(caches.images().memoryLimit(), c.images) << c.height;
    EXPECT_EQ(caches.folder(), "graphics/" + std::to_string(c.width) + "x" + std::to_string(c.height) + "/");
  }
}

TEST_F(ResourceManagerTest, ResolutionChangeDropsPinnedEntriesToo) {
  ResourceCaches caches(1280, 720);
  Sprite* pinned = new Sprite();
  pinned->texture = m_system.createTexture(64, 32, 4);
  ASSERT_TRUE(caches.images().insert("menu/logo", 4, pinned));
  ASSERT_TRUE(caches.layerImages().insert("light", 0, new Sprite()));
  EXPECT_EQ(caches.images().memoryInUse(), 64 * 32 * 4);  // a sprite costs its texture
  EXPECT_EQ(m_system.liveTextures(), 1);

  caches.setResolution(1920, 1080);
  EXPECT_EQ(caches.images().memoryInUse(), 0);
  EXPECT_EQ(caches.layerImages().memoryInUse(), 0);
  for (int i = 0; i < caches.images().slotCount(); ++i) EXPECT_EQ(caches.images().slot(i).name, EMPTY_SLOT_NAME);
  EXPECT_EQ(m_system.liveTextures(), 0);  // the sprite took its texture with it
  EXPECT_STREQ(caches.folder(), "graphics/1920x1080/");
}

}  // namespace
