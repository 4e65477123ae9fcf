#!/usr/bin/env bash
# The movies, into "movie" (stored by build.sh) as "movie/1280x720/<file>":
# 1280 x 720 at 15 frames per second, every frame different from the one
# before (the data tool's moving pattern, so no frame is a held duplicate),
# with the sound tracks of demo/movies/*.synth (stereo 44 100 Hz). Kept short
# so the build stays fast: the intro 16 s, the ending 10 s.
#   intro_english.ogv  the intro for the English text language
#   intro.ogv          the same picture, for any other text language
#   ending.ogv         played by the finale (language-free)
set -euo pipefail

out="$STAGE/movie/movie/1280x720"
mkdir -p "$out"

movie() {  # movie FILE SECONDS SOUND
  "$KZ8DATA" movie "$out/$1" --size 1280x720 --fps 15 --quality 16 --keyframe-interval 30 \
    --frame "pattern*$(($2 * 15))" --sound "$SRC/movies/$3"
}

movie intro_english.ogv 16 intro.synth
cp "$out/intro_english.ogv" "$out/intro.ogv"
movie ending.ogv 10 ending.synth
