#!/usr/bin/env bash
# Runs the engine of a release build under address-space limits (ulimit -v)
# from 64 MB to 1 GB in 10 MB steps: the sample and the bladder data as a
# clustering, the bladder data's first 2,308 genes as a Gaussian mixture, and
# the class markers of the sample and of the bladder data with a
# cross-validation (--cv), each on one thread (-t10) and on all of them; and
# the merger joining the bladder data with a copy of itself. Every limited
# run must end with 0 and the very
# files of the same run without a limit, or with 1, "out of memory" and the old
# outputs kept, no record appended to -s or -w; never by a signal, never with
# another status or another message. Not part of the test suite: it takes many
# minutes (the mixture and the sample's cross-validation run a minute each:
# they step by SLOW_STEP MB, default 40).
# usage: scripts/memory-sweep.sh [BUILD_DIR [FROM_MB [TO_MB [STEP_MB]]]]
#        (default: build 64 1024 10; BLADDER names the bladder data)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
from=${2:-64}
to=${3:-1024}
step=${4:-10}
slowstep=${SLOW_STEP:-40}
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
cp "$bladder" "$scratch/copy.csv"
# The sample's values are already logarithms: the class markers' gene filter opened.
printf 'PARcmlogfirst No\nPARvalceiling 1000000\nPARvalfloor -1000000\nPARvalmindiff 0\nPARvalminratio 0\n' \
    >"$scratch/cm-params.txt"

# The statistics' clock times (EndTime and its h:m:s) differ from run to run.
notimes() { sed -E 's/,[0-9]+\.[0-9],[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9],/,TIME,/' "$1"; }

# One case: a name, the data, the thread switch ("" for all threads), its step, more switches.
# Writes one line per limit into $scratch/NAME.lines and the counts into NAME.sum.
sweep() {
    local name=$1 data=$2 threads=$3 by=$4; shift 4
    local extra=("$@")
    local dir=$scratch/$name
    mkdir -p "$dir/ref" "$dir/run" "$dir/home"
    # The class markers write their markers and samples; a clustering its
    # project, its solution and its appended records (-s and -w).
    local outs=(out.ksg out.txt out.s out.w) switches=(--clusters 5 --save-ksg out.ksg --save-solution out.txt -sout.s -wout.w)
    local inputs=(-p8 -a3 -r1 $threads --data "$data")
    case $name in
    # --analysis does not go with -s (a batch run takes its clustering from the parameter file).
    mixture-*) outs=(out.ksg out.txt out.w)
               switches=(--clusters 5 --save-ksg out.ksg --save-solution out.txt -wout.w) ;;
    cv-*) outs=(out.markers out.samples)
          switches=(-f"$scratch/cm-params.txt" --analysis classmarker --cv --save-markers out.markers --save-samples out.samples) ;;
    # The merger takes no engine switch: its files and its output only.
    merge-*) outs=(out.csv)
             inputs=(--merge "$data" --merge "$scratch/copy.csv")
             switches=(--save-merged out.csv) ;;
    esac
    run() {  # run DIR [LIMIT_KB]
        local where=$1 limit=${2:-unlimited}
        (cd "$where" && ulimit -v "$limit" &&
            HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config" exec "$engine" "${inputs[@]}" \
                "${switches[@]}" "${extra[@]}") \
            >"$where/log" 2>"$where/err"
    }
    # The records are appended: compared as the one record each a run adds to "old".
    for o in "${outs[@]}"; do printf 'old\n' >"$dir/ref/$o"; done
    run "$dir/ref" || { echo "$name: the run without a limit failed"; tail -n 3 "$dir/ref/err"; echo "0 0 1" >"$scratch/$name.sum"; return; }
    local ok=0 oom=0 bad=0
    for mb in $(seq "$from" "$by" "$to"); do
        rm -f "$dir/run"/*
        for o in "${outs[@]}"; do printf 'old\n' >"$dir/run/$o"; done
        run "$dir/run" $((mb * 1024))
        local status=$? verdict=ok
        if [ "$status" -eq 0 ]; then
            for o in "${outs[@]}"; do
                cmp -s <(notimes "$dir/ref/$o") <(notimes "$dir/run/$o") ||
                    verdict="exit 0 but $o differs from the run without a limit"
            done
            grep -q "out of memory" "$dir/run/err" && verdict="exit 0 but \"out of memory\" said"
        elif [ "$status" -eq 1 ]; then
            verdict=oom
            grep -q "out of memory" "$dir/run/err" || verdict="status 1 without \"out of memory\""
            for o in "${outs[@]}"; do
                [ "$(cat "$dir/run/$o")" = old ] || verdict="status 1 and $o not kept (a record of a failed run)"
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

cases=(sample-t10 sample-all bladder-t10 bladder-all mixture-t10 mixture-all cv-t10 cv-all cv-bladder-t10 cv-bladder-all
       merge-bladder)
sweep sample-t10 "$sample" -t10 "$step" &
sweep sample-all "$sample" "" "$step" &
sweep bladder-t10 "$bladder" -t10 "$step" &
sweep bladder-all "$bladder" "" "$step" &
wait
sweep mixture-t10 "$scratch/small.csv" -t10 "$slowstep" --analysis 3 &
sweep mixture-all "$scratch/small.csv" "" "$slowstep" --analysis 3 &
sweep cv-t10 "$sample" -t10 "$slowstep" &
sweep cv-all "$sample" "" "$slowstep" &
wait
sweep cv-bladder-t10 "$bladder" -t10 "$step" &
sweep cv-bladder-all "$bladder" "" "$step" &
sweep merge-bladder "$bladder" "" "$step" &
wait

total_bad=0
for c in "${cases[@]}"; do
    cat "$scratch/$c.lines" 2>/dev/null
done
echo
printf '%-24s %6s %14s %5s   (limits %d to %d MB, step %d; mixture and the sample'"'"'s cv step %d)\n' case "same" "out of memory" bad \
    "$from" "$to" "$step" "$slowstep"
for c in "${cases[@]}"; do
    read -r ok oom bad <"$scratch/$c.sum"
    printf '%-24s %6d %14d %5d\n' "$c" "$ok" "$oom" "$bad"
    total_bad=$((total_bad + bad))
done
[ "$total_bad" -eq 0 ]
