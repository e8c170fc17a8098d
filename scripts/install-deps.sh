#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing SOLK need.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache patch
    juce-modules-source libcurl4-openssl-dev libexpat1-dev nlohmann-json3-dev
    libgtest-dev libgmock-dev libbenchmark-dev valgrind
    zam-plugins qtractor
    xvfb xauth openbox x11-utils libx11-dev imagemagick xdotool xclip fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
