// What the platform interface does without a back end: the global, the
// empty display before the first initialisation, the base destructor and
// texture loading from the archives.
#include "system/system.h"

#include "core/data_manager.h"

System* g_system = nullptr;

const DisplayConfig System::s_noDisplay{0, 0, 0, 0, 0, 0, false, 0};

System::~System() = default;

void System::reapplyDisplay() {
  if (m_displayReapply) {
    m_displayReapply(nullptr);
    return;
  }
  DisplayConfig current = displayConfig();
  initDisplay(&current);
}

Texture2D* System::loadTexture(const char* path) {
  size_t size = 0;
  FileBuffer bytes(DataManager::loadFile(path, &size));
  if (!bytes) return nullptr;
  return createTextureFromData(bytes.get(), size, path);
}
