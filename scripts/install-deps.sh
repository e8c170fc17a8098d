#!/usr/bin/env bash
# Installs the Debian 12 packages SOLK needs: "modules" (the default) what building and running the two
# plug-ins needs, "tests" that and what building and running the tests and benchmarks needs.
set -euo pipefail

module_packages=(
    build-essential cmake pkg-config patch
    juce-modules-source libcurl4-openssl-dev libexpat1-dev nlohmann-json3-dev libx11-dev
    fonts-dejavu-core
)
test_packages=(
    ccache libgtest-dev libgmock-dev libbenchmark-dev valgrind
    zam-plugins qtractor jackd2 gdb libasound2-dev
    xvfb xauth openbox x11-utils imagemagick xdotool xclip libxtst-dev
)

case "${1:-modules}" in
    modules) packages=("${module_packages[@]}") ;;
    tests) packages=("${module_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: $0 [modules|tests]" >&2
        exit 2
        ;;
esac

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
