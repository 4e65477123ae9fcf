// What the platform interface does without a back end: the global, the
// empty display before the first initialisation, the base destructor, the
// movie player's place and texture loading from the archives.
#include "system/system.h"

#include "core/data_manager.h"
#include "system/movie_player.h"

System* g_system = nullptr;

const DisplayConfig System::s_noDisplay{0, 0, 0, 0, 0, 0, false, 0};

System::~System() { releaseMoviePlayer(); }

void System::setMoviePlayer(MoviePlayer* player) {
  if (player == m_moviePlayer) return;
  releaseMoviePlayer();
  m_moviePlayer = player;
}

// The player's destructor unloads a playing movie: its threads, its sound and
// its texture go while what they use still exists.
void System::releaseMoviePlayer() {
  delete m_moviePlayer;
  m_moviePlayer = nullptr;
}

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
