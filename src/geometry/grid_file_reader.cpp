// Reader of the unstruc grid file (task U): the sections of the file (versions 0 to 10), then the
// settings that depend on the grid, the companion files, the level exchange between blocks, the
// geometry and the column index. A version-4 file holds no cells: its grid is generated anew. The
// parts live in the grid_file_*.cpp files (see grid_file_parts.h).
#include "geometry/grid_file_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mpi.h>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/column_index.h"
#include "geometry/grid_file_parts.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"
#include "grid/grid_work_maps.h"

// Turns the grid file of this process into a grid the run can use. ReadUnstructure checks the
// header counts, stores them in shared run state, and lets the section readers fill the shared
// tables by those counts. The settings, companion files and geometry then work on those tables, so
// the order of the calls matters. The column index and the monitoring items come after any
// regeneration, because that step may replace the cells they refer to.
GridConnection Connections[MaxConnections];
WQRelease WQReleases[NoWQReleaseRecords];
int iPres2 = 0;
int jPres2 = 0;

void ResetGridFileState()
{
    // Zeroed releases have count 0, which the grid file writer puts out as records without cells.
    std::memset(Connections, 0, sizeof Connections);
    std::memset(WQReleases, 0, sizeof WQReleases);
    iPres2 = jPres2 = 0;
}

namespace {

using namespace grid_file;

constexpr int EventWalkSteps = 21;

// Monitoring items that name a cell get the column of that cell and its height above the bed.
void LocateEventItems()
{
    for (int e = 0; e < std::min(NoOutputEvents, MaxOutputEvents); ++e) {
        TimeiOutputEvent& ev = TimeiOutputEvents[e];
        for (int m = 0; m < std::min(ev.count, MaxEventItems); ++m) {
            if (ev.letter[m] == 'h' || ev.letter[m] == 'z') continue;   // these name a column already
            int c = ev.number[m];
            if (c < 1 || c > NoCells) continue;
            int steps = 0;
            // Each step moves to the cell below, and 0 marks the bottom cell. From a cell with two
            // cells under it the walk ends at the bottom one with steps = 2, the height stored
            // below.
            for (; steps < EventWalkSteps && Ccellb[c] != 0; ++steps) c = Ccellb[c];
            const int b = Cbedcell[c];
            ev.gridI[m] = Bkooi[b];
            ev.gridJ[m] = Bkooj[b];
            ev.reserved[m] = steps;
        }
    }
}

}  // namespace

void DataFileName(char* out, std::size_t n, const char* base)
{
    // With block number 3 the base unstruc becomes unstruc.mpi3; with block number 0 it stays
    // unstruc.
    if (FileBlockNumber != 0 && UnstrucWithoutBlockSuffix != 1)
        std::snprintf(out, n, "%s.mpi%d", base, FileBlockNumber);
    else std::snprintf(out, n, "%s", base);
}

int ReadUnstructure()
{
    // A non-null Cu means the arrays exist from an earlier call, so a second read reuses them.
    const double allocated = Cu ? 0.0 : AllocateUnstructuredArrays();
    if (allocated < -0.01) {
        AppendToLog("Error in allocation of arrays. The array size is probably\n");
        AppendToLog("larger than what is available of memory on your computer\n\n");
        SetStatusLine(" Error in array allocation       ");
        return -1;
    }

    char unstrucName[64], koordinaName[64], koominName[64], bedroughName[64];
    DataFileName(unstrucName, sizeof unstrucName, "unstruc");
    DataFileName(koordinaName, sizeof koordinaName, "koordina");
    DataFileName(koominName, sizeof koominName, "koomin");
    DataFileName(bedroughName, sizeof bedroughName, "bedrough");

    GridFile g;
    const bool opened = g.Open(unstrucName);
    if (!opened) {
        SetStatusLine("have not read '%s' file", unstrucName);
        AppendToLog("Error: can not open '%s' file\n", unstrucName);
    }
    // A failed open does not return earlier, so that this process also takes part in the common
    // answer.
    if (!AllProcessesHaveTheirGridFile(opened)) return 1;

    const Header h = ReadHeader(g);
    CheckHeader(g, h);
    // Must come before the sections, or surplus header numbers would be read as their first
    // values.
    PassOverRestOfHeaderLine(g, h.version);
    // The counts are narrowed to int here, which relies on the limits tested in CheckHeader.
    StoreCounts(h);
    Extent extent;
    // On an early return the destructor of g closes the file.
    if (const int blocks = ReadSections(g, h, extent); blocks != 0) return blocks;
    g.Close();
    if (h.version != 4) {
        FirstCell = FirstSurface = 1;
        LastCell = NoCells;
        LastSurface = NoSurfaces;
    }

    ApplyGroupSettings();
    ApplyBlockDischarges();
    MarkBlockedColumnsAndSmooth(h.version);
    if (h.version != 4) metric();
    SetStatusLine(" Have read unstruc file       ");
    LocateReferenceColumns();
    CheckReferenceGroups(h.version);
    CreateAutomaticGroups();
    LogGroups();

    ReadKoordina(koordinaName);
    if (FileBlockNumber == 0 || UnstrucWithoutBlockSuffix == 1) DebugLevel = 0;
    ExchangeSharedLevels();
    BarrierIfRunningUnderMPI();
    FixUpstreamNodeLines();
    // The tolerance is 1e-7 of the longer side of the node extent: 2000 by 500 gives 0.0002.
    // Versions above 4 add no nodes to it, which gives 0.
    if (ReadNonErodibleLevels(koominName, extent.Tolerance()) == -58) return -58;
    ReadRoughness(bedroughName);

    ComputeColumnAreasAndBedLevels();
    if (h.version == 4 || RegenerateGridOnRead == 1) {
        if (Unstructure() < 0) return -1;
        // Regenerated cells need their geometry computed anew, even where metric has already run.
        metric();
    }
    RebuildColumnIndex();
    LocateEventItems();
    if (PorousBlockMode == 1 && NoBlocks >= 1) BlockRecords[1].porousFlag = 1;
    if (NoCells > 100000) GraphicsLetter = 'Z';
    if (WaterLevelChangeMode > 0 && BLevelCorrection)
        std::fill(BLevelCorrection + 1, BLevelCorrection + NoBedCells + 1, 0.0);
    ReadBedAngles();
    // Starts from 0 so that no level of a previously read grid survives.
    MaxNestingLevel = 0;
    for (int b = 1; b <= NoBlocks; ++b) MaxNestingLevel = std::max(MaxNestingLevel, BlockRecords[b].nestLevel);
    return 0;
}
