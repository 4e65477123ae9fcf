#!/usr/bin/env bash
# Sound, all generated from descriptions (see `kz8-data ogg --help`):
#   audio/sfx/*.synth    -> "sfx"   "audio/sfx/<name>.ogg" (the interface sounds,
#                           the locations' cue sounds and footsteps)
#   audio/music/*.synth  -> "music" "audio/music/<name>.ogg" (stored by build.sh)
#   audio/speech/        -> "$OUT/audio/speech/english.kzs", every recorded line
#                           spoken by the voice generator (`kz8-data speech --lines`)
set -euo pipefail
shopt -s nullglob

mkdir -p "$STAGE/sfx/audio/sfx" "$STAGE/music/audio/music" "$OUT/audio/speech"
for source in "$SRC"/audio/sfx/*.synth; do
  "$KZ8DATA" ogg "$source" "$STAGE/sfx/audio/sfx/$(basename "$source" .synth).ogg"
done
for source in "$SRC"/audio/music/*.synth; do
  "$KZ8DATA" ogg "$source" "$STAGE/music/audio/music/$(basename "$source" .synth).ogg"
done

# The speech archive: each recorded key of audio/speech/english.lines (and of
# audio/speech/english/*.lines, one list per part of the story) with its
# voice and its English text (from languages/english.tsv and the files of
# languages/english/, the later file winning) spoken by `kz8-data speech`.
# The babble voice keeps the archive the same on every machine.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -F'\t' '
  FILENAME ~ /\.tsv$/ { if ($0 !~ /^#/ && NF >= 2) text[$1] = substr($0, length($1) + 2); next }
  /^#/ || NF == 0 { next }
  {
    split($0, word, /[ \t]+/)
    if (!(word[1] in text)) { print "40-audio: no English text for " word[1] > "/dev/stderr"; failed = 1; exit 1 }
    printf "%s\t%s\t%s\n", word[1], word[2], text[word[1]]
  }
  END { exit failed }
' "$SRC/languages/english.tsv" "$SRC"/languages/english/*.tsv "$SRC/audio/speech/english.lines" \
  "$SRC"/audio/speech/english/*.lines > "$work/english.lines"
"$KZ8DATA" speech --lines "$work/english.lines" --voices "$SRC/audio/speech/voices.txt" --babble \
  "$OUT/audio/speech/english.kzs"
