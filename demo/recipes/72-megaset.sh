#!/usr/bin/env bash
# The walking characters, drawn by `kz8-data megaset` from the recipes in
# characters/ into "graphics/1280x720/mega/":
#   tamsel  her direction set tamsel0..7 (its stand and idle entries carry her
#           talking set: bodies gesture1..3 and idle, heads normal, happy and
#           worried of 7 frames), blinks tamsel_{idle,stand_b,stand_c}_blink,
#           body animations tamsel_crouch0..7, tamsel_try_door, tamsel_match,
#           tamsel_step_backwards
#   zarin   her direction set zarin0..7 (the same bodies; heads normal, smug and
#           surprised of 10 frames), blinks, zarin_crouch
#   pim     the cat's single pack pim and pim_purr_sit
# Each set is checked the way the engine loads it (walking and talking)
# before it ships.
set -euo pipefail

mega="$STAGE/graphics/graphics/1280x720/mega"
mkdir -p "$mega"
for who in tamsel zarin pim; do
  "$KZ8DATA" megaset "$SRC/characters/$who.recipe" "$mega"
done
"$KZ8DATA" megaset --check "$mega/tamsel" "$mega/zarin" "$mega/pim" > /dev/null
