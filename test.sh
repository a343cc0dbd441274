#!/usr/bin/env bash
# Builds the plug-in, its tests and its benchmark, then runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVO_BUILD_TESTS=ON -DORVO_BUILD_BENCH=ON
cmake --build build
# The window tests need a screen larger than the largest window (1900 x 1200).
xvfb-run -a -s "-screen 0 1920x1200x24" ctest --test-dir build --output-on-failure -j4
