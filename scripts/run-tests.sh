#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite once, under
# the address and undefined-behaviour sanitizers (a debug build like the dev
# one, checked at every step); the dev build makes the program, its tools
# (the soak below runs them) and the benchmarks. VARNELLE_SKIP_ASAN=1 instead
# builds everything in the dev build and runs the suite there: quicker on a
# change, with no sanitizer. Then builds the fuzz targets (clang) and runs each
# over its seed corpus once; VARNELLE_SKIP_FUZZ=1 leaves that out. Last, a
# two-minute soak.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage's time, printed as it ends and again at the end, so a slow stage shows.
stage_started=$SECONDS
stage_times=()
stage() {
    local took=$((SECONDS - stage_started))
    stage_times+=("$(printf '%-28s %3d min %02d s' "$1" $((took / 60)) $((took % 60)))")
    echo "== $1: $((took / 60)) min $((took % 60)) s"
    stage_started=$SECONDS
}

bash scripts/install-deps.sh
stage "packages"

# The layer order and the formatting first: they take seconds and name every fault.
python3 scripts/check-layers.py
bash scripts/format.sh --check

export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

if [[ "${VARNELLE_SKIP_ASAN:-0}" == 1 ]]; then
    bash scripts/build.sh dev
    stage "dev build"
    ctest --preset dev -j 2
    stage "dev tests"
else
    # The suite runs once, in the sanitizer build: the dev build leaves the tests out.
    [[ -f build/dev/build.ninja ]] || cmake --preset dev >/dev/null
    cmake --build build/dev -j "${VARNELLE_JOBS:-$(nproc)}" --target Varnelle update varnelle-portal \
        varnelle-portal-client varnelle-demodata varnelle-screenshots varnelle-soak benchmarks
    stage "dev build, no tests"
    bash scripts/build.sh asan
    stage "sanitizer build"
    # Leak reports from the system's font and graphics libraries are noise here.
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --preset asan -j 2
    stage "sanitizer tests"
fi
if [[ "${VARNELLE_SKIP_FUZZ:-0}" != 1 ]]; then
    bash scripts/fuzz.sh --seeds
    stage "fuzz build and seeds"
fi
# Two minutes of a person's use under a misbehaving portal, from a fixed seed
# so that a failure repeats; VARNELLE_SKIP_SOAK=1 leaves it out.
if [[ "${VARNELLE_SKIP_SOAK:-0}" != 1 ]]; then
    bash scripts/soak.sh 2 20261214
    stage "soak (2 min)"
fi
printf '%s\n' "${stage_times[@]}"
echo "All tests passed."
