#!/usr/bin/env bash
# Pictures of every window in both languages, made from the demo data against
# the substitute portal, saved into docs/screenshots/ (the README shows some).
#   scripts/screenshots.sh                 1100x800, the pictures the README shows
#   scripts/screenshots.sh 1920x1080 DIR   another screen size, into another folder
# Either way the main window and the fairs window are also taken at the
# sizes the windows are checked at (main-en-965x688.png, fairs-zh_cn-1920x1080.png, ...).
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

source "$root/scripts/portal-lib.sh"
start_portal "$work/portal" "$work/portal.log" "$program"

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
# The opening size of the main window and two common screens; the screen is
# the asked size, the window fills it.
for checked in 965x688 1366x768 1920x1080; do
    printf '{"screens":[{"name":"screen","x":0,"y":0,"width":%s,"height":%s,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}\n' \
        "${checked%x*}" "${checked#*x}" > "$work/screen.json"
    for language in en zh_cn; do
        "$bin/varnelle-screenshots" --language "$language" --size "$checked" --out "$out" \
            --suffix "-$checked" --main-and-fairs || status=1
    done
done
# The compare window on a real X display (Xvfb, the xcb platform), taken from
# the screen with ImageMagick's import: compare-en.png and compare-zh.png.
unset QT_QPA_PLATFORM
for language in en zh_cn; do
    ready=$work/compare-ready
    shot=$out/compare-${language%_cn}.png
    rm -f "$ready"
    xvfb-run -a -s '-screen 0 1366x768x24' env QT_QPA_PLATFORM=xcb bash -c '
        "$1" --language "$2" --compare-on-screen "$3" &
        tool=$!
        for _ in $(seq 600); do [[ -f $3 ]] && break; sleep 0.1; done
        [[ -f $3 ]] && import -window root -crop 965x688+0+0 +repage "$4"
        rm -f "$3"
        wait $tool
    ' _ "$bin/varnelle-screenshots" "$language" "$ready" "$shot" || status=1
    [[ -f $shot ]] && echo "saved $shot" || status=1
done
exit $status
