#!/usr/bin/env bash
# Benchmark of the steady turbulent channel: about 20,000, 200,000 and 1,000,000 cells, a fixed
# number of k-epsilon iterations, on one thread and on eight (F 206). Prints per run the cells,
# the inner iterations, seconds per inner iteration (from the F 1 P timing stamps, without reading
# the grid), cell-iterations per second, peak resident memory and bytes per cell. Not a test.
# `scripts/bench.sh bedconc` runs only the bed-concentration benchmark (concRijn and the F 10
# formulas E and Y, milliseconds per call); `scripts/bench.sh sediment` only the time of one
# suspended-sediment solver call on a million cells and of the bed-layer updates over the columns
# of the 1,000,000-cell channel; `scripts/bench.sh surface` only the free-surface column quantities;
# `scripts/bench.sh bedgrid` only one bed-level grid update with a rebuild on 200,000 cells.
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

# Surface section (scripts/bench.sh surface runs only this): ComputeFroudeAndDepth over the
# columns of the 1,000,000-cell channel, milliseconds per call.
surface_bench() {
  cmake --build "$build" -j "$(nproc)" --target flumo_bench_surface_columns > "$build/build-surface.log" 2>&1 || { tail -50 "$build/build-surface.log"; exit 1; }
  local dir="$build/bench-surface"
  rm -rf "$dir"
  mkdir -p "$dir"
  "$build/bench/flumo_bench_surface_columns" "$dir"
  echo "Ran the surface column benchmark; its grid log is $dir/boogie.mpi1"
}
if [ "${1:-}" = "surface" ]; then surface_bench; exit 0; fi

# Bed-grid section (scripts/bench.sh bedgrid runs only this): one bed-level grid update with a
# rebuild (F 99 1) on the 200,000-cell channel, seconds per update and the share of the transfer.
if [ "${1:-}" = "bedgrid" ]; then
  cmake --build "$build" -j 3 --target flumo_bench_bed_grid_update > "$build/build-bedgrid.log" 2>&1 || { tail -50 "$build/build-bedgrid.log"; exit 1; }
  scratch="$build/bench-bedgrid"
  rm -rf "$scratch" && mkdir -p "$scratch"
  "$build/bench/flumo_bench_bed_grid_update" "$scratch"
  echo "Ran the bed-grid update benchmark; its grid log is $scratch/boogie.mpi1"
  exit 0
fi
cmake --build "$build" -j "$(nproc)" --target flumo flumo_channel_case > "$build/build.log" 2>&1 || { tail -50 "$build/build.log"; exit 1; }

# scripts/bench.sh bedconc: only the bed-concentration lines (one call of concRijn, and of the
# F 10 formulas E and Y, over the bed cells of the 1,000,000-cell channel with one and three
# sizes), run in a scratch directory.
if [ "${1:-}" = "bedconc" ]; then
  cmake --build "$build" -j "$(nproc)" --target flumo_bench_bed_concentration > "$build/build-bedconc.log" 2>&1 || { tail -50 "$build/build-bedconc.log"; exit 1; }
  scratch="$build/bench-bedconc"
  rm -rf "$scratch" && mkdir -p "$scratch"
  (cd "$scratch" && "$build/bench/flumo_bench_bed_concentration")
  echo "Ran the bed-concentration benchmark (concRijn, F 10 E and Y) with $build/bench/flumo_bench_bed_concentration; its log is $scratch/boogie.mpi1"
  exit 0
fi

# scripts/bench.sh sediment: one call of the suspended-sediment solver on a million cells.
if [ "${1:-}" = "sediment" ]; then
  cmake --build "$build" -j "$(nproc)" --target flumo_bench_suspended_sediment flumo_bed_layers_bench > "$build/build-sediment.log" 2>&1 || { tail -50 "$build/build-sediment.log"; exit 1; }
  "$build/bench/flumo_bench_suspended_sediment"
  scratch="$build/bench-sediment"
  rm -rf "$scratch" && mkdir -p "$scratch"
  (cd "$scratch" && "$build/bench/flumo_bed_layers_bench")
  echo "Ran the suspended-sediment solver benchmark with $build/bench/flumo_bench_suspended_sediment"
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
surface_bench
