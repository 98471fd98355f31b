#!/usr/bin/env bash
# Runs the engine of a release build under address-space limits (ulimit -v)
# from 300 to 620 MB in 40 MB steps, on a data file as a clustering and on
# its first 2,308 genes as a Gaussian mixture. Every run must end with 0, or
# with 1 and "out of memory" and its old output kept; never by a signal or
# with another reason.
# usage: scripts/memory-sweep.sh [BUILD_DIR] [DATA]   (default: build, the bladder data)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
data=${2:-/work/shared/data/bladder-batch.csv}
engine=$build/app/kestrivale-engine
[ -x "$engine" ] || { echo "no engine at $engine (make a release build first)"; exit 2; }
[ -r "$data" ] || { echo "no data at $data"; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
head -n 2309 "$data" >"$scratch/small.csv"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config"
bad=0
sweep() {
    local what=$1 file=$2; shift 2
    for mb in $(seq 300 40 620); do
        printf 'good\n' >"$scratch/out.ksg"
        (ulimit -v $((mb * 1024)); exec "$engine" -p8 -a3 -r1 --clusters 5 --data "$file" \
            --save-ksg "$scratch/out.ksg" "$@") >"$scratch/log" 2>"$scratch/err"
        local status=$?
        local verdict=ok
        if [ "$status" -eq 1 ]; then
            grep -q "out of memory" "$scratch/err" || verdict="status 1 without \"out of memory\""
            [ "$(cat "$scratch/out.ksg")" = good ] || verdict="old output lost"
        elif [ "$status" -ne 0 ]; then
            verdict="status $status"
        fi
        ls "$scratch" | grep -q '\.tmp' && verdict="$verdict; temporary left"
        rm -f "$scratch"/*.tmp*
        printf '%-10s %4d MB  status %3d  %s\n' "$what" "$mb" "$status" "$verdict"
        [ "$verdict" = ok ] || { bad=$((bad + 1)); tail -n 2 "$scratch/err"; }
    done
}
sweep clustering "$data"
sweep mixture "$scratch/small.csv" --analysis 3
echo "$((2 * 9 - bad)) passed, $bad failed"
[ "$bad" -eq 0 ]
