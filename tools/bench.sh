#!/usr/bin/env bash
# Builds the benchmarks and the runner in release and prints what the game costs.
#
#   tools/bench.sh                  every benchmark program, then every figure line
#   tools/bench.sh render           the render figures alone (also: startup, memory, physics)
#   tools/bench.sh figures          every figure line, no benchmark tables
#   tools/bench.sh --benchmark_...  every benchmark program with these arguments, then the figures
#
# Figure lines read `name: value unit` (see tools/figures.py for how each is taken). The render,
# start-up and memory figures open a window: under Xvfb where there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCD_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" >/dev/null
echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"

parts=()
tables=1
for a in "$@"; do
  case "$a" in
    render|startup|memory|physics) parts+=("$a"); tables=0 ;;
    figures) tables=0 ;;
  esac
done
if [ "$tables" = 1 ]; then
  for b in build/bench/bench/*/bench_*; do
    [ -x "$b" ] || continue
    echo "== $b"
    "$b" "$@"
  done
  echo "== figures"
fi
python3 tools/figures.py build/bench "${parts[@]}"
