#!/usr/bin/env bash
# Builds flumo and runs the example channel in a fresh copy of examples/channel, then the sediment
# case on its flow and the sloping channel whose surface settles at the normal depth.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/scripts/setup.sh"

build="$top/build"
mkdir -p "$build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target flumo

# Runs flumo in a fresh copy of examples/$1 made at $2 (with the further files named copied in),
# and stays there; the exit status is left in $status.
run_case() {
    local example=$1 dir=$2
    shift 2
    rm -rf "$dir"
    cp -r "$top/examples/$example" "$dir"
    [ $# -eq 0 ] || cp "$@" "$dir/"
    cd "$dir"
    status=0
    "$build/flumo" || status=$?
}

run="$build/example-channel"
run_case channel "$run"
echo "Last iterations:"
grep -E '^Iter: ' boogie.mpi1 | tail -n 5 || echo "  (no iteration was reported)"
grep -E 'Solution converged' boogie.mpi1 | tail -n 1 || true
echo "Files written: $(ls | tr '\n' ' ')"
[ -f ParaView3U.vtk ] && echo "Open $run/ParaView3U.vtk in ParaView (File, Open); bed slope B is in degrees"
echo "Ran examples/channel in $run (exit status $status); its log is $run/boogie.mpi1"
[ "$status" -eq 0 ] || exit $status

# The sediment case on the flow just computed: task S with the flow held (F 68 2).
sediment="$build/example-channel-sediment"
run_case channel_sediment "$sediment" "$run/unstruc" "$run/result"
echo "Final continuity lines of the sediment case:"
grep -E '^(Time|Continuity|Total change in bed levels):' boogie.mpi1 | tail -n 3 || echo "  (no continuity line)"
echo "Ran examples/channel_sediment in $sediment (exit status $status); its log is $sediment/boogie.mpi1"
[ "$status" -eq 0 ] || exit $status

# Uniform flow in a sloping channel: the surface moves (F 36 2) until it lies at the normal depth.
sloping="$build/example-sloping-channel"
run_case sloping-channel "$sloping"
grep -E 'Solution converged' boogie.mpi1 | head -n 1 || echo "  (the flow did not converge)"
echo "Surface updates with a regenerated grid: $(grep -c 'Regenerating mesh' boogie.mpi1 || true)"
# the node lines of the unstruc file that task H wrote: bottom cell, bed, water level, x, y
echo "Depth at five cross-sections (mean of the nodes across; started 0.35 to 0.50 m deep, the outlet held at 0.50 m):"
awk 'NF == 5 { d[$4] += $3 - $2; n[$4]++ }
     END { for (x = 25; x <= 125; x += 25) if ((x ".000000") in n)
               printf "  x = %3d m (%3d m above the outlet): computed %.3f m, normal 0.50 m\n",
                      x, 150 - x, d[x ".000000"] / n[x ".000000"] }' unstruc
echo "Ran examples/sloping-channel in $sloping (exit status $status); its log is $sloping/boogie.mpi1"
exit $status
