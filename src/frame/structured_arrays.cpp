// Allocation of the structured-grid arrays once per process, sized by G 1 (sizes in 64 bits).
#include <cstddef>

#include "common/settings.h"
#include "common/structured_store.h"
#include "common/table_alloc.h"
#include "frame/log.h"

namespace {

// Allocates the arrays in their order, counting bytes; false at the first that fails.
struct StructuredAllocation {
    // Extents shared by all tables of one allocation; bytes runs on from table to table and feeds
    // the log messages.
    std::size_t ni, nj;
    double bytes = 0.0;

    template <class T>
    bool Map(T**& t)
    {
        // A table that already exists is kept, so a repeated call neither replaces it nor counts
        // its bytes again.
        if (!t) t = AllocateTable2<T>(ni, nj, bytes);
        return t != nullptr;
    }
    template <class T>
    bool Levels(T***& t, std::size_t nk)
    {
        if (!t) t = AllocateTable3<T>(ni, nj, nk, bytes);
        return t != nullptr;
    }
    bool Planes(double***& t, std::size_t np)
    {
        // Here the plane count is the first dimension and the grid extents follow, while Levels
        // puts the level count last.
        if (!t) t = AllocateTable3<double>(np, ni, nj, bytes);
        return t != nullptr;
    }
};

}  // namespace

int AllocateStructuredArrays()
{
    // Held open for the messages below, so each return has to release it.
    ReopenLogOrExit();
    SetStatusLine("Initializing arrays");
    if (NoLevels > MaxNoLevels)          // refused before anything is allocated
        FatalExit(-2, nullptr, "Error - increase zdistrib array, nz = %lld\n", NoLevels + 2LL);

    // Two extra places in each direction: 100 by 50 grid lines give tables of 102 by 52.
    StructuredAllocation a{std::size_t(NoGridLinesI) + 2, std::size_t(NoGridLinesJ) + 2};
    const bool nesting = NestingOption > 0 || NestingMode > 2;
    const bool pressureStatistics = PressureStatisticsMode > 0;
    // The chain stops at the first table that fails; those before it stay allocated. Tables of an
    // option that is off are passed over, and NodePlanes gets 7 planes with porous blocks or
    // groundwater, else 5.
    const bool ok = a.Map(GridX) && a.Map(GridY) && a.Levels(ColumnLevels, std::size_t(NoLevels) + 2) &&
                    a.Map(AttractionSourceI) && a.Map(AttractionSourceJ) &&
                    a.Planes(NodePlanes, PorousBlockMode > 0 || GroundwaterMode > 0 ? 7 : 5) && a.Map(m_armap) && a.Map(GridRoughness) &&
                    a.Map(pointbed) && a.Map(BlockedColumn) && a.Map(PrevBottomCellMap) &&
                    (!nesting || a.Levels(NestChildNode, 2)) &&
                    (!pressureStatistics || (a.Map(PresTrendSumP) && a.Map(PresTrendSumNP) && a.Map(PresTrendSumN) &&
                                             a.Map(PresTrendSumN2) && a.Map(PresTrendCount)));
    if (!ok) {
        AppendToLog("Allocated %lf Mbyte when out of memory\n", a.bytes * 1e-6);
        ReleaseLog();
        return -1;
    }
    AppendToLog("Have allocated %12.2lf Mbytes structured arrays\n", a.bytes * 1e-6);

    if (MaxInspaceTimes > 0) {
        const std::size_t nt = std::size_t(MaxInspaceTimes) + 2;
        // The total is already logged, so the bytes of this table are counted apart and dropped.
        double ignored = 0.0;
        if (!InspaceConcentrations) InspaceConcentrations = AllocateTable3<double>(nt, 20, 20, ignored);
        if (!InspaceConcentrations) {
            AppendToLog("Allocated %lf Mbyte when out of memory\n", a.bytes * 1e-6);
            ReleaseLog();
            return -1;
        }
        if (!InspaceTimes) InspaceTimes = static_cast<double*>(AllocateZeroed(nt, sizeof(double)));
        if (!InspaceTimes) {
            ReleaseLog();
            return -1;
        }
    }
    SetStatusLine("Initiation of arrays o.k");
    ReleaseLog();
    return 0;
}
