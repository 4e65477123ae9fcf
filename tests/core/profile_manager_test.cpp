// The current profile and its "profile_number" setting.
#include "core/profile_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "core/config_manager.h"
#include "core_fixtures.h"

namespace {

class Profiles : public kz8test::EngineFolders {
 protected:
  void TearDown() override {
    // Saved while the user folder is still the test's own.
    m_config.reset();
    g_configManager = nullptr;
    kz8test::EngineFolders::TearDown();
  }
  void startWith(const std::string& ini) {
    m_config.reset();  // saves the previous settings before the new file is written
    kz8test::writeFile(m_user.file("kz8.ini"), ini);
    m_config = std::make_unique<ConfigManager>();
    g_configManager = m_config.get();
  }
  std::unique_ptr<ConfigManager> m_config;
};

// Whatever the settings file says, the index that picks the slot files is one of
// the four profiles.
TEST_F(Profiles, TheStoredProfileNumberIsKeptOnlyInsideTheFourProfiles) {
  struct Case {
    const char* ini;
    int profile;
  };
  const Case cases[] = {
      {"profile_number=0\n", 0},
      {"profile_number=1\n", 1},
      {"profile_number=3\n", 3},
      {"profile_number=4\n", 0},
      {"profile_number=-1\n", 0},
      {"profile_number=99\n", 0},
      {"profile_number=-2147483648\n", 0},
      {"profile_number=junk\n", 0},
      {"fullscreen=0\n", 0},  // never chosen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    startWith(c.ini);
    ProfileManager profiles;
    EXPECT_EQ(profiles.currentProfile(), c.profile);
  }
}

TEST_F(Profiles, SettingAProfileStoresTheIndexItKept) {
  struct Case {
    int requested;
    int profile;
  };
  const Case cases[] = {{2, 2}, {0, 0}, {3, 3}, {4, 0}, {-1, 0}, {INT_MIN, 0}, {INT_MAX, 0}};
  startWith("profile_number=1\n");
  ProfileManager profiles;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    profiles.setCurrentProfile(c.requested);
    EXPECT_EQ(profiles.currentProfile(), c.profile);
    EXPECT_EQ(g_configManager->getInt("profile_number"), c.profile);
  }
}

}  // namespace
