#!/usr/bin/env bash
# Installs what the build needs when it is missing (Debian), and lets Open MPI start as root.
# Sourced by the other scripts.
set -euo pipefail

missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v g++ >/dev/null 2>&1 || missing+=(g++)
command -v mpicxx >/dev/null 2>&1 || missing+=(libopenmpi-dev)
command -v mpiexec >/dev/null 2>&1 || missing+=(openmpi-bin)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
# the tests read the graphics files with VTK's own readers, through Debian's python3
/usr/bin/python3 -c "import vtk" >/dev/null 2>&1 || missing+=(python3-vtk9)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

if [ "$(id -u)" -eq 0 ]; then
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
fi
