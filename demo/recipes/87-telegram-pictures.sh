#!/usr/bin/env bash
# The Telegram's picture under
# "graphics/1280x720/location/scene_02_telegram_closeup/" (render pixels):
#   telegram_form      background 0: the professor's telegram on the archive's
#                      desk, a pale form over nearly the whole screen, with its
#                      title at the top, a line on how to play between the
#                      message and the keyboard, and the way back beside the
#                      location back button (bottom right). The cipher puzzle
#                      draws over it: the message in rows from y 144 at
#                      x 64 to 1254, the guesses above each row, the keyboard
#                      in two rows from y 610 (puzzle font of 22 px). The
#                      form's bottom-left corner is folded over, so that the
#                      desk, not the telegram, lies under the interface's
#                      inventory button in that corner of the screen.
set -euo pipefail

G=scene_02_telegram_closeup
out="$STAGE/graphics/graphics/1280x720/location/$G"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

cat > "$work/telegram_form.recipe" <<'RECIPE'
size 1280 720
fill 4A2E18FF
noise 31 0.10
polygon 2A1A0C70 34 18 1258 18 1258 708 204 708 34 538
polygon F2E6C2FF 28 12 1252 12 1252 702 198 702 28 532
noise 32 0.035
rect 28 12 1224 4 C9A34AFF
rect 198 698 1054 4 C9A34AFF
polygon 6A4A2A40 28 532 198 702 202 536
polygon E2D2A8FF 28 532 198 702 198 532
line 28 532 198 702 1 B8A070FF
line 28 532 198 532 1 C8B488FF
line 198 532 198 702 1 C8B488FF
rect 48 28 1184 70 E6D3A0FF
line 48 98 1232 98 2 8C6B22FF
text 64 54 16 6B4426FF "VELMO TELEGRAPH OFFICE"
text 64 82 16 6B4426FF "From: Prof. Oskavendrill       To: The Velmo Gallery"
ctext 800 76 40 3A2A1AFF "TELEGRAM" bold
line 48 548 1232 548 1 B8A888FF
ctext 640 580 20 3A2A1AFF "Click a coded letter, then the key of the letter you think it stands for."
text 968 696 18 6B4426FF "Back to the archive"
line 1148 690 1186 690 2 6B4426FF
polygon 6B4426FF 1186 682 1198 690 1186 698
RECIPE
"$KZ8DATA" image "$work/telegram_form.recipe" "$work/telegram_form.png"
"$KZ8DATA" anim pages --rgb "$out/telegram_form" "$work/telegram_form.png"
