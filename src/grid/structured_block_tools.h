// Tools that prepare or repair the structured block grid before the hexahedral grid is built
// from it: filling a block from its border lines, smoothing with attraction to chosen points and
// lines, handing nested bed levels to the coarse nodes, fitting a grid line to an arc, and
// writing the structured nodes to koordina.new. No task calls them yet.
#pragma once

// Border lines of block CurrentBlock (0 counts as block 1 and is set to 1): each of the south,
// north, west (not in a block chain, F 308) and east lines becomes straight between its held
// nodes (W 6 points, ends of grid connections), with x, y and bed interpolated linearly.
void InterpolateBlockBoundaryLines();
// 501 in-place sweeps moving every interior node of the block that is not a W 6 point to the mean
// of its four diagonal neighbours (x and y; the bed stays).
void SmoothBlockInteriorXY();
// Interior x, y and bed of the block interpolated linearly between its south and north lines.
void InterpolateBlockInteriorJ();
// Interior x, y and bed interpolated linearly between the block's west and east lines.
void InterpolateBlockInteriorI();
// Interior x, y and bed as the mean of the interpolations in j and in i.
void InterpolateBlockInteriorIJ();

// Rebuilds AttractionSourceI/J of block CurrentBlock from the W 7 records and runs 21 relaxed
// sweeps of elliptic smoothing of its interior nodes; W 6 points and the boundary stay.
void SmoothStructuredGridAttraction();

// Writes every structured node (i, j, x, y, bed, and water level unless K 2 second value is 1) to
// koordina.new ("koorina.mpi%d.new" with F 308) and the nodes of block record 1 to koordina.si1.
// A file that cannot be written is reported in the log and ends the routine.
void WriteKoordinaNew();

// Every coarse node lying strictly inside the box of a nested block takes the bed level and bed
// movement of the nested node whose column centre is nearest, when that lies within twice the
// half widths of the node's own bottom cell.
void CopyNestedBedLevels();
// Bends the nodes of the common i line of the last three W 6 points onto the circle through them,
// evenly spaced in angle from the first of them to the last.
void FitFixedPointArc();
