#!/usr/bin/env bash
# Installs what is missing, builds, generates the demo data, starts the
# substitute portal on 127.0.0.1 and opens the main window against it.
#   VARNELLE_LANGUAGE=zh_cn scripts/run-demo.sh   opens the Chinese interface
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh
bash scripts/build.sh dev

# Information and warnings only; set QT_LOGGING_RULES="*.debug=true" for debug messages.
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-*.debug=false}"

bin=$root/build/dev/bin
demo=$root/build/demo
mkdir -p "$demo"

# Demo catalogue, dictionary, pictures and portal files (made once).
# The portal also publishes a newer version (with this build's updater) and the stone data package,
# signed with the demo's key (its public half in the program folder, its secret one in $demo).
if [[ -x $bin/varnelle-demodata && ( ! -f $demo/.complete || ! -f $bin/Data/StoneData.db ||
      ! -f $demo/portal/Varnelle/Software/update.txt ||
      ! -f $demo/portal/Varnelle/Software/update.txt.minisig || ! -f $bin/update-key.pub ) ]]; then
    echo "Generating the demo data..."
    "$bin/varnelle-demodata" --program-dir "$bin" --portal-dir "$demo/portal" --updater "$bin/update"
    touch "$demo/.complete"
fi
mkdir -p "$demo/portal"
# The portal's services answer from the same catalogue as the client (the
# member's settings may be edited in this file; it is written once).
if [[ ! -f $demo/portal/services.ini ]]; then
    printf '[Services]\nStoneDatabase=%s\nNamespaceUri=http://www.corvanta-stone.com/\n' "$bin/Data/StoneData.db" \
        > "$demo/portal/services.ini"
fi

# The language comes from the settings store the installer writes.
if [[ -n "${VARNELLE_LANGUAGE:-}" ]]; then
    config=${XDG_CONFIG_HOME:-$HOME/.config}/Corvanta
    mkdir -p "$config"
    printf '[General]\nInstallLanguage=%s\n' "$VARNELLE_LANGUAGE" > "$config/Varnelle.conf"
fi

# The substitute portal, on a free port chosen by the system.
source "$root/scripts/portal-lib.sh"
start_portal "$demo/portal" "$demo/portal.log" "$bin"
echo "Substitute portal at $base_url"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display found. To see the window on this machine, run it in a virtual display and take a screenshot:"
    echo "  xvfb-run -a -s '-screen 0 1100x800x24' scripts/run-demo.sh"
    echo "or connect with a display (ssh -X) and run scripts/run-demo.sh again."
    exit 0
fi
"$bin/Varnelle"
