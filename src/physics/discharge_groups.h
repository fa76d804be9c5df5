// Surfaces of the discharge groups: the outer column faces of the structured block grid nearest
// to each group's defining points, listed after every grid read or grid change.
#pragma once

// Appends to group g (1..9) the side surfaces of the column nearest to each defining point, from
// the top cell down within the group's level range, marks their cells in Cgroup (+g inflow, -g
// otherwise) and sets the group's area. Returns g when the list is non-empty, else 0 (with a
// warning in the log). The caller empties the list (noSurfaces = 0) first.
int AssignDischargeGroupSurfaces(int g);

struct DischargeGroup;

// Surfaces listed in a group, bounded by its table.
int GroupSurfaceCount(const DischargeGroup& d);
// Cell behind a group surface: Fcell1, or Fcell2 where Fcell1 is 0; 0 when it names no cell.
int GroupSurfaceCell(int s);
// Lowest bed level under the bottom cells of a group's list, m (100000 when it holds none).
double GroupBedLevel(const DischargeGroup& d);
// u+ of the logarithmic profile at height zc over the bed level zb for roughness ks (at least 1e-7).
double LogProfileUplus(double zc, double zb, double ks);
