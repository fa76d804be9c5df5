#!/usr/bin/env bash
# Benchmark of the steady turbulent channel: about 20,000, 200,000 and 1,000,000 cells, a fixed
# number of k-epsilon iterations, on one thread and on eight (F 206). Prints per run the cells,
# the inner iterations, seconds per inner iteration (from the F 1 P timing stamps, without reading
# the grid), cell-iterations per second, peak resident memory and bytes per cell. Not a test.
# `scripts/bench.sh bedconc` runs only the bed-concentration benchmark (concRijn and the F 10
# formulas E and Y, milliseconds per call); `scripts/bench.sh sediment` only the time of one
# suspended-sediment solver call on a million cells and of the bed-layer updates over the columns
# of the 1,000,000-cell channel; `scripts/bench.sh surface` only the free-surface column quantities.
# Otherwise: scripts/bench.sh [throughput | solvers | all] (default throughput). "solvers" runs the
# solver table: the 200,000-cell channel per linear-solver setting, on one thread and on eight,
# with a cap of outer iterations (BENCH_SOLVER_ITERATIONS, default 150; BENCH_THREADS for eight):
# per run the outer iterations to the convergence limit or the cap, the largest residual at the
# cap, seconds per inner iteration and total seconds of the run.
set -euo pipefail
mode=${1:-throughput}
case "$mode" in
  throughput | solvers | all | surface | bedconc | sediment) ;;
  *) echo "usage: scripts/bench.sh [throughput | solvers | all | surface | bedconc | sediment]" >&2; exit 2 ;;
esac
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

throughput_table() {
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
}

# Solver rows on the 250 x 40 x 20 channel: a label, then the control lines that differ from the
# channel case, separated by "|". Further solver settings are further entries of the same kind.
solver_rows=(
  "default (point Gauss-Seidel)|"
  "F 164 27 two-buffer Jacobi|F 164 27"
  "F 164 29 Jacobi, two regions|F 164 29"
  "F 164 30 column hybrid, shares|F 164 30"
  "F 164 31 column hybrid, chunks|F 164 31"
  "F 164 32 column hybrid, 16 chunks|F 164 32"
  "F 164 33 column hybrid, chunks|F 164 33"
  "K 5 1 on p'|K 5 0 0 0 1 0 0"
  "K 5 3 on p'|K 5 0 0 0 3 0 0"
  "F 186 1 epsilon lines|F 186 1"
)
# A fixed cap of outer iterations per run: the point solver needs over 20,000 on this grid.
solver_iterations=${BENCH_SOLVER_ITERATIONS:-150}
solver_threads="1 ${BENCH_THREADS:-8}"

solver_table() {
local runs="$build/bench-solver-runs"
rm -rf "$runs"
mkdir -p "$runs"
echo "Solvers on the steady turbulent channel, 250 x 40 x 20 = 200000 cells, at most $solver_iterations outer iterations"
printf '%-36s %-8s %-22s %-14s %-14s %s\n' solver threads "outer iterations" "residual" "s/iteration" "total s"
local n=0 row label lines threads dir status start end
for row in "${solver_rows[@]}"; do
  label=${row%%|*}
  lines=${row#*|}
  n=$((n + 1))
  for threads in $solver_threads; do
    dir="$runs/$n-$threads"
    mkdir -p "$dir"
    "$build/bench/flumo_channel_case" "$dir" 250 40 20 "$solver_iterations" "$threads"
    # every iteration reported (F 53 first value 1), so the log names the one that converged
    { echo "F 53 1 0 1 1"; [ -n "$lines" ] && tr '|' '\n' <<< "$lines"; } >> "$dir/control"
    status=0
    start=$(date +%s.%N)
    (cd "$dir" && "$build/flumo" > stdout.txt 2> stderr.txt) || status=$?
    end=$(date +%s.%N)
    if [ "$status" -ne 0 ]; then
      echo "flumo ended with status $status in $dir; its log is $dir/boogie.mpi1"
      exit 1
    fi
    awk -v label="$label" -v threads="$threads" -v start="$start" -v end="$end" '
      $1 == "Iter:" { it = $2 + 0; worst = 0; for (f = 4; f <= 9; ++f) if ($f + 0 > worst) worst = $f + 0 }
      $1 == "OpenMP" && $2 == "1" { slot1 = $4 + 0 }
      /^Solution converged/ { converged = 1 }
      END {
        outer = converged ? sprintf("%d (converged)", it) : sprintf("%d (cap)", it)
        residual = converged ? "-" : sprintf("%.2e", worst)
        per = it > 1 ? slot1 / (it - 1) : 0
        printf "%-36s %-8d %-22s %-14s %-14.4f %.1f\n", label, threads, outer, residual, per, end - start
      }' "$dir/boogie.mpi1"
  done
done
echo "Ran the solver table with $build/flumo; the runs and their logs are in $runs"
}

if [ "$mode" = throughput ] || [ "$mode" = all ]; then throughput_table; surface_bench; fi
if [ "$mode" = solvers ] || [ "$mode" = all ]; then solver_table; fi
