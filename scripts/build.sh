#!/usr/bin/env bash
# Configures and builds into build/ (Release): "all" (the default) every target, the tests and benchmarks
# included; "modules" only the VST3 and CLAP modules, with the tests and benchmarks left out of the
# configuration (their packages need not be installed). Each run sets both options, so the same build folder
# goes from one to the other.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
case "${1:-all}" in
    all)
        cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSOLK_BUILD_TESTS=ON -DSOLK_BUILD_BENCH=ON
        cmake --build build -j"$jobs"
        ;;
    modules)
        cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSOLK_BUILD_TESTS=OFF -DSOLK_BUILD_BENCH=OFF
        cmake --build build -j"$jobs" --target SOLK_VST3 SOLK_CLAP
        ;;
    *)
        echo "usage: $0 [all|modules]" >&2
        exit 2
        ;;
esac
