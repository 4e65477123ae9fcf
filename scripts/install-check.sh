#!/usr/bin/env bash
# The install check (ctest -R install_check): installs the build BUILD into a
# temporary prefix, reads the installed archive with the installed data tool,
# and starts the installed game on the installed demo (DEMO, relative to the
# prefix); it must still be running with its window after a few seconds.
# Skipped (77) without an X display.
set -eu
build=$1
demo=$2
prefix=$(mktemp -d /tmp/kz8-install-check.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"
test -x "$prefix/bin/kz8"
test -x "$prefix/bin/kz8-data"
"$prefix/bin/kz8-data" list "$prefix/$demo/general.kz8a" > /dev/null
if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: the installed game is not started"
  exit 77
fi
mkdir -p "$prefix/home"
cd "$prefix/$demo"
status=0
HOME="$prefix/home" KZ8_NO_MESSAGE_BOX=1 timeout 15 "$prefix/bin/kz8" --data-dir ./ > "$prefix/game.log" 2>&1 || status=$?
cat "$prefix/game.log" | grep -v '^GL_' || true
# 124: still running when timeout ended it.
test "$status" -eq 124
grep -q "Using OpenGL renderer" "$prefix/game.log"
! grep -q "ERROR" "$prefix/game.log"
