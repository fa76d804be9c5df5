#!/usr/bin/env bash
# Builds flumo and its tests, then runs every test through CTest. `scripts/test.sh sanitize` does
# the same in build-sanitize with address and undefined-behaviour checks; a finding fails its test.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/scripts/setup.sh"

mode=${1:-}
if [ "$mode" = sanitize ]; then
  build="$top/build-sanitize"
  jobs=${FLUMO_JOBS:-$(nproc)}
  mkdir -p "$build"
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLUMO_TESTS=ON -DFLUMO_SANITIZE=ON \
    > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
  cmake --build "$build" -j "$jobs"
  cd "$build"
  # Open MPI keeps its start-up allocations until the process ends: leaks are not reported. An
  # allocation beyond what the machine holds returns null, as without the sanitizer, so that the
  # tests of a refused allocation see the program's own message.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1:allocator_may_return_null=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  ctest --output-on-failure -j "$jobs" 2>&1 | tee "$build/ctest.log"
  echo "Ran the tests under the sanitizers in $build; their log is $build/ctest.log"
  exit 0
fi
if [ -n "$mode" ]; then
  echo "Unknown mode '$mode'; use no argument or 'sanitize'" >&2
  exit 1
fi

build="$top/build"
mkdir -p "$build"
jobs=$(nproc)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFLUMO_TESTS=ON > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" 2>&1 | tee "$build/ctest.log"
echo "Ran the tests in $build; their log is $build/ctest.log"
