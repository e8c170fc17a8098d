#!/usr/bin/env bash
# Fetches the seven Barlow faces (SIL OFL 1.1, font version 1.408) that the kit embeds, from pinned npm
# packages, into resources/fonts/ under the file names the build embeds them by, and checks them against
# the committed checksums. The build uses the committed files; run this only to refresh them.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
dest=$repo/resources/fonts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$work"
npm pack --silent @expo-google-fonts/barlow@0.4.1 @expo-google-fonts/barlow-condensed@0.4.1 >/dev/null
mkdir barlow condensed
tar xzf expo-google-fonts-barlow-0.4.1.tgz -C barlow
tar xzf expo-google-fonts-barlow-condensed-0.4.1.tgz -C condensed

copy() { cp "$1" "$dest/$2"; }
copy barlow/package/400Regular/Barlow_400Regular.ttf Barlow-Regular.ttf
copy barlow/package/600SemiBold/Barlow_600SemiBold.ttf Barlow-SemiBold.ttf
copy barlow/package/700Bold/Barlow_700Bold.ttf Barlow-Bold.ttf
copy condensed/package/400Regular/BarlowCondensed_400Regular.ttf BarlowCondensed-Regular.ttf
copy condensed/package/600SemiBold/BarlowCondensed_600SemiBold.ttf BarlowCondensed-SemiBold.ttf
copy condensed/package/700Bold/BarlowCondensed_700Bold.ttf BarlowCondensed-Bold.ttf
copy condensed/package/900Black/BarlowCondensed_900Black.ttf BarlowCondensed-Black.ttf
copy barlow/package/LICENSE_FONT OFL.txt

if [ -f "$dest/SHA256SUMS" ]; then
    (cd "$dest" && sha256sum --check --quiet SHA256SUMS)
else
    (cd "$dest" && sha256sum ./*.ttf OFL.txt > SHA256SUMS)
fi
echo "fonts in $dest"
