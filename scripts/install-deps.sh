#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# clang-14 and libclang-rt-14-dev (its sanitizer and libFuzzer runtimes) build
# the fuzz targets. minisign makes the keys and signatures of the signature
# tests. qt6-translations-l10n gives Qt's own dialogs their Chinese texts.
# qt6-charts-dev (its CMake files need libqt6opengl6-dev) draws the compare
# window's chart; imagemagick takes that window's pictures from the screen.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev
    qt6-image-formats-plugins qt6-qpa-plugins
    libgl-dev libxkbcommon-dev
    libsqlite3-dev sqlite3 zlib1g-dev
    libssl-dev minisign
    fonts-wqy-microhei qt6-translations-l10n
    xvfb xauth imagemagick
    appstream
    python3 python3-icalendar
    clang-14 libclang-rt-14-dev clang-format-14
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo_cmd=""
    [[ $(id -u) -ne 0 ]] && sudo_cmd="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo_cmd apt-get update -q
    $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
