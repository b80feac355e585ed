#!/usr/bin/env bash
# Builds the benchmarks in release and runs every one of them, printing the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCD_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)"
echo "cores: $(nproc)"
for b in build/bench/bench/*/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" "$@"
done
