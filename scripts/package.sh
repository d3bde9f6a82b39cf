#!/usr/bin/env bash
# Builds the Debian package from a Release build:
#   scripts/package.sh        ->  build/release/varnelle_<version>_<arch>.deb
# Only the program, its libraries and the shipped files are built; the
# package installs them into /opt/varnelle with a launcher and a desktop entry.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${VARNELLE_JOBS:-$(nproc)}
if [[ ! -f build/release/build.ninja ]]; then
    cmake --preset release >/dev/null
fi
cmake --build build/release -j "$jobs" --target \
    Varnelle varnelle_data imbrel_nophoto varnelle_package_files varnelle_package_changelog varnelle_package_manual
cd build/release
rm -f varnelle_*.deb
cpack -G DEB
ls "$(pwd)"/varnelle_*.deb
