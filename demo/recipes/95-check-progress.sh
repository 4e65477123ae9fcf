#!/usr/bin/env bash
# Checks the hints and achievements against the texts, globals and icons the
# other recipes made: packs "general" and "graphics" as they stand into a
# scratch folder and reads them as the engine does.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$KZ8DATA" pack "$work/general.kz8a" "$STAGE/general" > /dev/null
"$KZ8DATA" pack "$work/graphics.kz8a" "$STAGE/graphics" > /dev/null
"$KZ8DATA" hints "$work/" > /dev/null
"$KZ8DATA" achievements "$work/" > /dev/null
