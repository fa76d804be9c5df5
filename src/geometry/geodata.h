// Scattered bed points of the geodata file and task V, which interpolates the bed level of every
// structured node from the nearest point in each quadrant around it; both log to boogie.bed.
#pragma once

// Points 1..NumGeodataPoints (NumGeodataPoints in common/reader_state.h), scaled and offset by F 225;
// null until ReadGeodata allocates them with NumGeodataPoints + 5002 entries each.
extern double* GeodataX;                 // m
extern double* GeodataY;                 // m
extern double* GeodataZ;                 // m
// The S record: xmin, ymin, xmax, ymax as read; kept, not used by any computation.
extern double GeodataBox[4];
extern int GeodataBoxValid;              // 1 when the last S record had xmin <= xmax and ymin <= ymax

// Reads geodata (geodata.mpi%d with F 308) into the point arrays and creates boogie.bed.
// 0 when all went well, -1 when boogie.bed cannot be created, -2 when the file cannot be opened.
double ReadGeodata();

// Releases the point arrays (tests); NumGeodataPoints is left to the caller.
void ReleaseGeodataArrays();

// Task V: ColumnLevels[i][j][1] of every node of the layered grid blocks from the geodata points; 0.
int InterpolateBedFromGeodata();
