// The ParaView plan view: one point per water column of a block rectangle of the structured grid,
// lying on the bed, with the G 24 quantities of each column; and the plan-view geometry and names
// that the Tecplot plan view shares with it.
#pragma once

#include <string>

#include "common/grid_records.h"
#include "common/settings_g.h"
#include "output/graphics_variables.h"

// Writes the plan view of block record 1 (with F 268 = 1 the last nested block) as a legacy VTK
// structured grid of (i2 - i1 + 3) x (j2 - j1 + 3) points with one scalar block per G 24 item
// and the velocity vectors of the P 3 level. With a bed letter in P 4 every scalar block shows
// that letter's bed quantity. `block` only names the file (0: the whole grid). Point coordinates
// are doubles, attribute names carry no blanks and are unique in the file; a letter whose arrays
// this run does not hold writes 0 with one warning. A file that cannot be written ends the
// process with -3; a shared name is written by rank 0 alone.
void WriteParaView2D(int series, int block);

// The name of the next plan-view file: block 0 numbered (pav2_NNNNN.vtk, pav2.mpi<n>.NNNNN.vtk)
// when `series` is non-zero or P 10 is set, else ParaView2.vtk (ParaView2.mpi<n>.vtk); block
// b >= 1 pav2_n<b>_NNNNN.vtk with P 10, else ParaView2_n<b>.vtk (ParaView2_n<b>.mpi<n>.vtk).
std::string ParaViewPlanFileName(int series, int block);

// ---- shared with the Tecplot plan view ----

// Point (i, j) of a plan view, i = i1 - 1..i2 + 1 and j = j1 - 1..j2 + 1 of its rectangle: the
// mean of the four nodes (ia or ib, ja or jb), which coincide in pairs on the rectangle's edge,
// and its water column (ic, jc), (i, j) clamped to the rectangle's columns.
struct PlanPoint {
    int ia, ib, ja, jb;
    int ic, jc;
};
PlanPoint PlanViewPoint(const BlockRecord& r, int i, int j);

// The mean of value(i, j) over the four nodes of p.
template <class F>
double PlanNodeMean(const PlanPoint& p, F value)
{
    return 0.25 * (value(p.ia, p.ja) + value(p.ib, p.ja) + value(p.ia, p.jb) + value(p.ib, p.jb));
}

// Whether the rectangle's points and the nodes around them lie inside the structured maps; logs
// a warning naming `file` when they do not.
bool PlanRectangleFits(const BlockRecord& r, const std::string& file);

// The bottom cell of column (i, j), 0 for a dry column or a column outside the maps.
int PlanBottomCell(int i, int j);
// The cell reached from bottom cell b by going up until `level` cells are counted (level 0 or 1:
// b itself), or the top cell of a shorter column; 0 when b is 0.
int PlanCellAtLevel(int b, int level);

// A title text as a Tecplot header can hold it between double quotes: a double quote becomes '.
std::string TecplotTitleText(const char* text, int length);

// The name of an item in a plan-view column of the name table: the level-like number is the
// item's level, the size-like numbers (c size, f size, O, and q in the ParaView column) its size,
// and name a carries int(100 GraphicsDepthFraction) and max(level, 1).
std::string PlanViewName(const OutputVariable& item, GraphicsColumn column);
