#!/usr/bin/env bash
# Installs what building the plug-ins needs, builds the VST3 and the CLAP module (no tests, no benchmarks)
# and installs them into ~/.vst3 and ~/.clap.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh modules
scripts/build.sh modules

mkdir -p "$HOME/.vst3" "$HOME/.clap"
rm -rf "$HOME/.vst3/SOLK.vst3"
cp -r build/SOLK_artefacts/Release/VST3/SOLK.vst3 "$HOME/.vst3/"
echo "installed $HOME/.vst3/SOLK.vst3"
install -m 0755 build/SOLK.clap "$HOME/.clap/SOLK.clap"
echo "installed $HOME/.clap/SOLK.clap"
