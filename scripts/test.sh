#!/usr/bin/env bash
# Builds flumo and its tests, then runs every test through CTest.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/scripts/setup.sh"

build="$top/build"
mkdir -p "$build"
jobs=$(nproc)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFLUMO_TESTS=ON > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" 2>&1 | tee "$build/ctest.log"
echo "Ran the tests in $build; their log is $build/ctest.log"
