#include "core/profile_manager.h"

#include "core/config_manager.h"

ProfileManager* g_profileManager = nullptr;

namespace {

// The index selects a profile's slot files: a damaged or hand-edited settings
// file must not reach outside the four profiles.
int validProfile(int index) { return (index >= 0 && index < MAX_PROFILES) ? index : 0; }

}  // namespace

ProfileManager::ProfileManager() : m_currentProfile(validProfile(g_configManager->getInt("profile_number"))) {}

void ProfileManager::setCurrentProfile(int index) {
  m_currentProfile = validProfile(index);
  g_configManager->setInt("profile_number", m_currentProfile);
}
