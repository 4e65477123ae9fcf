// Which of the four player profiles is current; the saved-game slots are kept
// per profile. The index is stored in the settings as "profile_number".
// One instance, g_profileManager. Main thread only.
#pragma once

#include <string>

constexpr int MAX_PROFILES = 4;

class ProfileManager {
 public:
  ProfileManager();  // reads "profile_number"
  virtual ~ProfileManager() = default;

  // Reserved operations of the profile interface; nothing uses them.
  virtual bool reservedQuery1() { return false; }
  virtual bool reservedQuery2() { return false; }
  virtual void reservedAction() {}
  virtual std::string reservedName1() { return std::string(); }
  virtual std::string reservedName2() { return std::string(); }

  int currentProfile() const { return m_currentProfile; }
  // Stores the index and sets "profile_number" (not saved here).
  void setCurrentProfile(int index);

 private:
  struct Profile {
    bool used = false;
    std::string name;
  };
  int m_currentProfile = 0;  // always 0..MAX_PROFILES-1
  Profile m_profiles[MAX_PROFILES];
};

extern ProfileManager* g_profileManager;
