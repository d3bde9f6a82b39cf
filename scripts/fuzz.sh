#!/usr/bin/env bash
# Fuzzes every parser of outside input (the targets in fuzz/).
#
#   scripts/fuzz.sh [seconds] [target...]   each target (default: all) for the
#                                           given time (default 60 s), one process each
#   scripts/fuzz.sh --seeds [target...]     runs each target once over its seed
#                                           corpus (what CI does)
#
# Builds the fuzz preset first (clang; VARNELLE_JOBS sets the build's jobs).
# The seed corpora in fuzz/corpus/<target>/ are only read; what a run learns
# is kept in build/fuzz/corpus/<target>/ for the next run. A crash, hang or
# excessive memory use is saved in build/fuzz/findings/<target>/ and listed at
# the end with the command that reproduces it; the exit status is then 1.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=fuzz
seconds=60
if [[ ${1:-} == --seeds ]]; then
    mode=seeds
    shift
elif [[ ${1:-} =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi
wanted=("$@")

bash scripts/build.sh fuzz

list=build/fuzz/fuzz/targets.txt
root=$PWD
export QT_QPA_PLATFORM=offscreen
# The file-reading targets write each input to a temporary file: keep those in memory.
[[ -z ${TMPDIR:-} && -w /dev/shm ]] && export TMPDIR=/dev/shm
# abort_on_error: a finding ends the run with a stack; leaks count as findings.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp:print_suppressions=0}

failed=()
summary=()
while read -r name program corpus dict; do
    if ((${#wanted[@]})) && [[ ! " ${wanted[*]} " == *" $name "* ]]; then
        continue
    fi
    findings=$root/build/fuzz/findings/$name
    mkdir -p "$findings"
    log=$findings/run.log
    if [[ $mode == seeds ]]; then
        # Every seed file once, as separate inputs: a seed that crashes fails the run.
        mapfile -t seeds < <(find "$corpus" -type f | sort)
        if "$program" -artifact_prefix="$findings/" -timeout=25 -rss_limit_mb=2048 "${seeds[@]}" >"$log" 2>&1; then
            summary+=("$name: ${#seeds[@]} seeds ok")
        else
            failed+=("$name")
            summary+=("$name: FAILED on its seed corpus (log: $log)")
            tail -n 40 "$log" >&2
        fi
        continue
    fi

    work=$root/build/fuzz/corpus/$name
    mkdir -p "$work"
    args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix="$findings/")
    [[ $dict != - ]] && args+=(-dict="$dict")
    echo "== $name: ${seconds}s" >&2
    status=0
    # The first folder receives new inputs; the seed folder is only read.
    "$program" "${args[@]}" "$work" "$corpus" >"$log" 2>&1 || status=$?
    execs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
    cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
    ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
    line="$name: ${runs:-?} runs, ${execs:-?} exec/s, cov ${cov:-?}, ft ${ft:-?}"
    if ((status != 0)); then
        failed+=("$name")
        artifact=$(grep -o "Test unit written to [^ ]*" "$log" | tail -n 1 | sed 's/Test unit written to //' || true)
        line+=" -- FINDING (exit $status): ${artifact:-see $log}"
        [[ -n $artifact ]] && line+=$'\n'"    reproduce: $program $artifact"
        grep -E 'ERROR: |SUMMARY: |Qt fatal|runtime error' "$log" | head -n 5 | sed 's/^/    /' >&2 || true
    fi
    summary+=("$line")
done <"$list"

printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
    echo "Findings in: ${failed[*]}" >&2
    exit 1
fi
