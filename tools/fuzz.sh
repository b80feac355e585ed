#!/usr/bin/env bash
# A long fuzzing campaign of level files through the whole game:  tools/fuzz.sh MINUTES [WORKERS]
#
# Builds build/fuzz-game, or the folder $CD_FUZZ_BUILD names (clang, libFuzzer, AddressSanitizer +
# UndefinedBehaviorSanitizer; with every module, loaded files are played by the game's own
# scripts; a folder configured with CD_SKIP_MODULES plays the engine alone), then runs WORKERS
# forked workers (4 by default, at low priority: the machine is shared) for MINUTES minutes over
# its corpus, the seed corpus and every shipped level. Each input may take at most 1 s and 2 GB. It closes with the
# figures: executions, crashes, hangs over 1 s, leaks and out-of-memory kills, and leaves the log,
# the corpus it grew and any failing inputs in <build folder>/campaign-<time>/.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-}
workers=${2:-4}
if ! [[ $minutes =~ ^[0-9]+$ && $minutes -gt 0 && $workers =~ ^[0-9]+$ && $workers -gt 0 ]]; then
  echo "usage: tools/fuzz.sh MINUTES [WORKERS]" >&2
  exit 2
fi

build=${CD_FUZZ_BUILD:-build/fuzz-game}  # another build folder of the same kind may be named
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCD_FUZZ=ON -DCD_TESTS=OFF -DCD_BENCH=OFF >/dev/null
nice cmake --build "$build" -j "$workers" --target fuzz_level

out="$build/campaign-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out/corpus" "$out/artifacts"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:intercept_tls_get_addr=0"  # see tools/test.sh
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "fuzz: $minutes minutes, $workers workers, log in $out/log"
# The first folder is the one libFuzzer adds new inputs to; the seeds and the levels are only read.
nice "$build/fuzz/fuzz_level" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 \
  -ignore_ooms=1 -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
  -max_total_time=$((minutes * 60)) -artifact_prefix="$out/artifacts/" \
  "$out/corpus" fuzz/corpus levels >"$out/log" 2>&1 || true

# Fork mode's status lines: "#RUNS: cov: ... oom/timeout/crash: O/T/C time: ...".
last=$(grep -E '^#[0-9]+: cov:' "$out/log" | tail -n 1 || true)
runs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
seconds=$(sed -nE 's/.* time: ([0-9]+)s.*/\1/p' <<<"$last")
read -r ooms hangs crashes < <(sed -E 's#.*oom/timeout/crash: ([0-9]+)/([0-9]+)/([0-9]+).*#\1 \2 \3#' <<<"$last")
leaks=$(grep -c 'ERROR: LeakSanitizer' "$out/log" || true)
echo "fuzz: ${runs:-0} executions in ${seconds:-0} s; crashes ${crashes:-0} (of them leaks ${leaks:-0}), hangs over 1 s ${hangs:-0}, out of memory ${ooms:-0}"
ls "$out/artifacts" | sed 's/^/fuzz: failing input /' || true
[[ ${crashes:-0} == 0 && ${hangs:-0} == 0 && ${ooms:-0} == 0 ]]
