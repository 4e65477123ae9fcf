// The Theora movie player on the headless platform, with its workers: what the
// ThreadSanitizer build runs (no OpenGL or OpenAL there). Silent clips play
// to their end, each due picture is uploaded and the picture drawn over the
// whole logical screen; a load, unload and load again leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/folders.h"
#include "core/text_table.h"
#include "support/system/headless_system.h"
#include "video/movie_player_theora.h"
#include "video/theora_video_clip.h"
#include "video/video_test_support.h"

using namespace kz8test;

namespace {

TEST(MoviePlayerHeadless, SilentClipsPlayToTheirEndAndCoverTheScreen) {
  TempDir data;
  HeadlessSystem system;  // 1280 x 720
  system.install();
  const std::string folder = "movies/movie/1280x720/";
  std::filesystem::create_directories(data.file(folder));
  makeMovie(data, folder + "numbered.ogv", numberedFrames(12));
  makeMovie(data, folder + "still.ogv", {"--frame", "41,240,110*12"});
  packArchive(data.file("movie.kz8a"), data.file("movies"), true);
  setDataFolder(data.path());
  g_textLanguage = "english";
  MoviePlayerTheora* player = new MoviePlayerTheora();
  system.setMoviePlayer(player);

  for (int pass = 0; pass < 2; ++pass) {
    for (const char* name : {"numbered", "still"}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(player->load(name));
      system.clearRecord();
      int frames = 0;
      for (; frames < 1000; ++frames) {
        if (player->buffering())
          waitFor([&] { return player->clip()->countReadyFrames() >= 4 || player->clip()->getEndOfFile(); });
        if (!player->update(1.0f / 15.0f)) break;
        player->render(1.0f / 15.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      EXPECT_LT(frames, 1000);
      auto* texture = static_cast<const HeadlessTexture*>(player->texture());
      ASSERT_NE(texture, nullptr);
      EXPECT_GE(texture->uploads(), 2);  // the black picture, then decoded ones
      std::vector<DrawCall> quads = system.drawsOf(DrawKind::Quad);
      ASSERT_FALSE(quads.empty());
      EXPECT_EQ(quads.back().texture, texture);
      EXPECT_FLOAT_EQ(quads.back().params.w, 1280.0f);
      EXPECT_FLOAT_EQ(quads.back().params.h, 720.0f);
      EXPECT_TRUE(quads.back().params.smooth);
      player->unload();
      EXPECT_EQ(system.liveTextures(), 0);
    }
  }
  system.setMoviePlayer(nullptr);
  system.uninstall();
}

}  // namespace
