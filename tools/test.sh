#!/usr/bin/env bash
# Builds and runs every test: the suite with warnings as errors, the suite again under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the level-file fuzzer for a bounded time.
# Installs what it needs first (tools/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null

echo "== build and test (RelWithDebInfo, -Werror)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCD_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --test-dir build/release --output-on-failure -j "$jobs" --timeout 600 | tee "$log"

echo "== build and test under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCD_WERROR=ON -DCD_SANITIZE=ON -DCD_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
# This compiler's sanitizer guesses where a dlopen'ed library's thread-local block starts by
# reading 16 bytes before it whenever the block lands 16 bytes into a page; under ASan that is an
# allocator header, and the leak checker then scans a made-up range and dies at exit. Which test
# hits it depends only on the heap's layout, so it moved with the checkout's path. Without the
# interception those blocks are still scanned as the heap chunks they are, reached from the
# thread's own TLS.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
asan_log=$(mktemp)
trap 'rm -f "$log" "$asan_log" "$asan_log.again"' EXIT
if ! ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 900 | tee "$asan_log"; then
  # On a rare run the leak checker itself dies while it stops the software renderer's threads at
  # exit ("Tracer caught signal"), after the test has passed. Only when every failure is that crash
  # of the tool are the failed tests run once more; any other failure, or a second crash, stands.
  failed=$(grep -cE '^[[:space:]]*[0-9]+ - .*\(' "$asan_log" || true)
  tool_crashes=$(grep -c 'LeakSanitizer has encountered a fatal error' "$asan_log" || true)
  test_passed=$(grep -c '^\[  PASSED  \]' "$asan_log" || true)
  if [[ "$failed" -gt 0 && "$failed" -eq "$tool_crashes" && "$failed" -eq "$test_passed" ]] &&
    [[ $(grep -c 'Tracer caught signal' "$asan_log") -eq "$failed" ]]; then
    echo "== the leak checker crashed in $failed test(s) that had passed; running them again"
    ctest --test-dir build/asan --output-on-failure --timeout 900 --rerun-failed | tee "$asan_log.again"
    # The rerun stands for the failed ones: count the first run's passes and the rerun's result.
    passed_first=$(grep -oE 'tests passed, [0-9]+ tests failed out of [0-9]+' "$asan_log" |
      awk '{print $8 - $3}')
    again=$(grep -oE 'tests passed, [0-9]+ tests failed out of [0-9]+' "$asan_log.again")
    awk -v p="$passed_first" '{f = $3; printf "tests passed, %d tests failed out of %d\n", f, p + $8}' \
      <<<"$again" >>"$log"
  else
    cat "$asan_log" >>"$log"
    exit 8
  fi
else
  cat "$asan_log" >>"$log"
fi
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

echo "== fuzz the level loader (clang, libFuzzer)"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCD_FUZZ=ON -DCD_TESTS=OFF -DCD_BENCH=OFF \
  "-DCD_SKIP_MODULES=physics;vehicle;character;nav;anim;input;audio;render;ui;ads;app_platform" >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_level
mkdir -p build/fuzz/corpus
# The short run; tools/fuzz.sh MINUTES runs a long campaign through the whole game.
build/fuzz/fuzz/fuzz_level -max_total_time="${CD_FUZZ_SECONDS:-60}" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=build/fuzz/ \
  build/fuzz/corpus fuzz/corpus levels 2>&1 | tail -n 3
echo "fuzz: no crash"

# One closing line for both runs of the suite.
total=$(grep -oE 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" |
  awk '{failed += $3; all += $8} END {print all - failed, failed}')
echo "tests: ${total% *} passed, ${total#* } failed"
