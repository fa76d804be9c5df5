// The list of data-set tables that the control reader searches.
#include "frame/control_datasets.h"

std::span<const DataSetTable> AllDataSetTables()
{
    static const DataSetTable tables[] = {DataSetsF1to99, DataSetsF100to199, DataSetsF200to337,
                                          DataSetsG,      DataSetsLetters,   DataSetsQ};
    return tables;
}

void RepeatChecksAfterFirstPass()
{
    for (const DataSetTable& t : AllDataSetTables())
        if (t.afterFirstPass) t.afterFirstPass();
}
