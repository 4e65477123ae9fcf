#!/usr/bin/env bash
# Installs what is missing, builds the engine and the demo data, and starts the
# engine on the demo data. Extra arguments go to the engine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
cd build/demo-data
exec ../kz8 --data-dir ./ "$@"
