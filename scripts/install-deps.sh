#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the engine, its data
# tool and the demo data. Only what is missing is installed; safe to run again.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # engine dependencies
  libsdl2-dev libglew-dev libgl-dev libopenal-dev libopenal1
  libogg-dev libvorbis-dev libtheora-dev zlib1g-dev libdeflate-dev libtinyxml-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0 mesa-utils
  # fuzzing (scripts/fuzz.sh): clang and its fuzzer runtime, which the compiler
  # package only recommends
  clang libclang-rt-14-dev
  # data tool: images, fonts, sound; espeak-ng speaks the speech lines (the
  # demo's build uses the babble voice instead, so it does not depend on it)
  libpng-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra espeak-ng
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
