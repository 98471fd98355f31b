#!/usr/bin/env bash
# ./run.sh          clusters the bundled sample from the command line (results in results/)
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
# The statistics and weighted-results files grow by one run each time: start afresh.
rm -f results/stats.csv results/weighted.csv
status=0
build/app/kestrivale-engine -p16 -a100 -r4242 -sresults/stats.csv -wresults/weighted.csv --clusters 5 \
  --data data/golub-leukemia.csv --save-solution results/solution.txt --log results/run.log "$@" || status=$?
echo
echo "Results in $(pwd)/results/:"
echo "  solution.txt  each gene and its cluster"
echo "  stats.csv     run statistics (end status, cost, time, generation, seed)"
echo "  weighted.csv  each cluster's size and mean profile"
echo "  run.log       the log of the run"
exit $status
