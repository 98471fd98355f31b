#!/usr/bin/env bash
# Runs the engine of a release build under address-space limits (ulimit -v)
# from 64 MB to 1 GB in 10 MB steps: the sample and the bladder data as a
# clustering, and with MIXTURE=1 the bladder data's first 2,308 genes as a
# Gaussian mixture, each on one thread (-t10) and on all of them. Every limited run must end
# with 0 and the very files of the same run without a limit, or with 1,
# "out of memory" and the old outputs kept; never by a signal, never with
# another status. Not part of the test suite: it takes many minutes.
# usage: scripts/memory-sweep.sh [BUILD_DIR [FROM_MB [TO_MB [STEP_MB]]]]
#        (default: build 64 1024 10; BLADDER names the bladder data)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
from=${2:-64}
to=${3:-1024}
step=${4:-10}
bladder=${BLADDER:-/work/shared/data/bladder-batch.csv}
sample=$PWD/data/golub-leukemia.csv
case $build in /*) ;; *) build=$PWD/$build ;; esac
engine=$build/app/kestrivale-engine
[ -x "$engine" ] || { echo "no engine at $engine (make a release build first)"; exit 2; }
for f in "$sample" "$bladder"; do
    [ -r "$f" ] || { echo "no data at $f"; exit 2; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
head -n 2309 "$bladder" >"$scratch/small.csv"

# One case: a name, the data, the thread switch ("" for all threads), more switches.
# Writes one line per limit into $scratch/NAME.lines and the counts into NAME.sum.
sweep() {
    local name=$1 data=$2 threads=$3; shift 3
    local extra=("$@")
    local dir=$scratch/$name
    mkdir -p "$dir/ref" "$dir/run" "$dir/home"
    # The weighted results are appended to: only compared after a run that ended with 0.
    local outs=(out.ksg out.txt) compared=(out.ksg out.txt out.w)
    run() {  # run DIR [LIMIT_KB]
        local where=$1 limit=${2:-unlimited}
        (cd "$where" && ulimit -v "$limit" &&
            HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config" exec "$engine" -p8 -a3 -r1 $threads \
                --clusters 5 --data "$data" --save-ksg out.ksg --save-solution out.txt -wout.w "${extra[@]}") \
            >"$where/log" 2>"$where/err"
    }
    run "$dir/ref" || { echo "$name: the run without a limit failed"; tail -n 3 "$dir/ref/err"; echo "0 0 1" >"$scratch/$name.sum"; return; }
    local ok=0 oom=0 bad=0
    for mb in $(seq "$from" "$step" "$to"); do
        rm -f "$dir/run"/*
        for o in "${outs[@]}"; do printf 'old\n' >"$dir/run/$o"; done
        run "$dir/run" $((mb * 1024))
        local status=$? verdict=ok
        if [ "$status" -eq 0 ]; then
            for o in "${compared[@]}"; do
                cmp -s "$dir/ref/$o" "$dir/run/$o" || verdict="exit 0 but $o differs from the run without a limit"
            done
        elif [ "$status" -eq 1 ]; then
            verdict=oom
            grep -q "out of memory" "$dir/run/err" || verdict="status 1 without \"out of memory\""
            for o in "${outs[@]}"; do
                [ "$(cat "$dir/run/$o")" = old ] || verdict="status 1 and $o not kept"
            done
        elif [ "$status" -gt 128 ]; then
            verdict="killed by signal $((status - 128))"
        else
            verdict="status $status"
        fi
        ls "$dir/run" | grep -q '\.tmp' && verdict="$verdict; temporary left"
        case $verdict in
        ok) ok=$((ok + 1)) ;;
        oom) oom=$((oom + 1)) ;;
        *) bad=$((bad + 1)); verdict="BAD: $verdict ($(tail -n 1 "$dir/run/err"))" ;;
        esac
        printf '%-24s %5d MB  status %3d  %s\n' "$name" "$mb" "$status" "$verdict" >>"$scratch/$name.lines"
    done
    echo "$ok $oom $bad" >"$scratch/$name.sum"
}

cases=(sample-t10 sample-all bladder-t10 bladder-all)
sweep sample-t10 "$sample" -t10 &
sweep sample-all "$sample" "" &
sweep bladder-t10 "$bladder" -t10 &
sweep bladder-all "$bladder" "" &
# The mixture's run takes about a minute: only when asked.
if [ -n "${MIXTURE:-}" ]; then
    cases+=(mixture-t10 mixture-all)
    sweep mixture-t10 "$scratch/small.csv" -t10 --analysis 3 &
    sweep mixture-all "$scratch/small.csv" "" --analysis 3 &
fi
wait

total_bad=0
for c in "${cases[@]}"; do
    cat "$scratch/$c.lines" 2>/dev/null
done
echo
printf '%-24s %6s %14s %5s   (limits %d to %d MB, step %d)\n' case "same" "out of memory" bad "$from" "$to" "$step"
for c in "${cases[@]}"; do
    read -r ok oom bad <"$scratch/$c.sum"
    printf '%-24s %6d %14d %5d\n' "$c" "$ok" "$oom" "$bad"
    total_bad=$((total_bad + bad))
done
[ "$total_bad" -eq 0 ]
