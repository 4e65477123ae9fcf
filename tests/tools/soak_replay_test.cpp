// kz8-soak, run as the program on the demo: a short soak on the run's fixed
// clock with silent sound and seeded draws, then a replay of its input log,
// which plays the same frames again and ends in the same state with the same
// figures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace kz8test {
namespace {

// kz8-soak is built beside the game.
std::string soakProgram() {
  const std::string game = KZ8_GAME;
  return game.substr(0, game.rfind('/') + 1) + "kz8-soak";
}

// The lines of a text that contain what.
std::string linesWith(const std::string& text, const std::string& what) {
  std::istringstream lines(text);
  std::string found;
  for (std::string line; std::getline(lines, line);)
    if (line.find(what) != std::string::npos) found += line + "\n";
  return found;
}

TEST(SoakReplay, AReplayOfTheInputLogEndsInTheSameStateWithTheSameFigures) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
  ASSERT_TRUE(fileExists(soakProgram())) << soakProgram();
  TempDir live, replay;
  const CommandResult played = run({soakProgram(), "--data-dir", KZ8_DEMO_DATA, "--seconds", "12", "--seed", "29",
                                    "--out", live.path()});
  ASSERT_EQ(played.status, 0) << played.output;
  const std::string playedEnd = linesWith(readFile(live.file("engine-0.log")), "end at frame");
  ASSERT_FALSE(playedEnd.empty()) << readFile(live.file("engine-0.log"));
  const std::string figures = "frames after the saves were made";
  ASSERT_FALSE(linesWith(played.output, figures).empty()) << played.output;

  const CommandResult replayed =
      run({soakProgram(), "--data-dir", KZ8_DEMO_DATA, "--replay", live.file("input-0.log"), "--out", replay.path()});
  ASSERT_EQ(replayed.status, 0) << replayed.output;
  EXPECT_EQ(linesWith(readFile(replay.file("engine-0.log")), "end at frame"), playedEnd);
  EXPECT_EQ(linesWith(replayed.output, figures), linesWith(played.output, figures));
}

}  // namespace
}  // namespace kz8test
