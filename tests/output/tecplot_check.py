"""Reads a Tecplot text file with VTK's Tecplot reader and reports what it found.

Usage: tecplot_check.py FILE
Prints per zone "zone CLASS", "dimensions I J K" (ordered zones), "points N", "cells N" and one
"celltype T" line per VTK cell type; then one "array NAME" and one "values NAME v1 v2 ..." line
per point array, and one "message ..." line per error or warning of VTK ("expected ..." for the
reader's note that it does not support SOLUTIONTIME). The exit status is 0 when VTK reported
nothing else, read one zone, and found every distinct name of the VARIABLES line as a point
array (VTK merges repeated names and stores a '/' in a name as '_'); otherwise 1, with
"problem ..." lines saying why.
"""
import re
import sys

from vtkmodules.vtkCommonCore import vtkLogger, vtkOutputWindow, vtkStringOutputWindow
from vtkmodules.vtkIOGeometry import vtkTecplotReader


def declared_names(path):
    with open(path) as f:
        for line in f:
            if line.startswith("VARIABLES"):
                return [n.replace("/", "_") for n in re.findall(r'"([^"]*)"', line)]
    return []


# VTK's messages, one per "Warning"/"Error" header line and the lines after it.
def messages(text):
    found = []
    for line in text.splitlines():
        if not line.strip():
            continue
        if re.match(r"(Generic )?(Warning|Error)", line) or not found:
            found.append(line.strip())
        else:
            found[-1] += " " + line.strip()
    return found


def main(path):
    vtkLogger.SetStderrVerbosity(vtkLogger.VERBOSITY_OFF)
    window = vtkStringOutputWindow()
    vtkOutputWindow.SetInstance(window)
    reader = vtkTecplotReader()
    reader.SetFileName(path)
    reader.Update()
    output = reader.GetOutput()
    problems = []
    arrays = []
    zones = output.GetNumberOfBlocks() if output is not None else 0
    for b in range(zones):
        zone = output.GetBlock(b)
        if zone is None:
            problems.append("zone %d holds no data set" % b)
            continue
        print("zone", zone.GetClassName())
        if zone.IsA("vtkStructuredGrid"):
            print("dimensions %d %d %d" % zone.GetDimensions())
        print("points", zone.GetNumberOfPoints())
        print("cells", zone.GetNumberOfCells())
        for t in sorted(set(zone.GetCellType(c) for c in range(zone.GetNumberOfCells()))):
            print("celltype", t)
        point_data = zone.GetPointData()
        for i in range(point_data.GetNumberOfArrays()):
            a = point_data.GetArray(i)
            arrays.append(a.GetName())
            print("array", a.GetName())
            print("values", a.GetName().replace(" ", "_"),
                  " ".join("%.9g" % a.GetValue(k) for k in range(a.GetNumberOfTuples())))
    for m in messages(window.GetOutput()):
        if "SOLUTIONTIME" in m:
            print("expected", m)
        else:
            print("message", m)
            problems.append("VTK reported errors or warnings")
    if zones != 1:
        problems.append("read %d zones" % zones)
    declared = set(declared_names(path))
    for name in sorted(declared - set(arrays)):
        problems.append("declared name '%s' not read" % name)
    for name in sorted(set(arrays) - declared):
        problems.append("array '%s' not declared" % name)
    for p in sorted(set(problems)):
        print("problem", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
