#!/usr/bin/env bash
# The movies, into "movie" (stored by build.sh) as "movie/1280x720/<file>",
# drawn from the layer recipes demo/movies/*.movie with their sound beds
# (*.synth, stereo 44 100 Hz): 1280 x 720 at 15 frames per second, every frame
# different from the one before (twinkling stars, the turning beam, pans), the
# title texts in the demo's baked fonts (recipes/50-fonts.sh runs first).
#   intro_english.ogv  the intro for the English text language (24 s)
#   intro.ogv          the same picture, for any other text language
#   ending.ogv         played by the finale, language-free (16 s)
# The two are encoded side by side: the build runs on two cores.
set -euo pipefail

out="$STAGE/movie/movie/1280x720"
fonts="$STAGE/graphics/graphics/common/fonts"
mkdir -p "$out"

movie() {  # movie FILE RECIPE
  "$KZ8DATA" movie "$out/$1" --recipe "$SRC/movies/$2" --fonts "$fonts" --quality 16 --keyframe-interval 30
}

movie intro_english.ogv intro.movie &
intro=$!
movie ending.ogv ending.movie
wait "$intro"
cp "$out/intro_english.ogv" "$out/intro.ogv"
