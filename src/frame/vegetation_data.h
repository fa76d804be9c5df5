// The vegetation file vegdata (F 115) and the vegetation drag of the flow equations.
#pragma once

// First call: reads vegdata into Bveg and VegTimes. Every call: interpolates the table at stime
// and at each cell centre into Cveg, then adds the drag of `Equation` to Cap (F 115 1, equations
// 1 to 3) or Csource (F 115 2, equations 1 and 2). A bad file ends the process.
void ReadVegetationData();
