// Storage of the structured-grid arrays and their release for tests.
#include "common/structured_store.h"

#include "common/table_alloc.h"

// Owns the global pointers to the structured-grid tables, which start as null and return to null
// on release. Null means not yet allocated, and allocation fills in only the arrays still missing.
double** GridX = nullptr;
double** GridY = nullptr;
double*** ColumnLevels = nullptr;
double** AttractionSourceI = nullptr;
double** AttractionSourceJ = nullptr;
double*** NodePlanes = nullptr;
double** m_armap = nullptr;
double** GridRoughness = nullptr;
int** pointbed = nullptr;
int** BlockedColumn = nullptr;
int** PrevBottomCellMap = nullptr;
int*** NestChildNode = nullptr;
double** PresTrendSumP = nullptr;
double** PresTrendSumNP = nullptr;
int** PresTrendSumN = nullptr;
int** PresTrendSumN2 = nullptr;
int** PresTrendCount = nullptr;
double*** InspaceConcentrations = nullptr;
double* InspaceTimes = nullptr;

// Each pointer goes to the helper that matches its levels of indirection: two for a map, three for
// a table of maps, one for a flat block. A new array needs a line here too, or it outlives the
// reset with its old size.
void ReleaseStructuredArrays()
{
    ReleaseTable2(GridX);
    ReleaseTable2(GridY);
    ReleaseTable3(ColumnLevels);
    ReleaseTable2(AttractionSourceI);
    ReleaseTable2(AttractionSourceJ);
    ReleaseTable3(NodePlanes);
    ReleaseTable2(m_armap);
    ReleaseTable2(GridRoughness);
    ReleaseTable2(pointbed);
    ReleaseTable2(BlockedColumn);
    ReleaseTable2(PrevBottomCellMap);
    ReleaseTable3(NestChildNode);
    ReleaseTable2(PresTrendSumP);
    ReleaseTable2(PresTrendSumNP);
    ReleaseTable2(PresTrendSumN);
    ReleaseTable2(PresTrendSumN2);
    ReleaseTable2(PresTrendCount);
    ReleaseTable3(InspaceConcentrations);
    ReleaseBlock(InspaceTimes);
    // A stale address left here would pass for an existing array at the next allocation.
    InspaceTimes = nullptr;
}
