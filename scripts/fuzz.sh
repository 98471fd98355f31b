#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60).
#   scripts/fuzz.sh [SECONDS] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
scripts/setup.sh clang libclang-rt-14-dev
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKESTRIVALE_FUZZ=ON -DKESTRIVALE_GUI=OFF -DKESTRIVALE_TESTS=OFF -DKESTRIVALE_BENCH=OFF >/dev/null
cmake --build build-fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(find build-fuzz/fuzz -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort)
fi
mkdir -p fuzz/artifacts
status=0
for t in "${targets[@]}"; do
  corpus=fuzz/corpus-$t
  mkdir -p "$corpus"
  seeds=fuzz/seeds/${t#fuzz_}
  echo "== $t for ${seconds}s"
  if ! build-fuzz/fuzz/$t "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) -max_total_time="$seconds" \
       -artifact_prefix=fuzz/artifacts/$t- -print_final_stats=1 2>fuzz/artifacts/$t.log; then
    status=1
    echo "!! $t failed: see fuzz/artifacts/$t.log"
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' fuzz/artifacts/$t.log || true
done
exit $status
