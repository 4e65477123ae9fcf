// The parts the engine keeps for the whole process (made by kz8_init before
// the first frame, never null until kz8_shutdown), for tests that run parts of
// the engine without it. A fixture holds a ProcessServices; it makes each of
// those globals that is still null with a test back end (the headless
// platform, an audio manager without drivers, a FakeGameServices, empty hints)
// and deletes what it made, in reverse, when it goes. Globals a fixture made
// itself before are left as they are, so a fixture makes first what it wants
// to watch (a recording audio driver, its own platform) and then this object.
//
// The object is compiled into the test programs that link the menus; the
// puzzles and the save files come with it where the program links the
// interface and the saves (KZ8_TEST_WITH_UI, KZ8_TEST_WITH_SAVES).
#pragma once

#include <functional>
#include <vector>

namespace kz8test {

class ProcessServices {
 public:
  ProcessServices();
  ~ProcessServices();
  ProcessServices(const ProcessServices&) = delete;
  ProcessServices& operator=(const ProcessServices&) = delete;

 private:
  // Makes `global` with `make` when it is null, and remembers how to undo it.
  template <typename T, typename Make>
  void provide(T*& global, Make make);

  std::vector<std::function<void()>> m_undo;  // in the order made
};

}  // namespace kz8test
