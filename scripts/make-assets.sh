#!/usr/bin/env bash
# Draws the editor's pictures and layout description into resources/assets/ with the asset maker
# (resources/asset-maker) and checks them against the committed checksums. The build embeds the committed
# files; run this only after changing the drawing. With --update the checksums are rewritten instead.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
dest=$repo/resources/assets
build=$repo/build-assets

cmake -S "$repo/resources/asset-maker" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
maker=$(find "$build" -type f -name solk_asset_maker -perm -u+x | head -n 1)

mkdir -p "$dest"
"$maker" "$dest" "$repo/resources/fonts"

cd "$dest"
if [ "${1:-}" = "--update" ] || [ ! -f SHA256SUMS ]; then
    find . -maxdepth 1 -type f ! -name SHA256SUMS ! -name README.md -printf '%P\n' | LC_ALL=C sort |
        xargs sha256sum > SHA256SUMS
    echo "checksums written: $dest/SHA256SUMS"
else
    sha256sum --check --quiet SHA256SUMS
    echo "assets in $dest match their checksums"
fi
