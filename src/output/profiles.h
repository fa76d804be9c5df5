// Values at the points of the interpol file: vertical profiles (interres), unit discharges across
// the polyline through the points (interres14) and vertical sections along it for ParaView.
#pragma once

// At most this many points are read from interpol.
constexpr int MaxInterpolPoints = 10000;

// Reads interpol on the first call (a missing file is warned about once and never looked for
// again), then writes the next free interres.NNN and, with F 48 14, 12 or 16, interres14 (or the
// next free interres14.NNN in series mode), ParaView2c.vtk or ParaView2cc.vtk (pav2c_NNNNN.vtk,
// pav2cc_NNNNN.vtk). The dispatcher passes 1; the files do not depend on it. With several
// processes rank 0 alone writes, from its own block. A point without a top cell (or, for the Z
// line, a column centre) within 10,000 m gets no values, with one warning per call.
void WriteInterpolatedResults(int request);

// Forgets the points read and the missing file, so that the next call reads interpol again.
void ForgetInterpolPoints();
