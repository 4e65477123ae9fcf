// The graphics caches. `ResourceManager` is a cache of N named slots with a byte
// budget: entries are loaded on first lookup, charged their size, and evicted
// lowest priority first, then least recently used, when a new entry needs room.
// Priorities 0 to 3 can be evicted, 4 and above are pinned (only a flush drops
// them). `ResourceCaches` (`g_resourceCaches`) owns the four caches of the engine
// and the graphics folder of the render size ("graphics/%dx%d/").
//
// The caches own what they return: callers never free it and look it up again
// by name whenever they need it. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/log.h"

class Animation;
class PackedAnimation;
struct Sprite;

constexpr int MAX_PRIORITY_EVICTABLE = 3;  // priorities above this are never evicted
constexpr int DEFAULT_RESOURCE_PRIORITY = 2;  // what a priority of 0 is stored as
constexpr const char* EMPTY_SLOT_NAME = "EMPTY SLOT";

// The clock that stamps the last use of an entry: `System::ticks` (ms), or 0
// before the platform object exists.
uint32_t kz8_resource_ticks();

// Where a name was found by its last lookup in a cache: while no entry has come
// or gone since (the cache's generation is unchanged), the next lookup of that
// name checks that one slot instead of scanning them all. Kept beside the name
// by whoever looks it up every frame; the lookup's answer, the last use and
// the priority it stores are the same with or without it.
struct CacheHint {
  int slot = -1;
  uint32_t generation = 0;
};

// The name a lookup asks for, in up to two parts (a folder and a name: the
// path needs no building to be found), with the lengths measured once, and an
// optional hint.
struct ResourceKey {
  const char* prefix = "";
  size_t prefixLength = 0;
  const char* name = nullptr;  // null: no name (a fatal error at lookup)
  size_t nameLength = 0;
  CacheHint* hint = nullptr;

  ResourceKey(const char* whole) : name(whole), nameLength(whole ? std::strlen(whole) : 0) {}
  ResourceKey(const std::string& whole, CacheHint* where = nullptr)
      : name(whole.c_str()), nameLength(whole.size()), hint(where) {}
  ResourceKey(const char* folder, const char* rest, CacheHint* where = nullptr)
      : prefix(folder),
        prefixLength(std::strlen(folder)),
        name(rest),
        nameLength(rest ? std::strlen(rest) : 0),
        hint(where) {}

  // Lengths first: most names differ there, and only equal lengths compare bytes.
  bool matches(const std::string& slotName) const {
    return slotName.size() == prefixLength + nameLength &&
           std::memcmp(slotName.data(), prefix, prefixLength) == 0 &&
           std::memcmp(slotName.data() + prefixLength, name, nameLength) == 0;
  }
  std::string whole() const { return std::string(prefix, prefixLength).append(name, nameLength); }
};

// How a cache charges and frees one kind of resource; specialised per kind.
template <typename T>
struct ResourceTraits;

template <>
struct ResourceTraits<Animation> {
  static int64_t size(const Animation* animation);
  static void destroy(Animation* animation);
};

template <>
struct ResourceTraits<Sprite> {
  static int64_t size(const Sprite* sprite);
  static void destroy(Sprite* sprite);  // its texture, then the sprite
};

template <int N, typename T>
class ResourceManager {
 public:
  using Loader = T* (*)(const char* path);

  struct Slot {
    std::string name = EMPTY_SLOT_NAME;
    int64_t size = 0;        // bytes charged to the budget
    uint32_t lastUse = 0;    // kz8_resource_ticks() at the last lookup
    bool loaded = false;
    int priority = 0;
    T* resource = nullptr;   // owned
  };

  ResourceManager() = default;
  ~ResourceManager() { evictAll(); }
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  void setLimit(int64_t bytes) { m_memoryLimit = bytes; }
  int64_t memoryLimit() const { return m_memoryLimit; }
  int64_t memoryInUse() const { return m_memoryInUse; }
  static constexpr int slotCount() { return N; }
  const Slot& slot(int i) const {
    KZ8_CHECK(i >= 0 && i < N);
    return m_slots[i];
  }

  // The cached resource of that name, else the loader's result for folder + name,
  // inserted with the priority. Null when the loader finds nothing or the cache
  // has no room (every slot or byte held by pinned entries).
  T* get(const ResourceKey& key, int priority, const char* folder, Loader loader) {
    if (!key.name) kz8_fatal(kz8_format("ResourceManager::get(): null name (folder '%s')", folder ? folder : ""));
    const int found = find(key);
    if (found >= 0) {
      Slot& s = m_slots[found];
      s.lastUse = kz8_resource_ticks();
      if (priority != 0) s.priority = priority;
      return s.resource;
    }
    const std::string name = key.whole();
    T* resource = loader((folder + name).c_str());
    if (!resource) return nullptr;
    const int slot = place(name.c_str(), priority, resource);
    if (slot < 0) {
      ResourceTraits<T>::destroy(resource);
      return nullptr;
    }
    if (key.hint) *key.hint = CacheHint{slot, m_generation};
    return resource;
  }

  // Takes ownership of the resource when it answers true; on false the caller
  // still owns it.
  bool insert(const char* name, int priority, T* resource) { return place(name, priority, resource) >= 0; }

  void evict(int i) {
    KZ8_CHECK(i >= 0 && i < N);
    Slot& s = m_slots[i];
    if (!s.resource) return;
    ++m_generation;
    m_memoryInUse -= s.size;
    s.name = EMPTY_SLOT_NAME;
    s.size = 0;
    s.lastUse = kz8_resource_ticks();
    s.loaded = false;
    T* resource = s.resource;
    s.resource = nullptr;
    ResourceTraits<T>::destroy(resource);
  }

  void evictAll() {
    for (int i = 0; i < N; ++i) evict(i);
  }

 private:
  // insert, answering the slot the resource took, or -1.
  int place(const char* name, int priority, T* resource) {
    if (!name) kz8_fatal("ResourceManager::insert(): null name");
    KZ8_CHECK(resource);
    int64_t size = ResourceTraits<T>::size(resource);
    if (size >= m_memoryLimit)
      kz8_fatal(kz8_format("'%s' is too large! (size: %lld, limit: %lld)", name, static_cast<long long>(size),
                           static_cast<long long>(m_memoryLimit)));
    while (m_memoryInUse + size >= m_memoryLimit) {
      int victim = chooseVictim();
      if (victim < 0) return -1;
      evict(victim);
    }
    int free = -1;
    for (int i = 0; i < N && free < 0; ++i)
      if (!m_slots[i].resource) free = i;
    if (free < 0) {
      free = chooseVictim();
      if (free < 0) return -1;
      evict(free);
    }
    Slot& s = m_slots[free];
    ++m_generation;
    s.resource = resource;
    s.name = name;
    s.size = size;
    s.lastUse = kz8_resource_ticks();
    s.loaded = true;
    s.priority = priority == 0 ? DEFAULT_RESOURCE_PRIORITY : priority;
    m_memoryInUse += size;
    KZ8_CHECK(m_memoryInUse < m_memoryLimit);
    return free;
  }

  // The first occupied slot of that name, or -1; the key's hint is checked
  // first and then left pointing at the answer.
  int find(const ResourceKey& key) const {
    CacheHint* hint = key.hint;
    if (hint && hint->generation == m_generation && hint->slot >= 0 && m_slots[hint->slot].resource &&
        key.matches(m_slots[hint->slot].name))
      return hint->slot;
    for (int i = 0; i < N; ++i) {
      if (!m_slots[i].resource || !key.matches(m_slots[i].name)) continue;
      if (hint) *hint = CacheHint{i, m_generation};
      return i;
    }
    return -1;
  }

  // The evictable entry to drop first: lowest priority, then oldest last use,
  // then the earlier slot; -1 when only pinned entries (or none) remain.
  int chooseVictim() const {
    int best = -1;
    for (int i = 0; i < N; ++i) {
      const Slot& s = m_slots[i];
      if (!s.resource || s.priority > MAX_PRIORITY_EVICTABLE) continue;
      if (best < 0) {
        best = i;
        continue;
      }
      const Slot& b = m_slots[best];
      if (s.priority < b.priority || (s.priority == b.priority && s.lastUse < b.lastUse)) best = i;
    }
    return best;
  }

  int64_t m_memoryInUse = 0;
  int64_t m_memoryLimit = 0;
  uint32_t m_generation = 0;  // counts the entries inserted and evicted: what hints are checked against
  Slot m_slots[N];
};

class ResourceCaches {
 public:
  using LayerAnimationCache = ResourceManager<8, Animation>;
  using LayerImageCache = ResourceManager<4, Sprite>;
  using AnimationCache = ResourceManager<64, Animation>;
  using ImageCache = ResourceManager<12, Sprite>;

  ResourceCaches(int renderWidth, int renderHeight);
  ~ResourceCaches();
  ResourceCaches(const ResourceCaches&) = delete;
  ResourceCaches& operator=(const ResourceCaches&) = delete;

  // New budgets and graphics folder for the render size; drops every entry,
  // pinned ones too, so graphics reload from the new folder.
  void setResolution(int width, int height);
  void flushAll();

  // Names are relative to the graphics folder ("ui/cogs", or ("ui/", "cogs")
  // in two parts); a null name is fatal.
  Animation* getAnimation(const ResourceKey& name, int priority);
  Animation* getLayerAnimation(const ResourceKey& name, int priority);
  Sprite* getLayerImage(const ResourceKey& name, int priority);
  Sprite* getImage(const ResourceKey& name, int priority);
  // getAnimation, but null unless it is a packed animation.
  PackedAnimation* getPackedAnimation(const ResourceKey& name, int priority);
  // getPackedAnimation, but null unless entry `index` exists and has frames.
  PackedAnimation* getPackedAnimationWithAnim(const ResourceKey& name, int index, int priority);

  int renderWidth() const { return m_width; }
  int renderHeight() const { return m_height; }
  const char* folder() const { return m_folder.c_str(); }

  LayerAnimationCache& layerAnimations() { return m_layerAnimations; }
  LayerImageCache& layerImages() { return m_layerImages; }
  AnimationCache& animations() { return m_animations; }
  ImageCache& images() { return m_images; }

 private:
  int m_width = 0;
  int m_height = 0;
  std::string m_folder;  // "graphics/%dx%d/"
  LayerAnimationCache m_layerAnimations;
  LayerImageCache m_layerImages;
  AnimationCache m_animations;
  ImageCache m_images;
};

extern ResourceCaches* g_resourceCaches;
