"""Reads a legacy VTK file with VTK's own reader and reports what it found.

Usage: vtk_check.py FILE
Prints "points N", "cells N", one "array NAME" line per point-data array and one "message ..."
line per error or warning that VTK reported. The exit status is 0 when VTK reported nothing,
every SCALARS and VECTORS name of the file was read as an array and no two arrays share a name;
otherwise 1, with "problem ..." lines saying why.
"""
import sys

from vtkmodules.vtkCommonCore import vtkOutputWindow, vtkStringOutputWindow
from vtkmodules.vtkIOLegacy import vtkDataSetReader


def declared_names(path):
    names = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and words[0] in ("SCALARS", "VECTORS"):
                names.append(words[1])
    return names


def main(path):
    window = vtkStringOutputWindow()
    vtkOutputWindow.SetInstance(window)
    reader = vtkDataSetReader()
    reader.SetFileName(path)
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.Update()
    data = reader.GetOutput()
    problems = []
    if data is None:
        print("problem no data set read")
        return 1
    point_data = data.GetPointData()
    arrays = [point_data.GetArrayName(i) for i in range(point_data.GetNumberOfArrays())]
    print("points", data.GetNumberOfPoints())
    print("cells", data.GetNumberOfCells())
    for name in arrays:
        print("array", name)
    messages = [line for line in window.GetOutput().splitlines() if line.strip()]
    for line in messages:
        print("message", line)
    if messages:
        problems.append("VTK reported errors or warnings")
    declared = declared_names(path)
    if len(set(declared)) != len(declared):
        problems.append("the file declares a name twice")
    if sorted(declared) != sorted(arrays):
        problems.append("declared %d arrays, read %d" % (len(declared), len(arrays)))
    for p in problems:
        print("problem", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
