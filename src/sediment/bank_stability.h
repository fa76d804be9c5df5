// Bank stability after a bed change (F 266 1): the wet columns beside a dry one whose sloping
// bed fails are flattened at their corner nodes, above the non-erodible level.
#pragma once

// Checks every wet column with a dry neighbour of the active grid blocks and flattens those
// whose driving force (with the groundwater of F 262) exceeds resistance and cohesion; the
// changes go into the node bed levels (ColumnLevels slot 1) and plane 1 of NodePlanes.
void ComputeBankStability();
