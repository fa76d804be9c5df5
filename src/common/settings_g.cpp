// Storage and defaults of the settings of the data sets G.
#include "common/settings_g.h"

#include <cstring>

// Keeps the grid, region, profile and output settings as fixed-size global tables, most of them
// paired with a count of the entries in use. The defaults function clears table and count
// together, then writes the few entries whose default is not zero. Those writes have to come after
// the clearing of their table.
int NoGridLinesI;
int NoGridLinesJ;
int NoLevels;
int SubrangeI1, SubrangeI2, SubrangeJ1, SubrangeJ2;
double zdistrib[ZdistribLength];
int G5RangeI1, G5RangeJ1, G5RangeK1;
int G5RangeI2, G5RangeJ2, G5RangeK2;
double G5Values[G5ValuesLength];
int ReferenceCell;
int ReferenceCell2;
int ReferenceGroup;
double PointLevelRelaxation;
double LevelUpdateResidual;
// Records are numbered from 1, so 20 slots hold records 1 to 19 and slot 0 stays zero.
G7Record G7Records[MaxG7Records];
int NoG7Records;
int G9GridLine;
RegionValueRecord RegionValues[MaxRegionValues];
int NoRegionValues;
GroupSedimentInflowRecord GroupSedimentInflow[MaxGroupSedimentInflow];
int NoGroupSedimentInflow;
BlockingRegion BlockingRegions[MaxBlockingRegions];
int NoBlockingRegions;
G14Record G14Records[MaxG14Records];
int NoG14Records;
InitialValueRecord InitialValues[MaxInitialValues];
int NoInitialValues;
// Unlike the numbered records above, these entries start at index 0, so the count is also the next
// free index.
OutputVariable OutputVariables[MaxOutputVariables];
int NoOutputVariables;
int NoBlockPassEntries;
int BlockPass[MaxBlockPassEntries];
int NoFreeSurfaceBlockEntries;
int FreeSurfaceBlocks[MaxFreeSurfaceBlockEntries];
int divisionMPI[DivisionMPILength];
double TemperatureProfile[MaxTemperatureProfilePoints][2];
int NoTemperatureProfilePoints;
double ComponentProfiles[MaxComponentProfiles][MaxComponentProfilePoints][2];
int ComponentProfileIndex[MaxComponentProfiles];
int ComponentProfileCount[MaxComponentProfiles];
int NoComponentProfiles;
int G42Pairs[MaxG42Pairs][2];
int NoG42Pairs;

void SetDefaultsG()
{
    NoGridLinesI = 300;
    NoGridLinesJ = 300;
    NoLevels = 11;
    SubrangeI1 = SubrangeI2 = SubrangeJ1 = SubrangeJ2 = 0;
    std::memset(zdistrib, 0, sizeof zdistrib);
    // Spreads the levels evenly: k = 1 gives 0, k = 6 gives 0.5 and k = 11 gives 1. The bound 11
    // repeats the default of NoLevels, so the two have to change together.
    for (int k = 1; k <= 11; ++k) zdistrib[k] = 0.1 * (k - 1);
    G5RangeI1 = G5RangeJ1 = G5RangeK1 = 0;
    G5RangeI2 = G5RangeJ2 = G5RangeK2 = 0;
    std::memset(G5Values, 0, sizeof G5Values);
    ReferenceCell = 0;
    ReferenceCell2 = 0;
    ReferenceGroup = 0;
    PointLevelRelaxation = 0.1;
    LevelUpdateResidual = 0.01;
    // Zero bytes are valid zeros for the ints and doubles of these plain records; a member with a
    // constructor, such as a string, would rule out memset here and for the other record tables.
    std::memset(G7Records, 0, sizeof G7Records);
    NoG7Records = 0;
    G9GridLine = 0;
    std::memset(RegionValues, 0, sizeof RegionValues);
    NoRegionValues = 0;
    std::memset(GroupSedimentInflow, 0, sizeof GroupSedimentInflow);
    NoGroupSedimentInflow = 0;
    std::memset(BlockingRegions, 0, sizeof BlockingRegions);
    NoBlockingRegions = 0;
    std::memset(G14Records, 0, sizeof G14Records);
    NoG14Records = 0;
    std::memset(InitialValues, 0, sizeof InitialValues);
    NoInitialValues = 0;
    std::memset(OutputVariables, 0, sizeof OutputVariables);
    NoOutputVariables = 0;
    NoBlockPassEntries = 0;
    std::memset(BlockPass, 0, sizeof BlockPass);
    NoFreeSurfaceBlockEntries = 0;
    std::memset(FreeSurfaceBlocks, 0, sizeof FreeSurfaceBlocks);
    // Runs after the memset, so blocks 1 to 98 take part by default while entries 0 and 99 keep 0.
    for (int b = 1; b <= 98; ++b) FreeSurfaceBlocks[b] = 1;
    std::memset(divisionMPI, 0, sizeof divisionMPI);
    // Entry 1 holds -1 instead of a grid line, which sets the default apart from a list of rising
    // line numbers.
    divisionMPI[1] = -1;
    std::memset(TemperatureProfile, 0, sizeof TemperatureProfile);
    NoTemperatureProfilePoints = 0;
    std::memset(ComponentProfiles, 0, sizeof ComponentProfiles);
    std::memset(ComponentProfileIndex, 0, sizeof ComponentProfileIndex);
    std::memset(ComponentProfileCount, 0, sizeof ComponentProfileCount);
    NoComponentProfiles = 0;
    std::memset(G42Pairs, 0, sizeof G42Pairs);
    NoG42Pairs = 0;
}
