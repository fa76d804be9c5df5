#!/usr/bin/env bash
# Benchmark of the steady turbulent channel: about 20,000, 200,000 and 1,000,000 cells, a fixed
# number of k-epsilon iterations, on one thread and on eight (F 206). Prints per run the cells,
# the inner iterations, seconds per inner iteration (from the F 1 P timing stamps, without reading
# the grid), cell-iterations per second, peak resident memory and bytes per cell. Not a test.
# `scripts/bench.sh bedconc` runs only the concRijn benchmark (milliseconds per call);
# `scripts/bench.sh sediment` only the time of one suspended-sediment solver call on a million cells
# and of the bed-layer updates over the columns of the 1,000,000-cell channel.
# `scripts/bench.sh multigrid` runs instead the multigrid rows at the end of this script.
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

if [ "${1:-}" != multigrid ]; then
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
fi

# Multigrid rows: the same channel with K 5 of the pressure correction and F 168 (K 5 0 is the
# point solver alone). Per run the label, threads, cells, outer iterations to "Solution
# converged" (or the cap, with the largest residual there), seconds per inner iteration (F 1 P
# stamps) and the total seconds of the flumo process. Each run stops at a fixed cap of outer
# iterations unless it converges before.
if [ "${1:-}" = multigrid ]; then
mg_runs="$build/bench-multigrid"
rm -rf "$mg_runs"
mkdir -p "$mg_runs"
printf '%-22s %-8s %-9s %-18s %-16s %-18s %s\n' label threads cells "outer iterations" "largest residual" \
  "s/inner iteration" "total s"
# label, columns along, across, layers, cap of outer iterations, threads, K 5, F 168
multigrid_row() {
  local label=$1 ni=$2 nj=$3 nk=$4 cap=$5 threads=$6 k5=$7 mg=$8
  local cells=$((ni * nj * nk))
  local dir="$mg_runs/$cells-$threads-k$k5-f$mg"
  mkdir -p "$dir"
  "$build/bench/flumo_channel_case" "$dir" "$ni" "$nj" "$nk" "$cap" "$threads" "$k5" "$mg"
  local start end status=0
  start=$(date +%s.%N)
  (cd "$dir" && "$build/flumo" > stdout.txt 2>&1) || status=$?
  end=$(date +%s.%N)
  if [ "$status" -ne 0 ]; then
    echo "flumo ended with status $status in $dir; its log is $dir/boogie.mpi1"
    exit 1
  fi
  awk -v label="$label" -v threads="$threads" -v cells="$cells" -v start="$start" -v end="$end" '
    $1 == "Iter:" { it = $2 + 0; r = 0; for (k = 4; k <= 9; ++k) if ($k + 0 > r) r = $k + 0 }
    $1 == "OpenMP" && $2 == "1" { t = $4 + 0 }
    /^Solution converged/ { done = 1 }
    END {
      res = done ? "converged" : sprintf("%.2e", r)
      printf "%-22s %-8d %-9d %-18d %-16s %-18.4f %.1f\n", label, threads, cells, it, res, t / (it > 1 ? it - 1 : 1), end - start
    }' "$dir/boogie.mpi1"
}
# caps of outer iterations that keep the section to about 20 minutes on a shared machine
small_cap=4000
large_cap=600
for label_k5_mg in "K 5 0 (point solver):0:0" "K 5 10, F 168 1:10:1" "K 5 10, F 168 2:10:2" \
    "K 5 11, F 168 2:11:2" "K 5 12, F 168 2:12:2"; do
  IFS=: read -r label k5 mg <<< "$label_k5_mg"
  multigrid_row "$label" 100 10 20 "$small_cap" 8 "$k5" "$mg"
done
multigrid_row "K 5 10, F 168 2" 100 10 20 "$small_cap" 1 10 2
for label_k5_mg in "K 5 0 (point solver):0:0" "K 5 10, F 168 1:10:1" "K 5 10, F 168 2:10:2"; do
  IFS=: read -r label k5 mg <<< "$label_k5_mg"
  multigrid_row "$label" 250 40 20 "$large_cap" 8 "$k5" "$mg"
done
echo "Ran the multigrid rows with $build/flumo (at most $small_cap outer iterations at 20,000 cells, $large_cap at 200,000); the runs and their logs are in $mg_runs"
fi
