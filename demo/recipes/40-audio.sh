#!/usr/bin/env bash
# Sound, all generated from descriptions (see `kz8-data ogg --help`):
#   audio/sfx/*.synth    -> "sfx"   "audio/sfx/<name>.ogg" (the interface sounds,
#                           the locations' cue sounds and footsteps)
#   audio/music/*.synth  -> "music" "audio/music/<name>.ogg" (stored by build.sh)
#   audio/speech/        -> "$OUT/audio/speech/english.kzs", babble lines whose
#                           length follows their English text
set -euo pipefail
shopt -s nullglob

mkdir -p "$STAGE/sfx/audio/sfx" "$STAGE/music/audio/music" "$OUT/audio/speech"
for source in "$SRC"/audio/sfx/*.synth; do
  "$KZ8DATA" ogg "$source" "$STAGE/sfx/audio/sfx/$(basename "$source" .synth).ogg"
done
for source in "$SRC"/audio/music/*.synth; do
  "$KZ8DATA" ogg "$source" "$STAGE/music/audio/music/$(basename "$source" .synth).ogg"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lines"
seed=1
while read -r key voice; do
  [[ -z "$key" || "$key" == \#* ]] && continue
  text=$(awk -F'\t' -v key="$key" '$1 == key { print $2; exit }' "$SRC/languages/english.tsv")
  [ -n "$text" ] || { echo "40-audio: no English text for $key" >&2; exit 1; }
  read -r pitch bright rate < <(awk -v v="$voice" '$1 == v { print $2, $3, $4; exit }' "$SRC/audio/speech/voices.txt")
  [ -n "${pitch:-}" ] || { echo "40-audio: unknown voice $voice" >&2; exit 1; }
  seed=$((seed + 1))
  awk -v letters="${#text}" -v pitch="$pitch" -v bright="$bright" -v rate="$rate" -v seed="$seed" 'BEGIN {
    length_s = letters * 0.07
    syllables = int(length_s * rate)
    printf "format rate=22050 channels=1 length=%.3f seed=%d\n", length_s + 0.1, seed
    printf "tone at=0.05 dur=%.3f freq=%s wave=saw amp=0.6 attack=0.03 release=0.05 lowpass=%s highpass=120 tremolo=%s:1 vibrato=3:0.03\n", length_s, pitch, bright, rate
    printf "noise at=0.12 dur=0.025 every=%.4f count=%d amp=0.15 attack=0.004 release=0.02 highpass=3500\n", 2 / rate, (syllables >= 2 ? int(syllables / 2) : 1)
  }' > "$work/$key.synth"
  "$KZ8DATA" ogg "$work/$key.synth" "$work/lines/$key.ogg"
done < "$SRC/audio/speech/english.lines"
"$KZ8DATA" speech "$work/lines" "$OUT/audio/speech/english.kzs"
