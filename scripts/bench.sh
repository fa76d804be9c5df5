#!/usr/bin/env bash
# Benchmarks that print figures (not tests). `scripts/bench.sh [section ...]` runs the named
# sections in order; without one it runs `throughput`, with `all` every section:
#   throughput  the steady turbulent channel at about 20,000, 200,000 and 1,000,000 cells, a fixed
#               number of k-epsilon iterations on one thread and on eight (F 206): seconds per
#               inner iteration (F 1 P stamps, without reading the grid), cell-iterations per
#               second, peak resident memory and bytes per cell
#   multigrid   the channel with K 5 of the pressure correction and F 168: outer iterations to
#               convergence (or the largest residual at a cap), seconds per inner iteration, total
#   solvers     the 200,000-cell channel per linear-solver setting (F 164, K 5 1 and 3 of the
#               pressure correction, F 186) on one thread and on eight, at most
#               BENCH_SOLVER_ITERATIONS (150) outer iterations: the same figures
#   bedconc     one call of concRijn and of the F 10 formulas E and Y over the bed cells of the
#               1,000,000-cell channel with one and three sizes, milliseconds per call
#   sediment    one call of the suspended-sediment solver on a million cells, the bed-layer
#               updates over the columns of the 1,000,000-cell channel and one pass of the bed
#               change to grid corners over its wet columns
#   surface     ComputeFroudeAndDepth over the columns of the 1,000,000-cell channel, and the
#               point update and smoothing (F 154 2) of the node levels over its nodes
#   blocks      the 200,000-cell channel on one process and split into two blocks on two
#               processes (F 308), one thread each: seconds per inner iteration
#   bedgrid     one bed-level grid update with a rebuild (F 99 1) on the 200,000-cell channel:
#               seconds per update and the share of the transfer onto the new grid
#   sediment-loop  task S with the flow held (F 68 2) on the flow of 20 k-epsilon iterations of the
#               200,000-cell channel, one and three sizes, 8 threads: seconds per time step from
#               the wall-clock difference of 6 and 1 steps
#   bedstress   task N with F 248 1 (elastic bed stresses) on the 200,000-cell channel, one thread
#               and eight: seconds per pass of K 1, from runs of 1 and 11 passes (reading the grid
#               cancels out)
#   slide       ComputeSandSlide (task N with F 248 2) on an inclined porous block of 100,000
#               columns, seconds per call
#   wq          task C with five water-quality components on the 200,000-cell channel in a frozen
#               flow, F 33 5 inner iterations: seconds per time step on one thread and on eight
#   surfaceupdate  one free-surface update (F 36 2: node rule and grid regeneration) on the
#               200,000-cell channel: seconds per update and the share of the regeneration; and
#               one surface_tfs call (F 36 16, regeneration included): seconds per call; and one
#               regenerating update with method 9 (F 323 1, F 36 9) on the same channel: seconds
#               per update, the share of the regeneration and the seconds of the SweepBedCells sweeps;
#               and one surface2DLL call (F 116 1, F 36 4, regeneration included): seconds per call
#   threads     the steady turbulent channel at about 200,000 and 1,000,000 cells with F 206 0, 1,
#               2, 4, ... up to the processors, BENCH_THREAD_ITERATIONS (10) outer iterations:
#               seconds per inner iteration, speed-up over F 206 0, parallel efficiency, the shares
#               of momentum, pressure correction and turbulence (F 1 P stamps of the last
#               iteration) and the largest differences of the result fields from the F 206 0 run
#   coupling    every pressure-velocity coupling (F 171 0 SIMPLE, 1 SIMPLEC, also with the pressure
#               relaxation 1.0, 2 SIMPLER, 3 second corrector, 4 SIMPLER without correction, 5 explicit
#               velocities) on examples/channel to convergence, and on the 20,000-cell channel with the
#               multigrid correction of the pressure (K 5 10, F 168 2; at most BENCH_COUPLING_ITERATIONS,
#               20000) and with the point solver alone (at most BENCH_COUPLING_POINT_ITERATIONS, 4000), on
#               BENCH_COUPLING_THREADS (2) threads: outer iterations, the largest residual at the cap,
#               seconds per inner iteration, total seconds
#   upwind      the 200,000-cell channel with the default convection (K 6 0) and with K 6 first
#               value 1 (regular-grid second-order upwind of the velocities), BENCH_UPWIND_ITERATIONS
#               (20) outer iterations on one thread and on eight: seconds per inner iteration
#   coupled     the coupled five-variable solver (F 170 1) against the segregated driver: the
#               20,000-cell channel to convergence or BENCH_COUPLED_ITERATIONS (40000) outer
#               iterations, one thread (for the coupled driver, which writes no F 1 P stamps, the
#               total seconds over the iterations); and the 200,000-cell channel for
#               BENCH_COUPLED_LARGE_ITERATIONS (20) outer iterations, the segregated driver on one
#               thread, F 170 1 on one thread and on eight: seconds per inner iteration (F 170 1
#               from the wall-clock difference of runs of 21 and 1 iterations)
#   modular     the water-flow driver and the modular driver (F 328 1): the 20,000-cell channel to
#               convergence or BENCH_DRIVER_ITERATIONS (40000) on two threads, outer iterations and
#               total seconds; the 200,000-cell channel for BENCH_MODULAR_ITERATIONS (20) outer
#               iterations on one thread and on eight: seconds per inner iteration side by side
#   drivers     the 20,000-cell channel to convergence or BENCH_DRIVER_ITERATIONS (40000) on two
#               threads with the water-flow driver, grid sequencing (F 152 2 and 3, the iterations
#               of all levels summed) and the hydrostatic and 2D-spread drivers (F 68 1 and 3):
#               outer iterations and total seconds
#   converge    the steady turbulent channel at 20,000 (100 x 10 x 20), 200,000 (200 x 20 x 50) and
#               1,000,000 cells (500 x 40 x 50) to "Solution converged" with the default solver and
#               with the fastest settings (K 5 11 on p' with F 168 2, K 3 0.95 0.95 0.95 0.1 0.9 0.85,
#               K 4 1 1 1 3 2 2, G 18 start values at the mean velocity, F 153 0), on
#               BENCH_CONVERGE_THREADS (1 8) threads, at most BENCH_CONVERGE_CAP (20000) outer
#               iterations, the sizes of BENCH_CONVERGE_SIZES (20k 200k 1M) and the rows of
#               BENCH_CONVERGE_ROWS (default fast): outer iterations, "converged" or the largest
#               residual at the cap, total seconds, the largest velocity difference to the field of
#               the default row of the same size and threads (when that row converged) and the peak
#               bytes per cell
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

# Builds the named targets into build-bench; the log of a failed build is shown.
build_targets() {
  local log="$build/build-$1.log"
  shift
  cmake --build "$build" -j "$(nproc)" --target "$@" > "$log" 2>&1 || { tail -50 "$log"; exit 1; }
}

# A fresh scratch directory below build-bench.
scratch_dir() {
  local dir="$build/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  echo "$dir"
}

# Runs the case written into dir under /usr/bin/time -v (the peak memory in time.txt, the output
# in stdout.txt); a failed run ends the benchmark naming its log.
run_timed_flumo() {
  local dir=$1 status=0
  (cd "$dir" && /usr/bin/time -v "$build/flumo" > stdout.txt 2> time.txt) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "flumo ended with status $status in $dir; its log is $dir/boogie.mpi1"
    exit 1
  fi
}

throughput_section() {
  build_targets flow flumo flumo_channel_case
  local iterations=20 runs
  runs=$(scratch_dir bench-runs)
  printf '%-10s %-8s %-17s %-14s %-18s %-14s %s\n' cells threads "inner iterations" "s/iteration" "cell-iterations/s" "peak RSS MB" "bytes/cell"
  # columns along, columns across, layers
  for size in "100 10 20" "250 40 20" "500 100 20"; do
    local ni nj nk cells
    read -r ni nj nk <<< "$size"
    cells=$((ni * nj * nk))
    for threads in 1 8; do
      local dir="$runs/$cells-$threads" elapsed kbytes
      mkdir -p "$dir"
      "$build/bench/flumo_channel_case" "$dir" "$ni" "$nj" "$nk" "$iterations" "$threads"
      run_timed_flumo "$dir"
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

# One run of the channel to convergence or to a cap of outer iterations: label, columns along,
# across, layers, cap, threads, then the case writer's further arguments (K 5, F 168, ...).
# Prints the label, threads, cells, outer iterations, "converged" or the largest residual at the
# cap, seconds per inner iteration (F 1 P stamps) and the total seconds of the flumo process.
convergence_row() {
  local runs=$1 label=$2 ni=$3 nj=$4 nk=$5 cap=$6 threads=$7
  shift 7
  local cells=$((ni * nj * nk)) extra
  extra=$(IFS=-; echo "$*" | tr -c 'A-Za-z0-9=.\n-' '_')
  local dir="$runs/$cells-$threads-$extra"
  mkdir -p "$dir"
  "$build/bench/flumo_channel_case" "$dir" "$ni" "$nj" "$nk" "$cap" "$threads" "$@"
  run_convergence_case "$dir" "$label" "$threads" "$cells"
}

# Runs the case written into dir and prints its convergence line (label, threads, cells).
run_convergence_case() {
  local dir=$1 label=$2 threads=$3 cells=$4 start end status=0
  start=$(date +%s.%N)
  (cd "$dir" && "$build/flumo" > stdout.txt 2>&1) || status=$?
  end=$(date +%s.%N)
  if [ "$status" -ne 0 ]; then
    echo "flumo ended with status $status in $dir; its log is $dir/boogie.mpi1"
    exit 1
  fi
  # a driver that calls the water-flow driver once per level (F 152) starts Iter again at each
  # call: the outer iterations are the sum over the calls
  awk -v label="$label" -v threads="$threads" -v cells="$cells" -v start="$start" -v end="$end" '
    $1 == "Iter:" { n = $2 + 0; if (n < last) calls += last; last = n; r = 0; for (k = 4; k <= 9; ++k) if ($k + 0 > r) r = $k + 0 }
    $1 == "OpenMP" && $2 == "1" { t = $4 + 0 }
    /^Solution converged/ { done = 1 }
    END {
      it = calls + last
      res = done ? "converged" : sprintf("%.2e", r)
      # without F 1 P stamps (the coupled driver): total seconds over the iterations
      per = t > 0 ? t / (it > 1 ? it - 1 : 1) : (end - start) / (it > 0 ? it : 1)
      printf "%-26s %-8d %-9d %-18d %-16s %-18.4f %.1f\n", label, threads, cells, it, res, per, end - start
    }' "$dir/boogie.mpi1"
}

convergence_header() {
  printf '%-26s %-8s %-9s %-18s %-16s %-18s %s\n' label threads cells "outer iterations" "largest residual" \
    "s/inner iteration" "total s"
}

# Multigrid rows: K 5 of the pressure correction with F 168 (K 5 0 is the point solver alone).
multigrid_section() {
  build_targets flow flumo flumo_channel_case
  local runs small_cap=4000 large_cap=600
  runs=$(scratch_dir bench-multigrid)
  convergence_header
  for row in "K 5 0 (point solver):0:0" "K 5 10, F 168 1:10:1" "K 5 10, F 168 2:10:2" \
      "K 5 11, F 168 2:11:2" "K 5 12, F 168 2:12:2"; do
    IFS=: read -r label k5 mg <<< "$row"
    convergence_row "$runs" "$label" 100 10 20 "$small_cap" 8 "k5=$k5" "f168=$mg"
  done
  convergence_row "$runs" "K 5 10, F 168 2" 100 10 20 "$small_cap" 1 k5=10 f168=2
  for row in "K 5 0 (point solver):0:0" "K 5 10, F 168 1:10:1" "K 5 10, F 168 2:10:2"; do
    IFS=: read -r label k5 mg <<< "$row"
    convergence_row "$runs" "$label" 250 40 20 "$large_cap" 8 "k5=$k5" "f168=$mg"
  done
  echo "Ran the multigrid rows with $build/flumo (at most $small_cap outer iterations at 20,000 cells, $large_cap at 200,000); the runs and their logs are in $runs"
}

# Solver rows on the 250 x 40 x 20 channel: a label, then the control lines that differ from the
# channel case, separated by "|"; further solver settings are further entries of the same kind.
solver_rows=(
  "point Gauss-Seidel|"
  "F 164 27 Jacobi, barriers|F 164 27"
  "F 164 29 Jacobi, regions|F 164 29"
  "F 164 30 hybrid, shares|F 164 30"
  "F 164 31 hybrid, chunks|F 164 31"
  "F 164 32 hybrid, 16 chunks|F 164 32"
  "F 164 33 hybrid, chunks|F 164 33"
  "K 5 1 on p'|K 5 0 0 0 1 0 0"
  "K 5 3 on p'|K 5 0 0 0 3 0 0"
  "F 186 1 epsilon lines|F 186 1"
)

# Every solver row on one thread and on eight, to a fixed cap of outer iterations: the point
# solver needs over 20,000 on this grid.
solvers_section() {
  build_targets flow flumo flumo_channel_case
  local runs cap=${BENCH_SOLVER_ITERATIONS:-150} n=0 row label lines threads dir
  runs=$(scratch_dir bench-solvers)
  convergence_header
  for row in "${solver_rows[@]}"; do
    label=${row%%|*}
    lines=${row#*|}
    n=$((n + 1))
    for threads in 1 8; do
      dir="$runs/$n-$threads"
      mkdir -p "$dir"
      "$build/bench/flumo_channel_case" "$dir" 250 40 20 "$cap" "$threads"
      # every iteration reported (F 53 first value 1), so the log names the one that converged
      { echo "F 53 1 100 1 1"; [ -n "$lines" ] && tr '|' '\n' <<< "$lines"; } >> "$dir/control"
      run_convergence_case "$dir" "$label" "$threads" 200000
    done
  done
  echo "Ran the solver rows with $build/flumo (at most $cap outer iterations); the runs and their logs are in $runs"
}

bedconc_section() {
  build_targets bedconc flumo_bench_bed_concentration
  local dir
  dir=$(scratch_dir bench-bedconc)
  (cd "$dir" && "$build/bench/flumo_bench_bed_concentration")
  echo "Ran the bed-concentration benchmark (concRijn, F 10 E and Y); its log is $dir/boogie.mpi1"
}

sediment_section() {
  build_targets sediment flumo_bench_suspended_sediment flumo_bed_layers_bench flumo_bench_bed_change_grid
  local dir
  dir=$(scratch_dir bench-sediment)
  (cd "$dir" && "$build/bench/flumo_bench_suspended_sediment" && "$build/bench/flumo_bed_layers_bench" &&
    "$build/bench/flumo_bench_bed_change_grid")
  echo "Ran the suspended-sediment solver, bed-layer and bed-change-to-corners benchmarks in $dir"
}

surface_section() {
  build_targets surface flumo_bench_surface_columns
  local dir
  dir=$(scratch_dir bench-surface)
  "$build/bench/flumo_bench_surface_columns" "$dir"
  echo "Ran the surface column benchmark; its grid log is $dir/boogie.mpi1"
}

# The 200,000-cell channel alone and as two blocks on two processes.
blocks_section() {
  build_targets flow flumo flumo_channel_case
  local iterations=20 runs
  runs=$(scratch_dir bench-blocks)
  printf '%-10s %-10s %-17s %s\n' cells processes "inner iterations" "s/iteration"
  for processes in 1 2; do
    local dir="$runs/$processes" status=0 elapsed=0 t
    mkdir -p "$dir"
    "$build/bench/flumo_channel_case" "$dir" 250 40 20 "$iterations" 1 "blocks=$processes"
    local launch=("$build/flumo")
    [ "$processes" -gt 1 ] && launch=(mpiexec --oversubscribe -n "$processes" "$build/flumo")
    (cd "$dir" && "${launch[@]}" > stdout.txt 2> stderr.txt) || status=$?
    if [ "$status" -ne 0 ]; then
      echo "flumo ended with status $status in $dir; its logs are $dir/boogie.mpi*"
      exit 1
    fi
    # the slowest block: slot 1 of the last iteration, seconds from the first inner iteration
    for log in "$dir"/boogie.mpi*; do
      t=$(awk -v last="$iterations" '$1 == "Iter:" { it = $2 + 0 } it == last && $1 == "OpenMP" && $2 == "1" { print $4 + 0; exit }' "$log")
      elapsed=$(awk -v a="$elapsed" -v b="$t" 'BEGIN { print (b > a) ? b : a }')
    done
    awk -v p="$processes" -v n="$iterations" -v t="$elapsed" 'BEGIN { printf "%-10d %-10d %-17d %.4f\n", 200000, p, n, t / (n - 1) }'
  done
  echo "Ran the block benchmark ($iterations iterations per run) with $build/flumo; the runs and their logs are in $runs"
}

bedgrid_section() {
  build_targets bedgrid flumo_bench_bed_grid_update
  local dir
  dir=$(scratch_dir bench-bedgrid)
  "$build/bench/flumo_bench_bed_grid_update" "$dir"
  echo "Ran the bed-grid update benchmark; its grid log is $dir/boogie.mpi1"
}

sediment_loop_section() {
  build_targets sediment-loop flumo flumo_channel_case
  local dir
  dir=$(scratch_dir bench-sediment-loop)
  mkdir -p "$dir/flow"
  "$build/bench/flumo_channel_case" "$dir/flow" 250 40 20 20 8
  sed -i 's/^F 2 UW$/F 2 UWM/' "$dir/flow/control"
  (cd "$dir/flow" && "$build/flumo" > stdout.txt) || { echo "the flow run failed; its log is $dir/flow/boogie.mpi1"; exit 1; }
  printf '%-10s %-6s %-8s %-8s %s\n' cells sizes threads steps "s/time step"
  local sizes
  for sizes in 1 3; do
    local per=() steps
    for steps in 1 6; do
      local run="$dir/s$sizes-k$steps" s start end
      mkdir -p "$run"
      cp "$dir/flow/unstruc" "$dir/flow/result" "$run/"
      sed -e 's/^F 2 UWM$/F 2 URS/' -e "s/^K 1 .*/K 1 $steps/" -e "s/^G 1 \([0-9]*\) \([0-9]*\) \([0-9]*\) 0$/G 1 \1 \2 \3 $sizes/" \
        "$dir/flow/control" > "$run/control"
      for s in $(seq 1 "$sizes"); do   # coarsest first; fractions 0.3 each, the last the rest
        printf 'S %d %s %s\nN 0 %d %s\n' "$s" "0.000$((sizes - s + 2))" "0.0$((sizes - s + 2))" "$s" \
          "$(awk -v n="$sizes" -v s="$s" 'BEGIN { f = int(10 / n) / 10; printf "%.1f", s < n ? f : 1 - (n - 1) * f }')" >> "$run/control"
      done
      printf 'F 37 2\nF 64 30\nF 68 2\nF 33 10.0 5\n' >> "$run/control"
      start=$(date +%s.%N)
      (cd "$run" && "$build/flumo" > stdout.txt) || { echo "task S failed; its log is $run/boogie.mpi1"; exit 1; }
      end=$(date +%s.%N)
      per+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
    done
    awk -v s="$sizes" -v a="${per[0]}" -v b="${per[1]}" 'BEGIN { printf "%-10d %-6d %-8d %-8s %.3f\n", 200000, s, 8, "1 and 6", (b - a) / 5 }'
  done
  echo "Ran task S with F 68 2 on the benchmark channel; the runs are in $dir"
}

# Task N with F 248 1 on the 200,000-cell channel: the wall time of a run of 1 pass and of 11, per
# thread count; their difference over 10 is one pass.
bedstress_section() {
  build_targets bedstress flumo flumo_channel_case
  local runs
  runs=$(scratch_dir bench-bedstress)
  printf '%-10s %-8s %-10s %s\n' cells threads passes "s/pass"
  for threads in 1 8; do
    local passes seconds=()
    for passes in 1 11; do
      local dir="$runs/$threads-$passes" status=0 start end
      mkdir -p "$dir"
      "$build/bench/flumo_channel_case" "$dir" 250 40 20 "$passes" "$threads" "control=F 2 UN" "control=F 248 1"
      start=$(date +%s.%N)
      (cd "$dir" && "$build/flumo" > stdout.txt 2>&1) || status=$?
      end=$(date +%s.%N)
      if [ "$status" -ne 0 ]; then
        echo "flumo ended with status $status in $dir; its log is $dir/boogie.mpi1"
        exit 1
      fi
      seconds+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
    done
    awk -v t="$threads" -v one="${seconds[0]}" -v eleven="${seconds[1]}" \
      'BEGIN { printf "%-10d %-8d %-10s %.4f\n", 200000, t, "1 and 11", (eleven - one) / 10 }'
  done
  echo "Ran task N (F 248 1) with $build/flumo; the runs and their logs are in $runs"
}

slide_section() {
  build_targets slide flumo_bench_sand_slide
  local dir
  dir=$(scratch_dir bench-slide)
  "$build/bench/flumo_bench_sand_slide" "$dir"
  echo "Ran the sand slide benchmark; its logs are in $dir"
}

wq_section() {
  build_targets wq flumo_bench_water_quality
  local dir
  dir=$(scratch_dir bench-wq)
  "$build/bench/flumo_bench_water_quality" "$dir"
  echo "Ran the water-quality task C benchmark; its log is $dir/boogie.mpi1"
}

surfaceupdate_section() {
  build_targets surfaceupdate flumo_bench_surface_update
  local dir
  dir=$(scratch_dir bench-surfaceupdate)
  "$build/bench/flumo_bench_surface_update" "$dir"
  echo "Ran the free-surface update benchmark; its grid log is $dir/boogie.mpi1"
}

# Thread counts of the sweep: 0, 1, then powers of two below the processor count, and that count.
thread_counts() {
  local procs n=2
  procs=$(nproc)
  echo 0 1
  while [ "$n" -lt "$procs" ]; do echo "$n"; n=$((n * 2)); done
  [ "$procs" -gt 1 ] && echo "$procs"
}

# Largest differences of two text result files: |u, v, w| over the mean velocity 0.25 m/s and
# |k| over the largest k of the reference.
result_difference() {
  python3 - "$1" "$2" <<'PY'
import sys
du = dk = kmax = 0.0
with open(sys.argv[1]) as a, open(sys.argv[2]) as b:
    for la, lb in zip(a, b):
        if not la.startswith("C "):
            continue
        x, y = la.split(), lb.split()
        du = max(du, *(abs(float(x[i]) - float(y[i])) for i in (2, 3, 4)))
        dk = max(dk, abs(float(x[5]) - float(y[5])))
        kmax = max(kmax, abs(float(x[5])))
print("%.2e %.2e" % (du / 0.25, dk / (kmax + 1e-30)))
PY
}

# Every thread count on both channels; the result file of each run (task M) is compared with the
# run of F 206 0.
threads_section() {
  build_targets flow flumo flumo_channel_case
  local iterations=${BENCH_THREAD_ITERATIONS:-10} runs
  runs=$(scratch_dir bench-threads)
  printf '%-9s %-8s %-13s %-9s %-11s %-9s %-9s %-11s %-11s %s\n' cells threads "s/iteration" speed-up efficiency \
    momentum "p'" turbulence "max du/U" "max dk/kmax"
  for size in "250 40 20" "500 100 20"; do
    local ni nj nk cells base=""
    read -r ni nj nk <<< "$size"
    cells=$((ni * nj * nk))
    for threads in $(thread_counts); do
      local dir="$runs/$cells-$threads" status=0 stamps diff
      mkdir -p "$dir"
      "$build/bench/flumo_channel_case" "$dir" "$ni" "$nj" "$nk" "$iterations" "$threads" "control=F 2 UWM"
      (cd "$dir" && "$build/flumo" > stdout.txt 2> stderr.txt) || status=$?
      if [ "$status" -ne 0 ]; then
        echo "flumo ended with status $status in $dir; its log is $dir/boogie.mpi1"
        exit 1
      fi
      # slots 1, 2, 10, 18 and 32 of the last iteration: its start, momentum, p', k, end of epsilon
      stamps=$(awk -v last="$iterations" '$1 == "Iter:" { it = $2 + 0 }
        it == last && $1 == "OpenMP" { t[$2 + 0] = $4 + 0 }
        END { printf "%s %s %s %s %s", t[1], t[2], t[10], t[18], t[32] }' "$dir/boogie.mpi1")
      [ "$threads" -eq 0 ] && base=$dir
      diff=$(result_difference "$base/result" "$dir/result")
      awk -v cells="$cells" -v threads="$threads" -v n="$iterations" -v stamps="$stamps" -v diff="$diff"           -v basefile="$runs/$cells-base" 'BEGIN {
        split(stamps, t, " "); split(diff, d, " ")
        per = t[1] / (n - 1)
        if (threads == 0) { print per > basefile; close(basefile) }
        getline base < basefile
        speedup = base / per
        total = t[5] - t[1]
        printf "%-9d %-8d %-13.4f %-9.2f %-11.2f %-9.2f %-9.2f %-11.2f %-11s %s\n", cells, threads, per, speedup,
          speedup / (threads > 1 ? threads : 1), (t[3] - t[2]) / total, (t[4] - t[3]) / total, (t[5] - t[4]) / total, d[1], d[2]
      }'
    done
  done
  echo "Ran the thread sweep ($iterations iterations per run) with $build/flumo; the runs and their logs are in $runs"
}

# Coupling rows: every F 171 form on examples/channel as it ships (its own solver settings, one
# thread, every iteration reported) and on the 100 x 10 x 20 channel with the multigrid correction
# of the pressure (K 5 10, F 168 2) and with the point solver alone.
coupling_section() {
  build_targets flow flumo flumo_channel_case
  local runs cap=${BENCH_COUPLING_ITERATIONS:-20000} point_cap=${BENCH_COUPLING_POINT_ITERATIONS:-4000}
  local threads=${BENCH_COUPLING_THREADS:-2} m dir row label lines
  runs=$(scratch_dir bench-coupling)
  convergence_header
  for row in "F 171 0|F 171 0" "F 171 1|F 171 1" "F 171 1, K 3 1.0|F 171 1|K 3 0.8 0.8 0.8 1.0 0.5 0.5" \
      "F 171 2|F 171 2" "F 171 3|F 171 3" "F 171 4|F 171 4" "F 171 5|F 171 5"; do
    label=${row%%|*}
    lines=${row#*|}
    dir="$runs/example-$(echo "$label" | tr -c 'A-Za-z0-9\n' '_')"
    mkdir -p "$dir"
    cp "$top/examples/channel/control" "$top/examples/channel/unstruc" "$dir"
    { echo "F 53 1 100 1 1"; tr '|' '\n' <<< "$lines"; } >> "$dir/control"
    run_convergence_case "$dir" "example, $label" 1 500
  done
  for m in 0 1 2 3 4 5; do
    convergence_row "$runs" "F 171 $m, K 5 10, F 168 2" 100 10 20 "$cap" "$threads" k5=10 f168=2 "control=F 171 $m" \
      "control=F 53 1 100 1 1"
  done
  for m in 0 1 2 3 4 5; do
    convergence_row "$runs" "F 171 $m, point solver" 100 10 20 "$point_cap" "$threads" "control=F 171 $m" \
      "control=F 53 1 100 1 1"
  done
  echo "Ran the coupling rows with $build/flumo (examples/channel to convergence; the 20,000-cell channel at most" \
    "$cap outer iterations with the multigrid correction, $point_cap with the point solver, $threads threads); the" \
    "runs and their logs are in $runs"
}

# Seconds per inner iteration of a driver without F 1 P stamps (the coupled one): the wall-clock
# difference of runs of n + 1 and of 1 outer iterations, over n, so that reading the grid and the
# set-up cancel out. Arguments: runs, label, columns along, across, layers, n, threads, then the
# case writer's further arguments.
iteration_difference_row() {
  local runs=$1 label=$2 ni=$3 nj=$4 nk=$5 n=$6 threads=$7
  shift 7
  local cells=$((ni * nj * nk)) seconds=() it line
  for it in 1 $((n + 1)); do
    local dir="$runs/$cells-$threads-$it"
    mkdir -p "$dir"
    "$build/bench/flumo_channel_case" "$dir" "$ni" "$nj" "$nk" "$it" "$threads" "$@"
    # the convergence line of the run ends with its total seconds
    line=$(run_convergence_case "$dir" "$label" "$threads" "$cells") || { echo "$line"; exit 1; }
    seconds+=("${line##* }")
  done
  awk -v label="$label" -v threads="$threads" -v cells="$cells" -v n="$n" -v t1="${seconds[0]}" -v tn="${seconds[1]}" 'BEGIN {
    printf "%-26s %-8d %-9d %-18s %-16s %-18.4f %.1f\n", label, threads, cells, (n + 1) " (1 and " (n + 1) ")", "-", (tn - t1) / n, tn
  }'
}

coupled_section() {
  build_targets flow flumo flumo_channel_case
  local runs cap=${BENCH_COUPLED_ITERATIONS:-40000} n=${BENCH_COUPLED_LARGE_ITERATIONS:-20}
  runs=$(scratch_dir bench-coupled)
  convergence_header
  convergence_row "$runs" "segregated" 100 10 20 "$cap" 1
  convergence_row "$runs" "F 170 1" 100 10 20 "$cap" 1 "control=F 170 1"
  # the 200,000-cell channel: a fixed number of iterations, seconds per inner iteration from the
  # difference of two runs; the segregated driver's own stamps give its figure
  convergence_row "$runs" "segregated" 250 40 20 "$n" 1
  for threads in 1 8; do
    iteration_difference_row "$runs" "F 170 1" 250 40 20 "$n" "$threads" "control=F 170 1"
  done
  echo "Ran the coupled-solver rows with $build/flumo; the runs and their logs are in $runs"
}

# Two settings side by side on the 250 x 40 x 20 channel, cap outer iterations on one thread and
# on eight. Arguments: runs, cap, then the label and the control line of each setting.
side_by_side_rows() {
  local runs=$1 cap=$2 threads
  convergence_header
  for threads in 1 8; do
    convergence_row "$runs" "$3" 250 40 20 "$cap" "$threads" "control=$4"
    convergence_row "$runs" "$5" 250 40 20 "$cap" "$threads" "control=$6"
  done
}

# The fastest settings of the channel: the column and 2 x 2 multigrid correction of p' in the
# first inner iteration; relaxation 0.95 of the velocities, 0.1 of the pressure, 0.9 of k (0.95
# diverges the start of the 1,000,000-cell channel, and with pressure 0.2 of the 200,000) and 0.85 of
# epsilon (0.9 holds epsilon near the inflow in a two-iteration flip-flop that never settles); two
# sweeps of k and epsilon and three of p' (five take as many iterations and more seconds); the
# start field at the mean velocity of the channel (0.25 m/s) with k and epsilon near their
# converged means; and no residual fields (F 153 0: the correction of p' needs none).
converge_fast=("k5=11" "f168=2" "control=K 3 0.95 0.95 0.95 0.1 0.9 0.85" "control=K 4 1 1 1 3 2 2"
  "control=G 18 0.25 0 0 0 3.6e-4 4.5e-5" "control=F 153 0")

# One channel run to convergence with its result file: runs, label, ni, nj, nk, cap, threads,
# reference result ("" for none), case arguments. Prints the row; leaves the run's directory
# name in converge_dir.
converge_row() {
  local runs=$1 label=$2 ni=$3 nj=$4 nk=$5 cap=$6 threads=$7 reference=$8
  shift 8
  local cells=$((ni * nj * nk)) start end
  converge_dir="$runs/$cells-$threads-${label// /_}"
  mkdir -p "$converge_dir"
  "$build/bench/flumo_channel_case" "$converge_dir" "$ni" "$nj" "$nk" "$cap" "$threads" \
    "control=F 2 UWM" "$@"
  start=$(date +%s.%N)
  run_timed_flumo "$converge_dir"
  end=$(date +%s.%N)
  local difference="-"
  if [ -n "$reference" ]; then
    # largest difference of U, V, W over the cells of the two result files, m/s
    difference=$(awk '$1 == "C" { if (FNR == NR) { u[$2] = $3; v[$2] = $4; w[$2] = $5; next }
        d = $3 - u[$2]; if (d < 0) d = -d; if (d > m) m = d
        d = $4 - v[$2]; if (d < 0) d = -d; if (d > m) m = d
        d = $5 - w[$2]; if (d < 0) d = -d; if (d > m) m = d }
      END { printf "%.2e", m }' "$reference/result" "$converge_dir/result")
  fi
  awk -v label="$label" -v threads="$threads" -v cells="$cells" -v start="$start" -v end="$end" -v du="$difference" '
    FILENAME ~ /time.txt$/ { if ($0 ~ /Maximum resident set size/) { split($0, a, ": "); kb = a[2] + 0 }; next }
    $1 == "Iter:" { it = $2 + 0; r = 0; for (k = 4; k <= 9; ++k) if ($k + 0 > r) r = $k + 0 }
    /^Solution converged/ { done = 1 }
    END {
      printf "%-22s %-8d %-9d %-18d %-16s %-10.1f %-14s %.0f\n", label, threads, cells, it,
        done ? "converged" : sprintf("%.2e", r), end - start, du, kb * 1024 / cells
    }' "$converge_dir/time.txt" "$converge_dir/boogie.mpi1"
  grep -q "^Solution converged" "$converge_dir/boogie.mpi1" || converge_dir=""
}

# The channels to convergence, default and fastest settings.
converge_section() {
  build_targets flow flumo flumo_channel_case
  local runs cap=${BENCH_CONVERGE_CAP:-20000} size threads row
  runs=$(scratch_dir bench-converge)
  printf '%-22s %-8s %-9s %-18s %-16s %-10s %-14s %s\n' label threads cells "outer iterations" "largest residual" \
    "total s" "max dU m/s" "bytes/cell"
  for size in ${BENCH_CONVERGE_SIZES:-20k 200k 1M}; do
    local shape
    case $size in
      20k) shape="100 10 20" ;;
      200k) shape="200 20 50" ;;
      1M) shape="500 40 50" ;;
      *) echo "Unknown size '$size' in BENCH_CONVERGE_SIZES; known: 20k 200k 1M"; exit 1 ;;
    esac
    for threads in ${BENCH_CONVERGE_THREADS:-1 8}; do
      local reference=""
      for row in ${BENCH_CONVERGE_ROWS:-default fast}; do
        # shellcheck disable=SC2086
        case $row in
          default) converge_row "$runs" "default" $shape "$cap" "$threads" ""; reference=$converge_dir ;;
          fast) converge_row "$runs" "fastest" $shape "$cap" "$threads" "$reference" "${converge_fast[@]}" ;;
          *) echo "Unknown row '$row' in BENCH_CONVERGE_ROWS; known: default fast"; exit 1 ;;
        esac
      done
    done
  done
  echo "Ran the convergence rows with $build/flumo (at most $cap outer iterations); the runs and their logs are in $runs"
}

# The velocity convection schemes side by side on the 250 x 40 x 20 channel, a fixed number of
# outer iterations.
upwind_section() {
  build_targets flow flumo flumo_channel_case
  local runs cap=${BENCH_UPWIND_ITERATIONS:-20}
  runs=$(scratch_dir bench-upwind)
  side_by_side_rows "$runs" "$cap" "K 6 0 (power law)" "K 6 0 0 0 0 0 0" "K 6 1 (second-order U)" "K 6 1 0 0 0 0 0"
  echo "Ran the convection rows with $build/flumo ($cap outer iterations); the runs and their logs are in $runs"
}

# The modular driver (F 328 1) next to the water-flow driver: to convergence on the 100 x 10 x 20
# channel on two threads, then a fixed number of iterations on the 250 x 40 x 20 channel.
modular_section() {
  build_targets flow flumo flumo_channel_case
  local runs cap=${BENCH_MODULAR_ITERATIONS:-20} limit=${BENCH_DRIVER_ITERATIONS:-40000}
  runs=$(scratch_dir bench-modular)
  convergence_header
  convergence_row "$runs" "WaterSolve" 100 10 20 "$limit" 2 "control=F 328 0"
  convergence_row "$runs" "F 328 1 (modular)" 100 10 20 "$limit" 2 "control=F 328 1"
  side_by_side_rows "$runs" "$cap" "WaterSolve" "F 328 0" "F 328 1 (modular)" "F 328 1"
  echo "Ran the modular-driver rows with $build/flumo (to convergence, then $cap outer iterations); the runs and their logs are in $runs"
}

# The other drivers of task W to convergence beside the default one on the 100 x 10 x 20 channel,
# two threads: grid sequencing (F 152 2 and 3, outer iterations summed over the levels) and the
# hydrostatic and 2D-spread drivers (F 68 1 and 3), with room for their column blocks.
drivers_section() {
  build_targets flow flumo flumo_channel_case
  local runs limit=${BENCH_DRIVER_ITERATIONS:-40000} row
  runs=$(scratch_dir bench-drivers)
  convergence_header
  convergence_row "$runs" "WaterSolve" 100 10 20 "$limit" 2 "control=F 152 0"
  for row in "F 152 2" "F 152 3" "F 68 1" "F 68 3"; do
    convergence_row "$runs" "$row" 100 10 20 "$limit" 2 columns=1 "control=$row"
  done
  echo "Ran the driver rows with $build/flumo (at most $limit outer iterations); the runs and their logs are in $runs"
}

sections=("$@")
[ ${#sections[@]} -eq 0 ] && sections=(throughput)
# every function named <name>_section above is a section; `all` runs them in the order written
known=$(grep -o '^[a-z_]*_section()' "${BASH_SOURCE[0]}" | sed -e 's/_section()$//' -e 's/_/-/g' | tr '\n' ' ')
[ "${sections[0]}" = all ] && read -r -a sections <<< "$known"
for section in "${sections[@]}"; do
  case " $known " in
    *" $section "*) "${section//-/_}_section" ;;
    *) echo "Unknown benchmark section '$section'; known: ${known}all"; exit 1 ;;
  esac
done
