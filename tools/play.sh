#!/usr/bin/env bash
# Builds the game and plays it: in a window where there is a display, otherwise the headless
# demo, which prints its log. Arguments go to the runner (citydrive --help).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target citydrive
exec build/release/app/citydrive "$@"
