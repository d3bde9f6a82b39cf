#!/usr/bin/env bash
# Formats the project's C++ sources with .clang-format: scripts/format.sh
# rewrites them, scripts/format.sh --check only reports (and fails on) files
# that would change. Sources are the tracked and new files under src, tests,
# tools, bench and fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $formatter ]]; then
    echo "clang-format is missing: run scripts/install-deps.sh" >&2
    exit 2
fi
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
    'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'tools/*.h' 'tools/*.cpp' \
    'bench/*.h' 'bench/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp' | sort -u)
existing=()
for f in "${files[@]}"; do [[ -f $f ]] && existing+=("$f"); done
if [[ ${1:-} == --check ]]; then
    "$formatter" --dry-run --Werror "${existing[@]}"
    echo "format-check: ${#existing[@]} files formatted as .clang-format says"
else
    "$formatter" -i "${existing[@]}"
fi
