#!/usr/bin/env bash
# Checks the Debian package as an installed program: unpacks it into a
# temporary root, makes the program folder read-only, and runs the
# test_installed_program driver (dev build) against it: search, add a stone
# to My Stones, log in remembering the password; all of it must land in the
# user's data folder and nothing under the program folder may change.
#   scripts/test-package.sh [package.deb]   (default: the one scripts/package.sh made)
# Not part of scripts/run-tests.sh: it needs the Release build and its package.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
deb=${1:-$(ls -t build/release/varnelle_*.deb 2>/dev/null | head -1)}
driver=$root/build/dev/bin/test_installed_program
[[ -f $deb ]] || { echo "No package: run scripts/package.sh first" >&2; exit 1; }
[[ -x $driver ]] || cmake --build build/dev -j "${VARNELLE_JOBS:-2}" --target test_installed_program

work=$(mktemp -d)
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
chmod 755 "$work"
dpkg-deb -x "$deb" "$work/root"
program=$work/root/opt/varnelle
for f in Varnelle libvarnelle_core.so libDovra.so libImbrel.so Data/StoneData.db Mui/1033 XML picture/Nophoto.jpg; do
    [[ -e $program/$f ]] || { echo "FAIL: $f missing from the package" >&2; exit 1; }
done
# Software centres list the program from its AppStream file, valid without the network.
metainfo=$work/root/usr/share/metainfo/com.corvanta_stone.varnelle.metainfo.xml
[[ -f $metainfo ]] || { echo "FAIL: the AppStream file is missing from the package" >&2; exit 1; }
appstreamcli validate --no-net "$metainfo" || { echo "FAIL: the AppStream file is not valid" >&2; exit 1; }
# The libraries are found through the program's run path, not the build's.
if ldd "$program/Varnelle" | grep -E 'lib(varnelle_core|Dovra|Imbrel)\.so' | grep -vq "$program"; then
    echo "FAIL: the program does not find its libraries in its own folder" >&2
    ldd "$program/Varnelle" >&2
    exit 1
fi

chmod -R a-w "$program"
snapshot() { (cd "$program" && find . -printf '%p %s %T@ %m\n' | sort) ; }
before=$(snapshot)

# The user: a home of its own. As the super-user (who writes into read-only
# folders) the driver runs as "nobody", so the folder is truly not writable
# for it; otherwise the current user runs it.
home=$work/home
mkdir -p "$home/run"
chmod 700 "$home/run"
cp "$driver" "$work/test_installed_program"
run=()
if [[ $(id -u) -eq 0 ]]; then
    chown -R nobody: "$home"
    run=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
# The packaged libraries come first: the driver runs the package's code.
env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$home/run" LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES='*.debug=false;varnelle.imbrel.info=false' VARNELLE_PROGRAM_DIR="$program" LD_LIBRARY_PATH="$program" \
    "${run[@]}" "$work/test_installed_program"

after=$(snapshot)
if [[ "$before" != "$after" ]]; then
    echo "FAIL: the program folder changed:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    exit 1
fi
user=$home/.local/share/Corvanta/Varnelle
for f in Data/UserData.db DUI; do
    [[ -s $user/$f ]] || { echo "FAIL: $f not in the user's data folder" >&2; exit 1; }
done
echo "Package test passed: the user's files are in $user, the program folder is unchanged."
