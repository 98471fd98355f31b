#!/usr/bin/env bash
# ./run.sh          clusters the bundled sample from the command line
# ./run.sh --gui    opens the desktop application
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIVALE_TESTS=OFF >/dev/null
if [ "${1:-}" = "--gui" ]; then
  shift
  cmake --build build --target kestrivale
  exec build/app/kestrivale "$@"
fi
cmake --build build --target kestrivale-engine
mkdir -p results
exec build/app/kestrivale-engine --data data/golub-leukemia.csv --log results/run.log "$@"
