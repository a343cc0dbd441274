#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ juce-modules-source
  libflac-dev libvorbis-dev libogg-dev libfreetype-dev libfontconfig1-dev libasound2-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libgl-dev
  libpng-dev libjpeg-dev zlib1g-dev libfftw3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool lilv-utils libebur128-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
