#!/usr/bin/env bash
# Pictures of every window in both languages, made from the demo data against
# the substitute portal, saved into docs/screenshots/ (the README shows some).
#   scripts/screenshots.sh                 1100x800, the pictures the README shows
#   scripts/screenshots.sh 1920x1080 DIR   another screen size, into another folder
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
size=${1:-1100x800}
out=${2:-$root/docs/screenshots}
bash scripts/install-deps.sh
# Only what the pictures need is built.
[[ -f build/dev/build.ninja ]] || cmake --preset dev >/dev/null
cmake --build --preset dev -j "${VARNELLE_JOBS:-$(nproc)}" \
    --target Varnelle varnelle-portal varnelle-demodata varnelle-screenshots varnelle_data

bin=$root/build/dev/bin
# A program folder of its own, so the demo run's favourites and logins are left alone.
work=$root/build/screenshots
program=$work/program
mkdir -p "$out" "$program"
for folder in Mui XML icon picture country; do
    [[ -d $bin/$folder ]] && cp -r "$bin/$folder" "$program/"
done
# Made again when the generator changed.
if [[ ! -f $work/.complete || $bin/varnelle-demodata -nt $work/.complete ]]; then
    echo "Generating the demo data..."
    "$bin/varnelle-demodata" --program-dir "$program" --portal-dir "$work/portal"
    touch "$work/.complete"
fi
printf '[Services]\nStoneDatabase=%s\nNamespaceUri=http://www.corvanta-stone.com/\n' "$program/Data/StoneData.db" \
    > "$work/portal/services.ini"

portal_log=$work/portal.log
"$bin/varnelle-portal" --data "$work/portal" > "$portal_log" 2>&1 &
portal_pid=$!
trap 'kill $portal_pid 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    grep -q '^Listening on ' "$portal_log" 2>/dev/null && break
    sleep 0.1
done
base_url=$(grep -m1 '^Listening on ' "$portal_log" | sed 's/^Listening on //')
if [[ -z $base_url ]]; then
    echo "The substitute portal did not start; see $portal_log" >&2
    exit 1
fi
printf '[Portal]\nBaseUrl=%s\nNamespaceUri=http://www.corvanta-stone.com/\n' "$base_url" > "$program/portal.ini"

# An offscreen screen of the asked size, so windows are laid out as on such a screen.
printf '{"screens":[{"name":"screen","x":0,"y":0,"width":%s,"height":%s,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}\n' \
    "${size%x*}" "${size#*x}" > "$work/screen.json"
export QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json"
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-*.debug=false}"
status=0
export VARNELLE_PROGRAM_DIR=$program
for language in en zh_cn; do
    # The favourites the pictures show are the ones the driver adds.
    rm -f "$program/Data/UserData.db" "$program/DUI"
    "$bin/varnelle-screenshots" --language "$language" --size "$size" --out "$out" || status=1
done
exit $status
