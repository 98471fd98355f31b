#!/usr/bin/env bash
# Builds the command line and the thread tests with ThreadSanitizer and runs the cases where jobs
# share threads, the signal handlers' tests and the shell's tests: any report fails. Several
# minutes (the bladder case most of them).
#   scripts/tsan.sh            every case
#   scripts/tsan.sh --quick    the sample and the thread tests only
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIVALE_TSAN=ON -DKESTRIVALE_BENCH=OFF >/dev/null
cmake --build build-tsan --target kestrivale-engine model_tests engine_tests classmarker_tests shell_tests
# Qt's libraries are not instrumented: the suppressions name only them.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan-qt.supp"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config"
engine=build-tsan/app/kestrivale-engine
sample=data/golub-leukemia.csv
bladder=../shared/data/bladder-batch.csv
failed=0
run() {
  local name=$1; shift
  printf '%-44s' "$name"
  if "$@" >"$scratch/out" 2>&1; then
    echo "no report"
  else
    echo "FAILED (exit $?)"
    grep -m1 -A30 "WARNING: ThreadSanitizer" "$scratch/out" || tail -n 20 "$scratch/out"
    failed=1
  fi
}
params() { printf '%s\n' "$@" >"$scratch/params.txt"; echo "-f$scratch/params.txt"; }
run "sample, distance, -r5 -t80 -p16 -a8" "$engine" -r5 -t80 -p16 -a8 --clusters 5 --data "$sample" \
  --save-solution "$scratch/s1.txt"
run "sample, mixture, Euclidean" "$engine" "$(params 'PARdisttype Euclidean distance')" -r4242 -t80 -p16 -a5 \
  --analysis 3 --clusters 5 --data "$sample" --save-solution "$scratch/s2.txt"
run "sample, mixture, Correlation (standard)" "$engine" "$(params 'PARdisttype Correlation (standard)' 'PARarccos No')" \
  -r4242 -t80 -p16 -a5 --analysis 3 --clusters 5 --data "$sample" --save-solution "$scratch/s3.txt"
# The last two values of every tenth gene blanked: the genes that miss values have their own kernels.
sed -E '0~10 s/,[^,]*,[^,]*$/,,/' "$sample" >"$scratch/gaps.csv"
run "sample with gaps, distance" "$engine" -r5 -t80 -p16 -a8 --clusters 5 --data "$scratch/gaps.csv" \
  --save-solution "$scratch/s5.txt"
run "sample with gaps, Euclidean" "$engine" "$(params 'PARdisttype Euclidean distance')" -r5 -t80 -p16 -a8 \
  --clusters 5 --data "$scratch/gaps.csv" --save-solution "$scratch/s6.txt"
run "thread tests" build-tsan/tests/model/model_tests \
  --gtest_filter='SeededRuns.*:Criteria/SharedWork.*Sample*:Criteria/SharedWork.*Generated*:WorkThreads.*:DistanceForm.*:DistanceLines.*'
# The signal handlers and the threads that watch them, in the command line and the class markers.
run "engine's interrupt tests" build-tsan/tests/engine/engine_tests \
  --gtest_filter='Bootstrap.AnInterrupt*:CommandLine.*Interrupt*:CommandLine.TermAndHup*:CommandLine.ASignalAtStartUp*:CommandLine.TermBetween*'
run "class markers' interrupt tests" build-tsan/tests/classmarker/classmarker_tests \
  --gtest_filter='CMCommand.AnInterrupted*'
# The desktop's tasks beside its main task; add-ons and openers are started in a forked child.
run "shell tests" env QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="$TSAN_OPTIONS die_after_fork=0" \
  build-tsan/tests/shell/shell_tests
if [ "${1:-}" != "--quick" ]; then
  if [ -f "$bladder" ]; then
    run "bladder, distance, -t80 -p16 -a3" "$engine" -r4242 -t80 -p16 -a3 --clusters 10 --data "$bladder" \
      --save-solution "$scratch/s4.txt"
  else
    echo "bladder, distance: skipped ($bladder not found)"
  fi
fi
exit $failed
