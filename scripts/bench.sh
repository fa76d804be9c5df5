#!/usr/bin/env bash
# Benchmark of the steady turbulent channel: about 20,000, 200,000 and 1,000,000 cells, a fixed
# number of k-epsilon iterations, on one thread and on eight (F 206). Prints per run the cells,
# the inner iterations, seconds per inner iteration (from the F 1 P timing stamps, without reading
# the grid), cell-iterations per second, peak resident memory and bytes per cell. Not a test.
# `scripts/bench.sh bedconc` runs only the concRijn benchmark (milliseconds per call).
# `scripts/bench.sh blocks` runs only the 200,000-cell channel on one process and split into two
# blocks on two processes (F 308), one thread each: seconds per inner iteration.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/scripts/setup.sh"

# /usr/bin/time -v gives the peak resident memory
if [ ! -x /usr/bin/time ]; then
  echo "Installing missing package: time"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq time
fi

build="$top/build-bench"
mkdir -p "$build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFLUMO_TESTS=OFF > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target flumo flumo_channel_case > "$build/build.log" 2>&1 || { tail -50 "$build/build.log"; exit 1; }

# scripts/bench.sh bedconc: only the concRijn line (one call over the bed cells of the
# 1,000,000-cell channel with one and three sizes), run in a scratch directory.
if [ "${1:-}" = "bedconc" ]; then
  cmake --build "$build" -j "$(nproc)" --target flumo_bench_bed_concentration > "$build/build-bedconc.log" 2>&1 || { tail -50 "$build/build-bedconc.log"; exit 1; }
  scratch="$build/bench-bedconc"
  rm -rf "$scratch" && mkdir -p "$scratch"
  (cd "$scratch" && "$build/bench/flumo_bench_bed_concentration")
  echo "Ran the concRijn benchmark with $build/bench/flumo_bench_bed_concentration; its log is $scratch/boogie.mpi1"
  exit 0
fi

# scripts/bench.sh blocks: the 200,000-cell channel alone and as two blocks of two processes.
if [ "${1:-}" = "blocks" ]; then
  iterations=20
  runs="$build/bench-blocks"
  rm -rf "$runs" && mkdir -p "$runs"
  printf '%-10s %-10s %-17s %s\n' cells processes "inner iterations" "s/iteration"
  for processes in 1 2; do
    dir="$runs/$processes"
    mkdir -p "$dir"
    "$build/bench/flumo_channel_case" "$dir" 250 40 20 "$iterations" 1 "$processes"
    launch=("$build/flumo")
    [ "$processes" -gt 1 ] && launch=(mpiexec --oversubscribe -n "$processes" "$build/flumo")
    status=0
    (cd "$dir" && OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 "${launch[@]}" > stdout.txt 2> stderr.txt) || status=$?
    if [ "$status" -ne 0 ]; then
      echo "flumo ended with status $status in $dir; its logs are $dir/boogie.mpi*"
      exit 1
    fi
    # the slowest block: slot 1 of the last iteration, seconds from the first inner iteration
    elapsed=0
    for log in "$dir"/boogie.mpi*; do
      t=$(awk -v last="$iterations" '$1 == "Iter:" { it = $2 + 0 } it == last && $1 == "OpenMP" && $2 == "1" { print $4 + 0; exit }' "$log")
      elapsed=$(awk -v a="$elapsed" -v b="$t" 'BEGIN { print (b > a) ? b : a }')
    done
    awk -v p="$processes" -v n="$iterations" -v t="$elapsed" 'BEGIN { printf "%-10d %-10d %-17d %.4f\n", 200000, p, n, t / (n - 1) }'
  done
  echo "Ran the block benchmark ($iterations iterations per run) with $build/flumo; the runs and their logs are in $runs"
  exit 0
fi

iterations=20
runs="$build/bench-runs"
rm -rf "$runs"
mkdir -p "$runs"
printf '%-10s %-8s %-17s %-14s %-18s %-14s %s\n' cells threads "inner iterations" "s/iteration" "cell-iterations/s" "peak RSS MB" "bytes/cell"
# columns along, columns across, layers
for size in "100 10 20" "250 40 20" "500 100 20"; do
  read -r ni nj nk <<< "$size"
  cells=$((ni * nj * nk))
  for threads in 1 8; do
    dir="$runs/$cells-$threads"
    mkdir -p "$dir"
    "$build/bench/flumo_channel_case" "$dir" "$ni" "$nj" "$nk" "$iterations" "$threads"
    status=0
    (cd "$dir" && /usr/bin/time -v "$build/flumo" > stdout.txt 2> time.txt) || status=$?
    if [ "$status" -ne 0 ]; then
      echo "flumo ended with status $status in $dir; its log is $dir/boogie.mpi1"
      exit 1
    fi
    # slot 1 of the last iteration: seconds from the start of the first inner iteration
    elapsed=$(awk -v last="$iterations" '$1 == "Iter:" { it = $2 + 0 } it == last && $1 == "OpenMP" && $2 == "1" { print $4 + 0; exit }' "$dir/boogie.mpi1")
    kbytes=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$dir/time.txt")
    awk -v cells="$cells" -v threads="$threads" -v n="$iterations" -v t="$elapsed" -v kb="$kbytes" 'BEGIN {
      per = t / (n - 1)
      printf "%-10d %-8d %-17d %-14.4f %-18.3e %-14.1f %.0f\n", cells, threads, n, per, cells / per, kb / 1024, kb * 1024 / cells
    }'
  done
done
echo "Ran the turbulent channel benchmark ($iterations iterations per run) with $build/flumo; the runs and their logs are in $runs"
