#!/usr/bin/env bash
# Builds flumo and runs the example channel in a fresh copy of examples/channel.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/scripts/setup.sh"

build="$top/build"
mkdir -p "$build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target flumo

run="$build/example-channel"
rm -rf "$run"
cp -r "$top/examples/channel" "$run"
cd "$run"
status=0
"$build/flumo" || status=$?
echo "Ran examples/channel in $run (exit status $status); its log is $run/boogie.mpi1"
exit $status
