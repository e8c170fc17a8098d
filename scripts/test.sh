#!/usr/bin/env bash
# Installs what building and testing need, builds everything (the tests and benchmarks included, also in a
# build folder that scripts/install.sh configured without them) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh tests
scripts/build.sh all
ctest --test-dir build --output-on-failure
