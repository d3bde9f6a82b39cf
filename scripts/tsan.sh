#!/usr/bin/env bash
# Builds the thread-sanitizer preset and runs the whole test suite under it:
#   scripts/tsan.sh [ctest arguments...]     e.g. scripts/tsan.sh -R imbrel
# A full build of its own (about as long as the dev build), so it is not part
# of scripts/run-tests.sh; run it when time allows. The test preset sets
#   die_after_fork=0   tests that start processes (the updater, the portal
#                      tool) would otherwise end at the fork;
#   suppressions       tests/tsan.supp, frames of Qt's own libraries only.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VARNELLE_JOBS:-$(nproc)}
if [[ ! -f build/tsan/build.ninja ]]; then
    cmake --preset tsan >/dev/null
fi
cmake --build --preset tsan -j "$jobs"
export CTEST_OUTPUT_ON_FAILURE=1
ctest --preset tsan -j 2 "$@"
echo "All tests passed under the thread sanitizer."
