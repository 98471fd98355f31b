#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
# chromium: the browser checks of the published pages (they skip without it).
scripts/setup.sh chromium
# Test files batched into units: a build from scratch (CI) compiles the tests about three times faster.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRIVALE_SANITIZE=ON -DKESTRIVALE_UNITY_TESTS=ON >/dev/null
cmake --build build-asan
# intercept_tls_get_addr=0: the leak checker of g++ 12 misreads the thread-local blocks of
# libraries Qt loads as plugins (image formats) and crashes at exit.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# Never the user's own configuration: every test binary also makes a fresh home of its own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" XDG_DATA_HOME="$scratch/.local/share"
# A temporary folder of the tests' own, which they are to leave empty.
mkdir "$scratch/tmp"
export TMPDIR="$scratch/tmp"
ctest --test-dir build-asan --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
left=$(find "$TMPDIR" -mindepth 1 -maxdepth 2)
if [ -n "$left" ]; then
  printf 'The tests left in the temporary folder:\n%s\n' "$left" >&2
  exit 1
fi
