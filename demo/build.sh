#!/usr/bin/env bash
# Builds the demo game's data folder.
#   build.sh KZ8DATA SRC OUT
# Each recipe in recipes/ (run in name order) writes files into the staging tree
# $STAGE/<archive>/<path> for the archives general, graphics and sfx (entries
# packed where smaller) and music and movie (entries stored: they are read in
# place), or straight into $OUT for files that live beside the archives.
set -euo pipefail

export KZ8DATA="$1"
export SRC="$2"
export OUT="$3"
export STAGE="$OUT.stage"

rm -rf "$STAGE" "$OUT"
mkdir -p "$OUT" "$STAGE"/{general,graphics,sfx,music,movie}

for recipe in "$SRC"/recipes/*.sh; do
  bash "$recipe"
done

for archive in general graphics sfx; do
  "$KZ8DATA" pack "$OUT/$archive.kz8a" "$STAGE/$archive"
done
for archive in music movie; do
  "$KZ8DATA" pack --store "$OUT/$archive.kz8a" "$STAGE/$archive"
done
rm -rf "$STAGE"
