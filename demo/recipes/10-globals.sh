#!/usr/bin/env bash
# Global data files that go into "general" as they are.
set -euo pipefail
mkdir -p "$STAGE/general/globals"
cp "$SRC"/globals/*.xml "$STAGE/general/globals/"
