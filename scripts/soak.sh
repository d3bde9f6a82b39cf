#!/usr/bin/env bash
# A person's long day with the program under a bad network: the soak driver
# (tools/soak) plays the user at the real main window, offscreen, while the
# substitute portal misbehaves on a schedule drawn from the same seed.
#   scripts/soak.sh MINUTES [SEED] [--asan | --release]
# MINUTES may be a fraction; SEED 0 or none draws a new one (printed). --asan
# builds and runs it in the address and undefined-behaviour sanitizer preset,
# --release in the optimised one (the program as users get it).
# Exit code 0 when every check held; the summary names each breach otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
minutes=${1:?usage: scripts/soak.sh MINUTES [SEED] [--asan | --release]}
seed=0
preset=dev
shift
for argument in "$@"; do
    case $argument in
        --asan) preset=asan ;;
        --release) preset=release ;;
        *) seed=$argument ;;
    esac
done

bash scripts/install-deps.sh
# Only what the run needs is built.
[[ -f build/$preset/build.ninja ]] || cmake --preset "$preset" >/dev/null
nice -n 10 cmake --build "build/$preset" -j "${VARNELLE_JOBS:-2}" \
    --target varnelle-soak varnelle-portal varnelle-demodata varnelle_data imbrel_nophoto >/dev/null

bin=$root/build/$preset/bin
# A program folder of its own, made afresh: the favourites start empty.
work=$root/build/$preset/soak
program=$work/program
rm -rf "$program" "$work/files" "$work/config"
mkdir -p "$program" "$work/files" "$work/config"
for folder in Mui XML icon picture country; do
    [[ -d $bin/$folder ]] && cp -r "$bin/$folder" "$program/"
done
[[ -f $bin/version.txt ]] && cp "$bin/version.txt" "$program/"
if [[ ! -f $work/.complete || $bin/varnelle-demodata -nt $work/.complete || ! -d $work/portal ]]; then
    echo "Generating the demo data..."
    rm -rf "$work/portal" "$work/catalogue"
    mkdir -p "$work/catalogue"
    "$bin/varnelle-demodata" --program-dir "$work/catalogue" --portal-dir "$work/portal" >/dev/null
    touch "$work/.complete"
fi
cp -r "$work/catalogue/." "$program/"
rm -f "$program/Data/UserData.db"
printf '[Services]\nStoneDatabase=%s\nNamespaceUri=http://www.corvanta-stone.com/\n' "$program/Data/StoneData.db" \
    > "$work/portal/services.ini"

export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-*.debug=false;*.info=false}"
export VARNELLE_PROGRAM_DIR=$program
# The run's own settings store, so the user's language choice is left alone.
export XDG_CONFIG_HOME=$work/config
extra=()
if [[ $preset == asan ]]; then
    # Freed memory is held back for a while under the sanitizer: a smaller
    # quarantine keeps the memory figure about the program. The sanitized
    # program runs several times slower, so its stalls are allowed longer.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=32:detect_leaks=0}"
    extra=(--stall-ms 400 --memory-mib 160)
fi
"$bin/varnelle-soak" --minutes "$minutes" --seed "$seed" --portal-data "$work/portal" --work "$work/files" \
    "${extra[@]}" 2> "$work/stderr.log"
