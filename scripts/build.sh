#!/usr/bin/env bash
# Configures and builds one preset (dev, asan or release): scripts/build.sh [preset]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
jobs=${VARNELLE_JOBS:-$(nproc)}
if [[ ! -f build/$preset/build.ninja ]]; then
    cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset" -j "$jobs"
